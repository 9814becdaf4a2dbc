#include "db/ShownImage.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex sourceMutex;
std::function<ShownImage::Current()> &source()
{
    static std::function<ShownImage::Current()> function;
    return function;
}
} // namespace

void ShownImage::setSource(std::function<Current()> newSource)
{
    QMutexLocker lock(&sourceMutex);
    source() = std::move(newSource);
}

ShownImage::Current ShownImage::current()
{
    std::function<Current()> copy;
    {
        QMutexLocker lock(&sourceMutex);
        copy = source();
    }
    return copy ? copy() : Current();
}
