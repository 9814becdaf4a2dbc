#pragma once
// What the driver reports about itself. Tests replace the renderer string and the texture limit
// so that the card-specific rules can be exercised on any driver.
#include <QString>

namespace GLTools {

// GL_MAX_TEXTURE_SIZE, or the override when one is set. Needs a current context.
int maxTextureSize();
// GL_RENDERER and GL_VENDOR, or the override when one is set. Need a current context.
QString rendererString();
QString vendorString();
// Mesa's rasterisers on the CPU, by the renderer string.
bool isSoftwareRenderer();

// A value of 0 (size) or an empty string (renderer) goes back to the driver's answer.
void overrideMaxTextureSize(int size);
void overrideRenderer(const QString &renderer);

} // namespace GLTools
