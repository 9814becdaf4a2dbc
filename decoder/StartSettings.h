#pragma once
// The settings the launcher's decoder follows, read without Qt from the file the viewer keeps
// them in (Documents/Lumovira Image Viewer/UserSettings.ini, Documents as the desktop's
// user-dirs.dirs names it), so that it starts the decoder the viewer will take, or none.
#include <string>

namespace StartSettings {

// The settings file as QSettings and QStandardPaths find it.
std::string filePath();
// The value of key in the file's General section; fallback when it is not there.
std::string value(const std::string &key, const std::string &fallback);
// Whether the viewer decodes in decoder processes: not with LUMO_DECODE_INPROCESS=1, nor with
// "decodeSandbox=false" unless LUMO_DECODE_SANDBOX=1.
bool sandboxWanted();
// The decoders' address-space limit ("decoderMemoryLimit", MB), as the viewer bounds it.
unsigned long memoryLimitMb();

} // namespace StartSettings
