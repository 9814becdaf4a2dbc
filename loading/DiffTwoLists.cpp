#include "loading/DiffTwoLists.h"

void DiffTwoListsA::diff()
{
    posFirst = 0;
    posSecond = 0;
    for (;;) {
        if (posFirst >= sizeFirst()) {
            if (posSecond >= sizeSecond())
                return;
            if (!onlyInSecond(posSecond))
                return;
            ++posFirst;
            ++posSecond;
        } else if (posSecond >= sizeSecond()) {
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
