#include "share/PictureTask.h"

#include "app/FImage.h"
#include "app/LogCategories.h"
#include "bits/FIutils.h"
#include "interfaces/Scrub.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTemporaryFile>

PictureTask::PictureTask(std::function<void(const QString &)> onError,
                         std::function<void(const QPixmap &)> onPicture,
                         QNetworkAccessManager *networkManager, const QUrl &url)
    : Network::ReplyTask(std::move(onError))
    , onPicture(std::move(onPicture))
    , networkManager(networkManager)
    , url(url)
{}

QNetworkReply *PictureTask::createReply()
{
    return networkManager->get(QNetworkRequest(url));
}

// Bytes from the network are decoded like any other file, through the FreeImage layer.
static FImage decode(const QByteArray &bytes)
{
    QTemporaryFile file;
    if (bytes.isEmpty() || !file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return FImage();
    const FREE_IMAGE_FORMAT format = FI::fileType(file.fileName());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return FImage();
    return FImage(FI::load(format, file.fileName(), nullptr, 0));
}

void PictureTask::handleReply()
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        const QString message =
            Network::scrub(QStringLiteral("Http #%1(%2). Error: %3")
                               .arg(status)
                               .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                                    reply->errorString()));
        qCDebug(lcShare).noquote() << message;
        if (onError)
            onError(message);
        return;
    }

    FImage image = decode(reply->readAll());
    if (!image.isNull()) {
        FIBITMAP *bitmap = image.bitmap();
        // The handle's view reads top-down RGB rows; FreeImage keeps bottom-up BGR.
        if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 24)
            SwapRedBlue32(bitmap);
        FreeImage_FlipVertical(bitmap);
    }
    const QPixmap pixmap = QPixmap::fromImage(image.isNull() ? QImage() : image.qimage());
    if (pixmap.isNull())
        qCDebug(lcShare, "PictureTask: Failed to load image from reply data");
    onPicture(pixmap);
}
