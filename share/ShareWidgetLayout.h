#pragma once
// Where the share window puts its pieces: the card with its shadows, the close cross, the album
// card, the throbber, the provider and profile squares, and the Post|Close pill, whose right edge
// and last row stay put while a longer action text grows it to the left. Pure; the window lays
// itself out with it.
#include <QPainterPath>
#include <QRect>

namespace ShareWidgetLayout {

// The window's fixed measures.
constexpr int cornerRadius = 10;
constexpr qreal margin = 5.0; // the card's top lies this far below the disc's top
constexpr qreal discTop = 0.0;
constexpr qreal windowWidth = 262;
constexpr qreal windowHeight = 295;

QRectF cardRect();
QRect closeButton();
QRect disc();
// The album card's picture, in card coordinates, and the card's place in the window.
QRect pictureRect(int pictureInset);
QRect itemGeometry(int pictureInset);
QPoint throbberPos(QSize throbber, int pictureInset);
QRect avatarRect(int pictureInset);
QRect serviceIconRect(int pictureInset);

struct Pill
{
    QRect actionText;
    QRect closeText;
    QPainterPath action;
    QPainterPath close;
};
// From the bounding rectangles of the action text and of "Close".
Pill pill(const QRect &actionText, const QRect &closeText);

} // namespace ShareWidgetLayout
