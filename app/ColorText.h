#pragma once
#include <QColor>
#include <QString>

// Style-sheet text of a colour: "rgba(255,128,0,255)".
QString colorToText(const QColor &color);
