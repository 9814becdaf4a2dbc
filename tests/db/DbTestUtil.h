#pragma once
// Shared by the database tests: image fixtures, reading the database file back, waiting for
// it, and a receiver that records result events.
#include "db/DbEntryList.h"
#include "tests/support/ResultReceiver.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace DbTest {

// Writes a small image in the format of the name's extension.
bool writeImage(const QString &path, int width = 8, int height = 6);
// Writes an animated GIF with the given number of frames.
bool writeGif(const QString &path, int frames);
void setModified(const QString &path, const QDateTime &time);

struct Row
{
    qint64 imageID;
    QString name;
    QString ext;
    QString lastmod;
    qint64 size;
    QVariant pages;
};

// Reads the database through a connection of its own; empty when the file has no tables.
QStringList dirPaths(const QString &dbPath);
QList<Row> imageRows(const QString &dbPath, const QString &folder);
QStringList columnsOfImages(const QString &dbPath);
// Runs one statement on the database file; false when it fails.
bool execute(const QString &dbPath, const QString &sql);

// The modification time as the database stores it.
QString storedTime(const QString &path);
// The file names of the entries, in their order.
QStringList namesOf(const DbEntryList &entries);

// Runs the event loop until done holds or timeout ms have passed; whether done holds.
bool waitUntil(const std::function<bool()> &done, int timeout = 60000);

class Receiver : public TestSupport::ResultReceiver
{
public:
    // The entries of the last result with this user value.
    DbEntryList lastEntries(int userValue) const { return lastValue(userValue).value<DbEntryList>(); }
};

// Collects log lines while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    bool contains(const QString &text) const;
    QStringList lines() const;
};

} // namespace DbTest
