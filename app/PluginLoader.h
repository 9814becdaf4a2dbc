#pragma once
// Finds a plug-in library by name in the plug-in folder and casts its root object.
#include "app/LogCategories.h"
#include <QDebug>
#include <QDir>
#include <QObject>
#include <QPluginLoader>
#include <QString>

namespace Plugins {

// "plugins" beside the program, or the program's folder when that is missing.
// LUMO_PLUGIN_DIR replaces the program's folder, so that tests find the built plug-ins.
QString pluginFolder();
// The platform's file name for a plug-in called `name`: libname.so.
QString pluginFileName(QString const &name);

// The plug-in at path as T, or null. A library that loads but does not provide T is unloaded.
template <class T>
T *loadPlugin(QString const &path)
{
    QPluginLoader loader(path);
    // Qt keeps plug-in libraries mapped by default; a refused one is to be unloaded for real.
    loader.setLoadHints(QLibrary::LoadHints());
    QObject *instance = loader.instance();
    if (!instance) {
        qCDebug(lcPlugins) << loader.errorString();
        return nullptr;
    }
    T *plugin = qobject_cast<T *>(instance);
    if (!plugin)
        loader.unload();
    return plugin;
}

template <class T>
T *loadPlugins(QString const &name)
{
    return loadPlugin<T>(QDir(pluginFolder()).absoluteFilePath(pluginFileName(name)));
}

} // namespace Plugins
