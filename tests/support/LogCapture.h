#pragma once
// Collects the process's log lines while it lives, for tests that check what is logged and
// what never is. The lines still reach the handler that was installed before.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        collected() = QStringList();
        previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous()); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return collected();
    }
    // The number of lines that contain text.
    int count(const QString &text) const { return lines().filter(text).size(); }

private:
    static QMutex &mutex()
    {
        static QMutex theMutex;
        return theMutex;
    }
    static QStringList &collected()
    {
        static QStringList theLines;
        return theLines;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QtMessageHandler forward;
        {
            QMutexLocker lock(&mutex());
            collected() << text;
            forward = previous();
        }
        if (forward)
            forward(type, context, text);
    }
};

} // namespace TestSupport
