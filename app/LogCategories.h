#pragma once
// One logging category per library, defined in app/LogCategories.cpp; the plug-ins, which link
// none of the viewer's libraries, define "lumo.edit" and "lumo.exif" in their own sources. A
// normal run shows warnings only: turn a library's debug lines on with
// QT_LOGGING_RULES="lumo.db.debug=true", or every library's with LUMO_DEBUG=1.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)    // lumo_core, "lumo.core"
Q_DECLARE_LOGGING_CATEGORY(lcFormats) // lumo_formats, "lumo.formats"
Q_DECLARE_LOGGING_CATEGORY(lcShell)   // lumo_shell, "lumo.shell"
Q_DECLARE_LOGGING_CATEGORY(lcPlugins) // lumo_plugins, "lumo.plugins"
Q_DECLARE_LOGGING_CATEGORY(lcApp)     // lumo_app and the program, "lumo.app"
Q_DECLARE_LOGGING_CATEGORY(lcUtils)   // lumo_utils, "lumo.utils"
Q_DECLARE_LOGGING_CATEGORY(lcBits)    // lumo_bits, "lumo.bits"
Q_DECLARE_LOGGING_CATEGORY(lcDb)      // lumo_db, "lumo.db"
Q_DECLARE_LOGGING_CATEGORY(lcLoading) // lumo_loading, "lumo.loading"
Q_DECLARE_LOGGING_CATEGORY(lcWarning) // lumo_warning, "lumo.warning"
Q_DECLARE_LOGGING_CATEGORY(lcGl)      // lumo_gl, "lumo.gl"
Q_DECLARE_LOGGING_CATEGORY(lcItems)   // lumo_items, "lumo.items"
Q_DECLARE_LOGGING_CATEGORY(lcStrip)   // lumo_strip, "lumo.strip"
Q_DECLARE_LOGGING_CATEGORY(lcView)    // lumo_view, "lumo.view"
Q_DECLARE_LOGGING_CATEGORY(lcMovie)   // lumo_movie, "lumo.movie"
Q_DECLARE_LOGGING_CATEGORY(lcCrop)    // lumo_crop, "lumo.crop"
Q_DECLARE_LOGGING_CATEGORY(lcNetwork) // lumo_network, "lumo.network"
Q_DECLARE_LOGGING_CATEGORY(lcShare)   // lumo_share, "lumo.share"
Q_DECLARE_LOGGING_CATEGORY(lcOptions) // lumo_options, "lumo.options"
Q_DECLARE_LOGGING_CATEGORY(lcPanel)   // lumo_optpanel, "lumo.optpanel"
Q_DECLARE_LOGGING_CATEGORY(lcTrace)   // the start-up trace, "lumo.trace": silent unless LUMO_TRACE=1

Q_DECLARE_LOGGING_CATEGORY(lcShareWin) // lumo_sharewin, "lumo.sharewin"
Q_DECLARE_LOGGING_CATEGORY(lcUploader) // lumo_uploader, "lumo.uploader"
Q_DECLARE_LOGGING_CATEGORY(lcConvert)  // lumo_convert, "lumo.convert"

// LUMO_DEBUG=1 turns on the debug lines of every "lumo.*" category; QT_LOGGING_RULES still has
// the last word. A program's main calls it before anything logs.
void applyDebugVariable();

// Milestones of a start and of each shown image, as "<ms since process start> <what>" lines in
// "lumo.trace"; a call costs one branch while the trace is off. Any thread.
namespace StartTrace {
bool isOn();
double elapsedMs();
void mark(const char *what);
void mark(const char *what, const QString &detail);
} // namespace StartTrace
