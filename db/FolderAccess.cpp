#include "db/FolderAccess.h"

#include <QFileInfo>

namespace {
std::function<bool(const QString &)> &probe()
{
    static std::function<bool(const QString &)> current;
    return current;
}
} // namespace

bool FolderAccess::isReadable(const QString &path)
{
    if (probe())
        return probe()(path);
    return QFileInfo(path).isReadable();
}

void FolderAccess::setReadableProbe(std::function<bool(const QString &)> p)
{
    probe() = std::move(p);
}
