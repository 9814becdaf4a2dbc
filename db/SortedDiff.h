#pragma once
// Merge walk over two lists sorted in the same order: reports what only the first and what
// only the second holds, in one pass. A handler returning false ends the walk.
class SortedDiff
{
public:
    virtual ~SortedDiff() = default;

    void diff()
    {
        posFirst = 0;
        posSecond = 0;
        for (;;) {
            const bool firstDone = posFirst >= sizeFirst();
            const bool secondDone = posSecond >= sizeSecond();
            if (firstDone && secondDone)
                return;
            if (firstDone) {
                if (!onlyInSecond(posSecond))
                    return;
                ++posFirst;
                ++posSecond;
            } else if (secondDone) {
                if (!onlyInFirst(posFirst))
                    return;
                ++posFirst;
                ++posSecond;
            } else {
                const int order = compare(posFirst, posSecond);
                if (order == 0) {
                    ++posFirst;
                    ++posSecond;
                } else if (order < 0) {
                    if (!onlyInFirst(posFirst))
                        return;
                    ++posFirst;
                } else {
                    if (!onlyInSecond(posSecond))
                        return;
                    ++posSecond;
                }
            }
        }
    }

protected:
    virtual int sizeFirst() = 0;
    virtual int sizeSecond() = 0;
    virtual int compare(int i, int j) = 0;
    virtual bool onlyInFirst(int i) = 0;
    virtual bool onlyInSecond(int j) = 0;

    int posFirst = 0;
    int posSecond = 0;
};
