#include "interfaces/Protect.h"

#include "app/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <dlfcn.h>

// libsecret's headers use "signals" as a name.
#undef signals
#include <libsecret/secret.h>

namespace Protect {

namespace {

// libsecret brings GIO and libgcrypt with it: loaded at the first secret, not at every start.
struct SecretLibrary
{
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    QString failure; // why there is none

    bool loaded() const { return store && lookup && freePassword && freeError; }

    static const SecretLibrary &instance()
    {
        static const SecretLibrary library = load();
        return library;
    }

private:
    static SecretLibrary load()
    {
        SecretLibrary library;
        void *handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            library.failure = QString::fromLocal8Bit(dlerror());
            return library;
        }
        library.store = reinterpret_cast<decltype(store)>(dlsym(handle, "secret_password_store_sync"));
        library.lookup = reinterpret_cast<decltype(lookup)>(dlsym(handle, "secret_password_lookup_sync"));
        library.freePassword =
            reinterpret_cast<decltype(freePassword)>(dlsym(handle, "secret_password_free"));
        library.freeError = reinterpret_cast<decltype(freeError)>(dlsym(handle, "g_error_free"));
        if (!library.loaded())
            library.failure = QStringLiteral("libsecret-1.so.0 lacks the password calls");
        return library;
    }
};

} // namespace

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
    const SecretLibrary &library = SecretLibrary::instance();
    if (!library.loaded()) {
        *failure = library.failure;
        return false;
    }
    GError *error = nullptr;
    const QByteArray label = "Lumovira " + item.toUtf8();
    // The Secret Service keeps text: the bytes travel as Base64.
    const gboolean stored =
        library.store(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.toBase64().constData(),
                      nullptr, &error, "application", "Lumovira", "item", item.toUtf8().constData(), nullptr);
    if (error) {
        *failure = QString::fromUtf8(error->message);
        library.freeError(error);
    }
    return stored;
}

static QByteArray readFromKeyring(const QString &item)
{
    const SecretLibrary &library = SecretLibrary::instance();
    if (!library.loaded()) {
        qCWarning(lcNetwork).noquote() << "Secret Service: cannot read" << item << ":" << library.failure;
        return QByteArray();
    }
    GError *error = nullptr;
    gchar *password = library.lookup(schema(), nullptr, &error, "application", "Lumovira", "item",
                                     item.toUtf8().constData(), nullptr);
    if (error) {
        qCWarning(lcNetwork).noquote() << "Secret Service: cannot read" << item << ":" << error->message;
        library.freeError(error);
    }
    if (!password)
        return QByteArray();
    const QByteArray secret = QByteArray::fromBase64(password);
    library.freePassword(password);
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
