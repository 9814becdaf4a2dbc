// Time to bring the folder database in step with a folder of 10,000 tiny files: from an empty
// database, and again when nothing changed.
#include "db/DBWorker.h"
#include "db/FilesWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

class Receiver : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != QueuedWorker::ResultEvent::eventType())
            return QObject::event(e);
        auto *r = static_cast<QueuedWorker::ResultEvent *>(e);
        if (r->userValue == 0) {
            entries = r->result.value<DbEntryList>().size();
            done = true;
        }
        return true;
    }
    bool done = false;
    int entries = 0;
};

double timeUpdate(QueuedWorker &queue, Receiver &receiver, QueuedWorker::Work *first)
{
    receiver.done = false;
    QElapsedTimer clock;
    clock.start();
    if (first)
        queue.submitWork(first);
    auto *update = new DBWorker::UpdateWork;
    update->receiver = &receiver;
    queue.submitWork(update);
    while (!receiver.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir data, folder;
    for (int i = 0; i < files; ++i) {
        QFile f(
            QDir(folder.path()).filePath(QStringLiteral("photo %1.%2").arg(i).arg(i % 2 ? "jpg" : "png")));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }

    // The steps' debug lines would be timed too.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    FilesWatcher watcher;
    Receiver receiver;
    QueuedWorker queue(new DBWorker(&watcher, data.path()));
    queue.start();

    auto *change = new DBWorker::DirChangeWork(folder.path());
    change->userValue = 1;
    const double fromEmpty = timeUpdate(queue, receiver, change);
    const int listed = receiver.entries;
    const double unchanged = timeUpdate(queue, receiver, nullptr);

    QTextStream out(stdout);
    out << "folder sync of " << files << " tiny files (" << listed << " entries)\n";
    out << QString::asprintf("  from empty:      %8.1f ms  %10.0f rows/s\n", fromEmpty,
                             files / (fromEmpty / 1000));
    out << QString::asprintf("  nothing changed: %8.1f ms  %10.0f rows/s\n", unchanged,
                             files / (unchanged / 1000));
    return listed == files ? 0 : 1;
}
