#include "interfaces/Protect.h"

#include "app/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>

// libsecret's headers use "signals" as a name.
#undef signals
#include <libsecret/secret.h>

namespace Protect {

static const QString keyringMarker = QStringLiteral("lvp1:keyring");
static const QString fileMarker = QStringLiteral("lvp1:file");

static const SecretSchema *schema()
{
    static const SecretSchema lumoSchema = {"com.brellmont.Lumovira.Secret",
                                            SECRET_SCHEMA_NONE,
                                            {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {"item", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                             {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                            0,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
    return &lumoSchema;
}

QString secretFilePath(const QString &item)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secrets/") +
           item;
}

static bool storeInKeyring(const QString &item, const QByteArray &secret, QString *failure)
{
    GError *error = nullptr;
    const QByteArray label = "Lumovira " + item.toUtf8();
    // The Secret Service keeps text: the bytes travel as Base64.
    const gboolean stored = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.toBase64().constData(), nullptr,
        &error, "application", "Lumovira", "item", item.toUtf8().constData(), nullptr);
    if (error) {
        *failure = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return stored;
}

static QByteArray readFromKeyring(const QString &item)
{
    GError *error = nullptr;
    gchar *password = secret_password_lookup_sync(schema(), nullptr, &error, "application", "Lumovira",
                                                  "item", item.toUtf8().constData(), nullptr);
    if (error) {
        qCWarning(lcNetwork).noquote() << "Secret Service: cannot read" << item << ":" << error->message;
        g_error_free(error);
    }
    if (!password)
        return QByteArray();
    const QByteArray secret = QByteArray::fromBase64(password);
    secret_password_free(password);
    return secret;
}

static bool storeInFile(const QString &item, const QByteArray &secret)
{
    const QString path = secretFilePath(item);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCWarning(lcNetwork).noquote() << "Cannot make the folder" << folder;
        return false;
    }
    QSaveFile file(path);
    // The permissions go on the temporary file, so the secret is never readable by others.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(secret) == secret.size() && file.commit();
    if (!written)
        qCWarning(lcNetwork).noquote() << "Cannot write" << path << ":" << file.errorString();
    return written;
}

static QByteArray readFromFile(const QString &item)
{
    QFile file(secretFilePath(item));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString seal(const QString &item, const QByteArray &secret)
{
    if (qEnvironmentVariable("LUMO_SECRETS") != QLatin1String("file")) {
        QString failure;
        if (storeInKeyring(item, secret, &failure)) {
            // An older copy in the file backend is no longer needed.
            QFile::remove(secretFilePath(item));
            return keyringMarker;
        }
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            qCWarning(lcNetwork).noquote()
                << "No Secret Service (" + failure +
                       "): secrets are kept in files that only their permissions protect";
    }
    return storeInFile(item, secret) ? fileMarker : QString();
}

QByteArray open(const QString &item, const QString &value)
{
    if (value == keyringMarker)
        return readFromKeyring(item);
    if (value == fileMarker)
        return readFromFile(item);
    if (value.startsWith(QLatin1String("lvp1:"))) {
        qCWarning(lcNetwork).noquote() << "Unknown secret store" << value << "for" << item;
        return QByteArray();
    }
    return value.toUtf8();
}

} // namespace Protect
