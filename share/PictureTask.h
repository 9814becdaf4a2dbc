#pragma once
// Downloads one picture, e.g. the account's profile picture in the share window, and hands it
// over as a pixmap; never retries. Made by Network::fetchPicture; GUI thread only.
#include "interfaces/ReplyTask.h"

#include <QPixmap>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

class PictureTask : public Network::ReplyTask
{
public:
    PictureTask(std::function<void(const QString &)> onError, std::function<void(const QPixmap &)> onPicture,
                QNetworkAccessManager *networkManager, const QUrl &url);

protected:
    QNetworkReply *createReply() override;
    // A status of 200 to 299 gives the decoded pixmap (null when the bytes are no image), any
    // other the "Http #..." message.
    void handleReply() override;

private:
    std::function<void(const QPixmap &)> onPicture;
    QNetworkAccessManager *networkManager;
    QUrl url;
};
