// The local channel between starts of the program: who owns it, delivery with an
// acknowledgement, a receiver that does not answer, stale sockets and access rights, starts at
// the same moment, peers that never finish a message, and messages that are refused.
#include "app/InstanceChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running instance in a thread of its own, answering from its own event loop.
class RunningInstance
{
public:
    explicit RunningInstance(const QString &id)
        : channel(new InstanceChannel(id))
    {
        channel->moveToThread(&thread);
        QObject::connect(
            channel, &InstanceChannel::messageReceived, channel,
            [this](const QString &m) {
                QMutexLocker lock(&mutex);
                messages << m;
            },
            Qt::DirectConnection);
        thread.start();
        QMetaObject::invokeMethod(
            channel, [this] { owner = !channel->isRunning(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningInstance()
    {
        QMetaObject::invokeMethod(
            channel, [this] { delete channel; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Runs work in the instance's thread, after what it is doing now.
    void post(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(channel, work, Qt::QueuedConnection);
    }
    QStringList received() const
    {
        QMutexLocker lock(&mutex);
        return messages;
    }

    bool owner = false;

private:
    QThread thread;
    InstanceChannel *channel;
    mutable QMutex mutex;
    QStringList messages;
};

// A peer on a bare socket, so a test can write exactly the bytes it wants.
class RawPeer
{
public:
    explicit RawPeer(const QString &path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawPeer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool isConnected() const { return fd >= 0; }
    bool write(const QByteArray &bytes) const
    {
        return fd >= 0 && ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // What the receiver answered before it closed or timeout ms passed; "closed" is set at the end.
    QByteArray answer(int timeout, bool *closed = nullptr) const
    {
        QByteArray bytes;
        QDeadlineTimer deadline(timeout);
        bool ended = false;
        while (!ended) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0)
                break;
            char buffer[64];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0)
                bytes.append(buffer, int(n));
            else
                ended = true;
        }
        if (closed)
            *closed = ended;
        return bytes;
    }

private:
    int fd = -1;
};

// One message as the channel frames it: a 32-bit length in the machine's order, then the bytes.
QByteArray framed(const QByteArray &bytes)
{
    const quint32 size = quint32(bytes.size());
    return QByteArray(reinterpret_cast<const char *>(&size), sizeof(size)) + bytes;
}

int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

    int serial = 0;
    QString freshId() { return QStringLiteral("tst-channel-%1").arg(++serial); }

private slots:
    void firstOwnsSecondFinds()
    {
        const QString id = freshId();
        InstanceChannel first(id);
        QVERIFY(!first.isRunning());
        QVERIFY(QFileInfo::exists(first.socketPath()));
        InstanceChannel second(id);
        QVERIFY(second.isRunning());
    }

    void socketIsUserOnly()
    {
        InstanceChannel first(freshId());
        QVERIFY(!first.isRunning());
        const QFile::Permissions p = QFileInfo(first.socketPath()).permissions();
        QVERIFY(!(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QVERIFY(first.socketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    }

    void defaultIdHasUser() { QVERIFY(InstanceChannel::defaultId().contains(QString::number(getuid()))); }

    void messageIsAcknowledged_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("path") << "/home/u/Pictures/a b.jpg";
        QTest::newRow("empty") << QString();
        QTest::newRow("non-latin") << QString::fromUtf8("/tmp/фото/写真.png");
    }
    void messageIsAcknowledged()
    {
        QFETCH(QString, message);
        const QString id = freshId();
        // The running instance answers from its own event loop.
        QThread thread;
        auto *first = new InstanceChannel(id);
        first->moveToThread(&thread);
        QStringList received;
        QMutex mutex;
        connect(
            first, &InstanceChannel::messageReceived, first,
            [&](const QString &m) {
                QMutexLocker lock(&mutex);
                received << m;
            },
            Qt::DirectConnection);
        thread.start();
        bool owner = false;
        QMetaObject::invokeMethod(
            first, [&] { owner = !first->isRunning(); }, Qt::BlockingQueuedConnection);
        QVERIFY(owner);

        InstanceChannel second(id);
        QVERIFY(second.isRunning());
        QVERIFY(second.sendMessage(message, 5000));
        // The receiver acknowledges before it passes the message on, in its own thread.
        const auto receivedSoFar = [&] {
            QMutexLocker lock(&mutex);
            return received;
        };
        QTRY_COMPARE(receivedSoFar(), QStringList{message});
        QMetaObject::invokeMethod(
            first, [first] { delete first; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    void hungReceiverTimesOut()
    {
        const QString id = freshId();
        InstanceChannel first(id);
        QVERIFY(!first.isRunning());
        QSignalSpy spy(&first, &InstanceChannel::messageReceived);
        // first shares this thread and cannot answer while the sender waits.
        InstanceChannel second(id);
        QVERIFY(second.isRunning());
        QVERIFY(!second.sendMessage("/a.jpg", 300));
    }

    void nobodyListening()
    {
        InstanceChannel alone(freshId());
        QVERIFY(!alone.sendMessage("/a.jpg", 300));
    }

    void staleSocketIsTakenOver()
    {
        const QString id = freshId();
        QString path;
        {
            InstanceChannel probe(id);
            path = probe.socketPath();
        }
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        InstanceChannel first(id);
        QVERIFY(!first.isRunning());
        InstanceChannel second(id);
        QVERIFY(second.isRunning());
    }

    void simultaneousStartsFindOneInstance()
    {
        constexpr int starts = 10;
        for (int trial = 0; trial < 25; ++trial) {
            const QString id = freshId();
            std::atomic<int> ready{0};
            std::atomic<int> owners{0};
            std::atomic<int> delivered{0};
            QStringList ownerPaths;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < starts; ++i) {
                const QString path = QStringLiteral("/pictures/%1.jpg").arg(i);
                threads.emplace_back(QThread::create([&, path] {
                    InstanceChannel channel(id);
                    ++ready;
                    while (ready.load() < starts)
                        QThread::yieldCurrentThread();
                    if (channel.isRunning()) {
                        if (channel.sendMessage(path, 10000))
                            ++delivered;
                        return;
                    }
                    // The one window: its own path and every handed-over one.
                    ++owners;
                    QStringList paths{path};
                    QEventLoop loop;
                    QObject::connect(&channel, &InstanceChannel::messageReceived, &loop,
                                     [&](const QString &m) {
                                         paths << m;
                                         if (paths.size() == starts)
                                             loop.quit();
                                     });
                    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
                    loop.exec();
                    ownerPaths = paths;
                }));
            }
            for (auto &thread : threads)
                thread->start();
            for (auto &thread : threads)
                QVERIFY(thread->wait(30000));
            QCOMPARE(owners.load(), 1);
            QCOMPARE(delivered.load(), starts - 1);
            ownerPaths.sort();
            QCOMPARE(ownerPaths.size(), starts);
            QCOMPARE(ownerPaths.removeDuplicates(), 0);
        }
    }

    void twoMessagesInOneWriteBothArrive()
    {
        const QString id = freshId();
        RunningInstance running(id);
        QVERIFY(running.owner);
        RawPeer peer(InstanceChannel(id).socketPath());
        QVERIFY(peer.isConnected());
        QVERIFY(peer.write(framed("/a/first.jpg") + framed("/a/second.jpg")));
        QCOMPARE(peer.answer(5000).left(2), QByteArray("AA"));
        QTRY_COMPARE(running.received(), QStringList({"/a/first.jpg", "/a/second.jpg"}));
    }

    void refusedMessagesAreNotAcknowledged_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("a relative path") << QByteArray("photo.jpg");
        QTest::newRow("a path through a parent folder") << QByteArray("/home/u/../v/photo.jpg");
        QTest::newRow("a path with a doubled slash") << QByteArray("/home/u//photo.jpg");
        QTest::newRow("a path ending in a slash") << QByteArray("/home/u/");
        QTest::newRow("a path with a line break") << QByteArray("/home/u/a\nb.jpg");
        QTest::newRow("a path with an escape character") << QByteArray("/home/u/\x1b[2Ja.jpg");
        QTest::newRow("a path with a C1 control")
            << QString(QStringLiteral("/home/u/a") + QChar(0x85)).toUtf8();
        QTest::newRow("bytes that are not UTF-8") << QByteArray("/home/u/\xff\xfe.jpg");
        QTest::newRow("a resource name") << QByteArray(":/lu32.png");
    }
    void refusedMessagesAreNotAcknowledged()
    {
        QFETCH(QByteArray, message);
        const QString id = freshId();
        RunningInstance running(id);
        QVERIFY(running.owner);
        RawPeer peer(InstanceChannel(id).socketPath());
        QVERIFY(peer.isConnected());
        QVERIFY(peer.write(framed(message) + framed("/home/u/after.jpg")));
        bool closed = false;
        QCOMPARE(peer.answer(5000, &closed), QByteArray());
        QVERIFY(closed);
        QTest::qWait(100);
        QCOMPARE(running.received(), QStringList());
        // The instance itself goes on answering.
        InstanceChannel next(id);
        QVERIFY(next.isRunning());
        QVERIFY(next.sendMessage(QStringLiteral("/home/u/next.jpg"), 5000));
        QTRY_COMPARE(running.received(), QStringList{"/home/u/next.jpg"});
    }

    void senderOfARelativePathIsRefused()
    {
        const QString id = freshId();
        RunningInstance running(id);
        InstanceChannel second(id);
        QVERIFY(second.isRunning());
        QVERIFY(!second.sendMessage(QStringLiteral("photo.jpg"), 5000));
        QVERIFY(second.sendMessage(QStringLiteral("/photo.jpg"), 5000));
        QTRY_COMPARE(running.received(), QStringList{"/photo.jpg"});
    }

    void halfSentConnectionsDoNotBlockAStart()
    {
        const QString id = freshId();
        RunningInstance running(id);
        const QString socket = InstanceChannel(id).socketPath();
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 1000; ++i) {
            peers.push_back(std::make_unique<RawPeer>(socket));
            QVERIFY(peers.back()->isConnected());
            // Half a length: the message never completes.
            QVERIFY(peers.back()->write(QByteArray(2, '\0')));
        }
        InstanceChannel next(id);
        QVERIFY(next.isRunning());
        QVERIFY(next.sendMessage(QStringLiteral("/home/u/after.jpg"), 5000));
        QTRY_COMPARE(running.received(), QStringList{"/home/u/after.jpg"});
        // Only the newest stay open, and those only until their time is up.
        int dropped = 0;
        for (const auto &peer : peers) {
            bool closed = false;
            peer->answer(0, &closed);
            dropped += closed ? 1 : 0;
        }
        QVERIFY2(dropped >= 1000 - InstanceChannel::maxConnections, qPrintable(QString::number(dropped)));
        bool closed = false;
        peers.back()->answer(InstanceChannel::messageTimeoutMs + 5000, &closed);
        QVERIFY(closed);
    }

    void instanceListensAgainAfterDescriptorsRanOut()
    {
        const QString id = freshId();
        RunningInstance running(id);
        const QString socket = InstanceChannel(id).socketPath();
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        const rlim_t kept = limit.rlim_cur;
        {
            // Peers wait in the backlog while the instance is busy; then no descriptor is left
            // for its accept, which fails, and Qt's server closes and removes its socket.
            QSemaphore busy, resume;
            running.post([&] {
                busy.release();
                resume.acquire();
            });
            busy.acquire();
            std::vector<std::unique_ptr<RawPeer>> peers;
            for (int i = 0; i < 8; ++i) {
                peers.push_back(std::make_unique<RawPeer>(socket));
                QVERIFY(peers.back()->isConnected());
            }
            // The count includes the descriptor of its own listing.
            limit.rlim_cur = rlim_t(openDescriptors() - 1);
            QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
            resume.release();
            const bool removed = QTest::qWaitFor([&] { return !QFileInfo::exists(socket); }, 5000);
            limit.rlim_cur = kept;
            QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
            QVERIFY(removed);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 5000);
        InstanceChannel next(id);
        QVERIFY(next.isRunning());
        QVERIFY(next.sendMessage(QStringLiteral("/home/u/later.jpg"), 5000));
        QTRY_COMPARE(running.received(), QStringList{"/home/u/later.jpg"});
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
