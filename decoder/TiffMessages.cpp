#include "decoder/TiffMessages.h"

#include <FreeImage.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr char Prefix[] = "libtiff: ";

// libtiff's handler type and its setters (tiffio.h), found in the libtiff FreeImage loaded: the
// build has FreeImage's headers, not libtiff's.
using Handler = void (*)(const char *module, const char *format, va_list args);
using SetHandler = Handler (*)(Handler);

void forward(const char *module, const char *format, va_list args)
{
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    FreeImage_OutputMessageProc(FIF_TIFF, "%s%s: %s", Prefix, module ? module : "", text);
}

void set(const char *setter)
{
    if (auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, setter)))
        set(forward);
}

} // namespace

namespace TiffMessages {

void route()
{
    set("TIFFSetErrorHandler");
    set("TIFFSetWarningHandler");
}

bool isFromLibtiff(const char *text)
{
    return text && std::strncmp(text, Prefix, sizeof Prefix - 1) == 0;
}

} // namespace TiffMessages
