#pragma once
// Lines of a process's files under /proc, for the tests that measure memory and limits. Header
// only: Qt Core.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <unistd.h>

namespace TestSupport {

// The value of the line of /proc/<pid>/<file> that starts with key, blanks folded; empty when
// there is none or the process is gone.
inline QByteArray procLine(qint64 pid, const char *file, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).simplified();
    return QByteArray();
}

// A size of /proc/<pid>/status ("VmRSS:", "VmHWM:") in kB; 0 when the process is gone.
inline qint64 statusKb(qint64 pid, const QByteArray &key)
{
    return procLine(pid, "status", key).split(' ').value(0).toLongLong();
}

// What this process holds now, in kB.
inline qint64 residentKb()
{
    return statusKb(getpid(), "VmRSS:");
}

} // namespace TestSupport
