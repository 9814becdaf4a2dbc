#include "app/LogCategories.h"

#include <QFile>

#include <time.h>
#include <unistd.h>

// The viewer's libraries; the plug-ins define theirs in their own sources. Each shows its info
// lines and up: debug lines are asked for (QT_LOGGING_RULES, LUMO_DEBUG=1).
Q_LOGGING_CATEGORY(lcCore, "lumo.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFormats, "lumo.formats", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "lumo.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlugins, "lumo.plugins", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "lumo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUtils, "lumo.utils", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBits, "lumo.bits", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "lumo.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLoading, "lumo.loading", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWarning, "lumo.warning", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGl, "lumo.gl", QtInfoMsg)
Q_LOGGING_CATEGORY(lcItems, "lumo.items", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStrip, "lumo.strip", QtInfoMsg)
Q_LOGGING_CATEGORY(lcView, "lumo.view", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMovie, "lumo.movie", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrop, "lumo.crop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "lumo.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShare, "lumo.share", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShareWin, "lumo.sharewin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUploader, "lumo.uploader", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConvert, "lumo.convert", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOptions, "lumo.options", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPanel, "lumo.optpanel", QtInfoMsg)
// Info level like the rest, so that "lumo.*.debug" rules leave it alone; LUMO_TRACE gates it.
Q_LOGGING_CATEGORY(lcTrace, "lumo.trace", QtInfoMsg)

namespace {

double monotonicMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The kernel's start time of this process (field 22 of /proc/self/stat, in clock ticks since
// boot) on the boot clock; the time of the first trace call when it cannot be read.
double processStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The command name in parentheses may hold spaces; the fields count from its end.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        const double ticks = fields.value(19).toDouble(&ok);
        if (ok)
            return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
    }
    return monotonicMs(CLOCK_BOOTTIME);
}

const bool traceOn = qEnvironmentVariableIntValue("LUMO_TRACE") == 1;
const double startMs = traceOn ? processStartMs() : 0;

} // namespace

void applyDebugVariable()
{
    if (qEnvironmentVariableIntValue("LUMO_DEBUG") == 1)
        QLoggingCategory::setFilterRules(QStringLiteral("lumo.*.debug=true"));
}

namespace StartTrace {

bool isOn()
{
    return traceOn;
}

double elapsedMs()
{
    return monotonicMs(CLOCK_BOOTTIME) - startMs;
}

void mark(const char *what)
{
    if (traceOn)
        qCInfo(lcTrace, "%8.1f ms  %s", elapsedMs(), what);
}

void mark(const char *what, const QString &detail)
{
    if (traceOn)
        qCInfo(lcTrace, "%8.1f ms  %s %s", elapsedMs(), what, qUtf8Printable(detail));
}

} // namespace StartTrace
