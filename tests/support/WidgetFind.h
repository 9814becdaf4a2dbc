#pragma once
// Finds a descendant widget of a class without a meta-object of its own, which findChild would
// take for its base class.
#include <QWidget>

namespace TestSupport {

template <typename T>
T *findWidget(const QObject *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (auto *found = dynamic_cast<T *>(w))
            return found;
    }
    return nullptr;
}

} // namespace TestSupport
