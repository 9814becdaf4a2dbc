#pragma once

namespace Sys {
// Whether the system's own file-association dialog replaces ours; never on this platform.
bool isVistaOrLater();
} // namespace Sys
