// The Graph API task's base: permission check, reply statuses, the service's error object,
// retries and logins.
#include "plugins/upload/FacebookTask.h"

#include "interfaces/Scrub.h"
#include "plugins/upload/GraphReplies.h"
#include "plugins/upload/Json.h"
#include "plugins/upload/Ostrevan.h"
#include "plugins/upload/UploadLog.h"

#include <QNetworkReply>

FacebookTask::FacebookTask(Ostrevan *plugin, std::function<void(const QString &)> onError)
    : Network::ReplyTask(std::move(onError))
    , plugin(plugin)
{}

void FacebookTask::start()
{
    loggedInSinceStart = false;
    Network::ReplyTask::start();
}

void FacebookTask::submit()
{
    if (!requiredPermission().isEmpty() && checkPermission)
        setReply(plugin->getRequest(QStringLiteral("/me/permissions")));
    else
        Network::ReplyTask::submit();
}

// "Http #<status>(<reason>)<br>Error: <text>", the parts the reply has; its texts may name the
// address with the token, and the message ends up as rich text.
static QString httpMessage(QNetworkReply *reply, int status)
{
    QString message = QStringLiteral("Http #") + QString::number(status);
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!reason.isEmpty())
        message += QStringLiteral("(%1)").arg(reason.toHtmlEscaped());
    // Without an error Qt still says "Unknown error".
    if (reply->error() != QNetworkReply::NoError && !reply->errorString().isEmpty())
        message += QStringLiteral("<br>Error: %2").arg(Network::scrub(reply->errorString()).toHtmlEscaped());
    return message;
}

void FacebookTask::handleReply()
{
    QNetworkReply *finished = reply;
    finished->deleteLater();
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 399) {
        const QVariantMap json = Json::parse(QString::fromUtf8(finished->readAll())).toMap();
        if (json.contains(QStringLiteral("error")))
            handleError(json.value(QStringLiteral("error")).toMap());
        else
            failHttp(finished, status);
        return;
    }
    if (status < 200 || status > 299) {
        // Redirects are not followed: the manager lets each hop pass its gate, and none is expected.
        if (status == 302)
            qCDebug(lcUpload).noquote()
                << "Redirect to:"
                << Network::scrub(
                       finished->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString());
        failHttp(finished, status);
        return;
    }
    retryTimer.stop();
    const QVariant json = Json::parse(QString::fromUtf8(finished->readAll()));
    if (!requiredPermission().isEmpty() && checkPermission) {
        if (Upload::grantsPermission(json, QString::fromLatin1(requiredPermission()))) {
            checkPermission = false;
            resubmit();
        } else {
            requestPermission();
        }
        return;
    }
    parseResult(json.toMap());
}

void FacebookTask::failHttp(QNetworkReply *finished, int status)
{
    const QString message = httpMessage(finished, status);
    qCDebug(lcUpload).noquote() << '"' + message + '"';
    fail(message);
}

void FacebookTask::handleError(const QVariantMap &error)
{
    const int code = error.value(QStringLiteral("code")).toInt();
    const int subCode = error.value(QStringLiteral("sub_code")).toInt();
    const QString message = error.value(QStringLiteral("message")).toString();
    const QString type = error.value(QStringLiteral("type")).toString();
    qCDebug(lcUpload).noquote() << "Facebook error:" << '"' + Network::scrub(message) + '"' << "code" << code
                                << "sub_code:" << subCode;
    if (code == 1 || code == 2 || code == 4 || code == 17) {
        armRetry();
        return;
    }
    retryTimer.stop();
    const bool loginCode =
        code == 10 || code == 102 || code == 190 || code == 2500 || (code >= 200 && code <= 299);
    if (type == QLatin1String("OAuthException") && loginCode) {
        requestPermission();
        return;
    }
    fail(QStringLiteral("Facebook API error: %1").arg(Network::scrub(message).toHtmlEscaped()));
}

void FacebookTask::requestPermission()
{
    // A login that said yes and still does not grant would reopen the window for ever.
    if (loggedInSinceStart) {
        fail(QStringLiteral("Authorisation failed"));
        return;
    }
    plugin->requestAuth(QString::fromLatin1(requiredPermission()), this, SLOT(onAuthFinished(char)));
}

void FacebookTask::fail(const QString &message)
{
    retryTimer.stop();
    if (onError)
        onError(message);
}

void FacebookTask::onAuthFinished(char code)
{
    if (isCanceled())
        return;
    switch (code) {
    case 'y':
        retryTimer.stop();
        loggedInSinceStart = true;
        checkPermission = false;
        resubmit();
        break;
    case 'n':
        fail(QStringLiteral("Authorisation failed"));
        break;
    case 'c':
        cancel();
        fail(QStringLiteral("Authorisation canceled"));
        break;
    case 'b':
        armRetry();
        break;
    default:
        break;
    }
}
