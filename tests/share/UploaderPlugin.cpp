// A test-only upload plug-in: its name and icon colour come from the build, so that several
// copies can be told apart in the registry.
#include "interfaces/IPhotoUpload.h"

#include <QColor>
#include <QObject>

class UploaderPlugin : public QObject, public IPhotoUpload
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPhotoUpload_iid)
    Q_INTERFACES(IPhotoUpload)

public:
    QImage icon(const QSize &size) override
    {
        if (size != QSize(16, 16))
            return QImage();
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(QLatin1String(LUMO_UPLOADER_COLOUR)));
        return image;
    }
    // No QStringLiteral: its static would be one object across all copies of this plug-in.
    QString name() override { return QString::fromLatin1(LUMO_UPLOADER_NAME); }
    QStringList supportedMimeTypes() override { return {QString::fromLatin1("image/jpeg")}; }
    QSize maxImageSize() override { return QSize(2048, 2048); }
    void setNetworkAccessManager(QNetworkAccessManager *) override {}
    ITask *getProfilePicture(std::function<void(const QUrl &)>, std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    ITask *getUserName(std::function<void(const QString &)>, std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    ITask *getAlbums(std::function<void(const QList<QPair<QString, bool>> &)>,
                     std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    ITask *upload(const QString &, const QString &, const QString &, std::function<void()>,
                  std::function<void(const QString &)>) override
    {
        return nullptr;
    }
    void tellFriends(const QMap<QString, QString> &, std::function<void()> onDone) override { onDone(); }
};

#include "UploaderPlugin.moc"
