#include "app/PluginLoader.h"

#include <QCoreApplication>

namespace Plugins {

QString pluginFolder()
{
    const QString overridden = qEnvironmentVariable("LUMO_PLUGIN_DIR");
    if (!overridden.isEmpty())
        return overridden;
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cd(QStringLiteral("plugins")); // stays in the program's folder when missing
    return dir.absolutePath();
}

QString pluginFileName(QString const &name)
{
    return QStringLiteral("lib") + name + QStringLiteral(".so");
}

} // namespace Plugins
