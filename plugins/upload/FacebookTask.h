#pragma once
// One Graph API request of the plug-in as a task: it confirms the permission the request needs
// first, retries on the service's transient codes, asks for a new login on its OAuth codes and
// turns every other failure into one message. The four requests below fill in the request and
// the reading of the result. Made and started by the plug-in; the host owns them. GUI thread only.
// FacebookTask.cpp holds the base, GraphTasks.cpp the four requests.
#include "interfaces/ReplyTask.h"

#include <QList>
#include <QPair>
#include <QUrl>
#include <QVariantMap>

class Ostrevan;

class FacebookTask : public Network::ReplyTask
{
    Q_OBJECT

public:
    FacebookTask(Ostrevan *plugin, std::function<void(const QString &)> onError);

    // A fresh start may log in once more.
    void start() override;
    // The permission check while it is pending, else the request itself.
    void submit() override;

protected:
    void handleReply() override;
    // The permission the request needs, empty for none.
    virtual QByteArray requiredPermission() const = 0;
    // The JSON object of a successful reply.
    virtual void parseResult(const QVariantMap &result) = 0;

    // Asks the plug-in for a login with the task's permission.
    void requestPermission();
    // Stops any retry and reports message once.
    void fail(const QString &message);

    Ostrevan *const plugin;
    bool checkPermission = true;

private slots:
    void onAuthFinished(char code);

private:
    // The service's error object of a reply above 399.
    void handleError(const QVariantMap &error);
    // A status the task does not read: its message.
    void failHttp(QNetworkReply *finished, int status);

    bool loggedInSinceStart = false;
};

class UserNameTask : public FacebookTask
{
    Q_OBJECT

public:
    UserNameTask(Ostrevan *plugin, std::function<void(const QString &)> onName,
                 std::function<void(const QString &)> onError);

protected:
    QByteArray requiredPermission() const override;
    QNetworkReply *createReply() override;
    void parseResult(const QVariantMap &result) override;

private:
    std::function<void(const QString &)> onName;
};

class AlbumTask : public FacebookTask
{
    Q_OBJECT

public:
    AlbumTask(Ostrevan *plugin, std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
              std::function<void(const QString &)> onError);

protected:
    QByteArray requiredPermission() const override;
    QNetworkReply *createReply() override;
    // Each delivered name maps to its own album in the plug-in's albumIds.
    void parseResult(const QVariantMap &result) override;

private:
    std::function<void(const QList<QPair<QString, bool>> &)> onAlbums;
};

class ProfilePictureTask : public FacebookTask
{
    Q_OBJECT

public:
    ProfilePictureTask(Ostrevan *plugin, std::function<void(const QUrl &)> onUrl,
                       std::function<void(const QString &)> onError);

protected:
    QByteArray requiredPermission() const override;
    QNetworkReply *createReply() override;
    void parseResult(const QVariantMap &result) override;

private:
    std::function<void(const QUrl &)> onUrl;
};

class UploadTask : public FacebookTask
{
    Q_OBJECT

public:
    // An album name the plug-in has not delivered posts to the application's album ("me").
    UploadTask(const QString &filePath, const QString &albumName, const QString &message, Ostrevan *plugin,
               std::function<void()> onDone, std::function<void(const QString &)> onError);

protected:
    QByteArray requiredPermission() const override;
    // The caption and the file as a multipart POST; null, with its message, when the file is
    // missing or of a type the service does not take.
    QNetworkReply *createReply() override;
    void parseResult(const QVariantMap &result) override;

private:
    const QString filePath;
    const QString albumName;
    const QString message;
    std::function<void()> onDone;
};
