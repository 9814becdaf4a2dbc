#include "gl/GLInfo.h"

#include <GL/glew.h>

namespace {
int maxSizeOverride = 0;
QString rendererOverride;

QString glString(GLenum name)
{
    const GLubyte *s = glGetString(name);
    return s ? QString::fromLatin1(reinterpret_cast<const char *>(s)) : QString();
}
} // namespace

namespace GLTools {

int maxTextureSize()
{
    if (maxSizeOverride > 0)
        return maxSizeOverride;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

QString rendererString()
{
    return rendererOverride.isEmpty() ? glString(GL_RENDERER) : rendererOverride;
}

bool isSoftwareRenderer()
{
    const QString renderer = rendererString();
    for (const char *name : {"llvmpipe", "softpipe", "swrast"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString vendorString()
{
    return glString(GL_VENDOR);
}

void overrideMaxTextureSize(int size)
{
    maxSizeOverride = size;
}

void overrideRenderer(const QString &renderer)
{
    rendererOverride = renderer;
}

} // namespace GLTools
