#include "app/LogCategories.h"

// The viewer's libraries; the plug-ins define theirs in their own sources.
Q_LOGGING_CATEGORY(lcCore, "lumo.core")
Q_LOGGING_CATEGORY(lcFormats, "lumo.formats")
Q_LOGGING_CATEGORY(lcShell, "lumo.shell")
Q_LOGGING_CATEGORY(lcPlugins, "lumo.plugins")
Q_LOGGING_CATEGORY(lcApp, "lumo.app")
Q_LOGGING_CATEGORY(lcUtils, "lumo.utils")
Q_LOGGING_CATEGORY(lcBits, "lumo.bits")
Q_LOGGING_CATEGORY(lcDb, "lumo.db")
Q_LOGGING_CATEGORY(lcLoading, "lumo.loading")
Q_LOGGING_CATEGORY(lcGl, "lumo.gl")
Q_LOGGING_CATEGORY(lcItems, "lumo.items")
Q_LOGGING_CATEGORY(lcView, "lumo.view")
Q_LOGGING_CATEGORY(lcOptions, "lumo.options")
