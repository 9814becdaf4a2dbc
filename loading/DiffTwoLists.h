#pragma once

// One merge pass over two lists sorted in the same order, reporting the elements that are only
// in the first and those only in the second. Subclasses give the lengths, the comparison and the
// handlers; equal elements pair one to one, so duplicates are matched in order.
class DiffTwoListsA
{
public:
    virtual ~DiffTwoListsA() = default;

    virtual void diff();

protected:
    virtual int sizeFirst() = 0;
    virtual int sizeSecond() = 0;
    // Negative when element i of the first list sorts before element j of the second.
    virtual int compare(int i, int j) = 0;
    // Returning false ends the walk.
    virtual bool onlyInFirst(int i) = 0;
    virtual bool onlyInSecond(int j) = 0;

    // Where the walk stands; handlers may read both, e.g. where an unmatched first element
    // would stand in the second list.
    int posFirst = 0;
    int posSecond = 0;
};
