#pragma once
// The private folder of the files handed to an upload plug-in: the converted copies and the image
// pasted into the share window. Any thread.
#include <QString>

namespace Upload {

// "upload" under the cache location, made owner-only on the first call of a run, which also
// removes files there older than a day (another viewer may still be uploading the newer ones).
// Ends without a separator; empty when the folder cannot be made.
QString tempFolder();

} // namespace Upload
