#pragma once
// The upload plug-in's logging category, "lumo.upload": the plug-in links none of the viewer's
// libraries that define theirs, so it defines its own (in ServiceAddresses.cpp).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpload)
