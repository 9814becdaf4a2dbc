// The local channel between starts of the program: who owns it, delivery with an
// acknowledgement, a receiver that does not answer, stale sockets and access rights.
#include "app/InstanceChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <unistd.h>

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
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
