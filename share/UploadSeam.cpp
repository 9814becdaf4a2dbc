#include "share/UploadSeam.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Hands the file on as it is.
class PassTask : public ITask
{
public:
    PassTask(const QString &path, std::function<void(const QString &)> onPath)
        : path(path)
        , onPath(std::move(onPath))
    {}
    void start() override
    {
        if (onPath)
            onPath(path);
    }
    void cancel() override { canceled = true; }
    bool isCanceled() const override { return canceled; }

private:
    const QString path;
    const std::function<void(const QString &)> onPath;
    bool canceled = false;
};

} // namespace

namespace UploadSeam {

ITask *convert(const QString &path, const QStringList &, const QSize &,
               std::function<void(const QString &)> onPath, std::function<void(const QString &)>)
{
    return new PassTask(path, std::move(onPath));
}

QString tempFolder()
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).absoluteFilePath("upload");
    if (!QDir().mkpath(folder))
        return QString();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace UploadSeam
