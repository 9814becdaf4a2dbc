#pragma once
// A quad of one solid colour. Not added to the scene: its owner draws it as part of itself and
// calls init, releaseGL and draw.
#include "gl/GLTexture.h"
#include "gl/SimpleItemGL.h"

#include <QColor>

class ColorItem : public SimpleItemGL
{
public:
    ColorItem() = default;

    void init() override;
    void releaseGL() override;
    // Fills the item's scene rectangle with colour, its alpha multiplied by the opacity.
    void draw(const QMatrix4x4 &projection) override;

    QColor colour;

private:
    GLuint buffer = 0;
    GLTools::Texture texture; // 1 x 1, single channel, 255
};
