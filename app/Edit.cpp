#include "app/Edit.h"

#include "app/LogCategories.h"

#include "app/PluginLoader.h"

#include <QCoreApplication>

namespace {

IEdit *findEditPlugin()
{
    IEdit *found = Plugins::loadPlugins<IEdit>(QStringLiteral("Tindrel"));
    if (!found) {
        qCWarning(lcPlugins, "Edit plug-in not found! The application will now exit!");
        // Quit from the GUI thread's loop: exiting here, on a pool thread, could cut
        // short files that other threads are writing.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
    return found;
}

} // namespace

IEdit *Edit::plugin()
{
    static IEdit *const found = findEditPlugin();
    return found;
}

FIBITMAP *Edit::transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                            QColor const &background) const
{
    IEdit *edit = plugin();
    return edit ? edit->transformed(source, matrix, size, background) : nullptr;
}

FIBITMAP *Edit::resized(FIBITMAP const *source, QSize const &size, int interpolation) const
{
    IEdit *edit = plugin();
    return edit ? edit->resized(source, size, interpolation) : nullptr;
}
