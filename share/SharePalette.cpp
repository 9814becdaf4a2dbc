#include "share/SharePalette.h"

namespace SharePalette {

QPalette palette()
{
    QPalette p;
    const QBrush window(QColor(237, 237, 237, 255));
    p.setBrush(QPalette::All, QPalette::Window, window);
    p.setBrush(QPalette::All, QPalette::WindowText, QColor(230, 230, 230, 255));
    p.setBrush(QPalette::All, QPalette::Button, QColor(33, 33, 33, 130));
    p.setBrush(QPalette::All, QPalette::ButtonText, window);
    p.setBrush(QPalette::All, QPalette::Dark, QColor(121, 121, 130, 192));
    return p;
}

} // namespace SharePalette
