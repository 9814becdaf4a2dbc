#pragma once
// The options panel's shuffle of its nine feature notes, as a model: the order that a seed of
// rand() gives, for tests that seed it after the panel was made.
#include <QVector>

#include <cstdlib>
#include <utility>

namespace TestSupport {

inline QVector<int> featureOrder(unsigned seed)
{
    std::srand(seed);
    QVector<int> order;
    for (int i = 0; i < 9; ++i)
        order << i;
    for (int i = 1; i < 9; ++i)
        std::swap(order[i], order[std::rand() % (i + 1)]);
    return order;
}

} // namespace TestSupport
