#pragma once
// libtiff writes its errors and warnings on stderr unless the program sets handlers, and FreeImage
// sets none: a TIFF whose EXIF block holds tags libtiff does not know prints a line per tag at
// every read. route() hands them to FreeImage's message callback instead, as "libtiff: <module>:
// <text>", for the callback's owner to keep as debug lines: a file's faults that matter come from
// FreeImage itself. No Qt, for the decoder program and the viewer alike; once per process,
// before the first TIFF read.
namespace TiffMessages {

void route();
// Whether a FreeImage message came from libtiff through route().
bool isFromLibtiff(const char *text);

} // namespace TiffMessages
