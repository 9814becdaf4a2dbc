#include "share/ShareWidgetLayout.h"

#include <algorithm>

namespace ShareWidgetLayout {

namespace {
constexpr int avatarSide = 32;
constexpr int serviceIconSide = 24;

int pictureTop(int pictureInset)
{
    return itemGeometry(pictureInset).top() + pictureInset;
}

int pictureBottom(int pictureInset)
{
    return pictureTop(pictureInset) + pictureRect(pictureInset).height() - 1;
}
} // namespace

QRectF cardRect()
{
    const qreal left = margin / 2 + cornerRadius + 7;
    return QRectF(left, discTop + margin, windowWidth - 2 * left, windowHeight - 3 - margin);
}

QRect closeButton()
{
    const QRectF card = cardRect();
    QRect r(0, 0, 25, 25);
    r.moveTopRight(QPoint(qRound(card.right()), qRound(card.top())));
    return r;
}

QRect disc()
{
    const QRectF card = cardRect();
    return QRect(int(card.left() + card.width() / 2 - 25), int(discTop), 50, 50);
}

QRect pictureRect(int pictureInset)
{
    return QRect(0, pictureInset, int(windowWidth), int(windowWidth / (4.0 / 3)));
}

QRect itemGeometry(int pictureInset)
{
    const QRect picture = pictureRect(pictureInset);
    return QRect(0, int(cardRect().top() + 24 + 12) - pictureInset, picture.width(),
                 picture.height() + 2 * pictureInset);
}

QPoint throbberPos(QSize throbber, int pictureInset)
{
    const QRectF card = cardRect();
    return QPoint(int(card.left() + card.width() / 2 - throbber.width() / 2),
                  int((pictureTop(pictureInset) - card.top()) / 2 + card.top() - throbber.height() / 2 - 2));
}

QRect avatarRect(int pictureInset)
{
    const QRectF card = cardRect();
    const qreal gap = (card.bottom() - pictureBottom(pictureInset) - avatarSide) / 2;
    return QRect(int(card.left() + gap), int(card.bottom() - gap - avatarSide), avatarSide, avatarSide);
}

QRect serviceIconRect(int pictureInset)
{
    const QRectF card = cardRect();
    const qreal gap = (pictureTop(pictureInset) - card.top() - serviceIconSide) / 2;
    return QRect(qRound(card.left()) + int(gap + 1), qRound(card.top()) + int(gap), serviceIconSide,
                 serviceIconSide);
}

Pill pill(const QRect &actionText, const QRect &closeText)
{
    const QRectF card = cardRect();
    const int h = std::max(actionText.height(), closeText.height()) + 6;
    const int r = h / 2;
    const int wl = actionText.width() + r + 6;
    const int wr = closeText.width() + r + 6;
    const int total = wl + wr;
    const int right = qRound(card.left() + card.width()) - 16;
    const int bottom = qRound(card.top() + card.height()) - 13;
    const int left = right - (total - 1);
    const int top = bottom - (h - 1);

    Pill result;
    result.actionText = actionText;
    result.actionText.moveTopLeft(QPoint(left + r, top + 3));
    result.closeText = closeText;
    result.closeText.moveRight(right - r);
    result.closeText.moveTop(top + 3);
    QPainterPath whole;
    whole.addRoundedRect(QRectF(left, top, total, h), r, r);
    QPainterPath rightRect;
    rightRect.addRect(QRectF(left + wl, top, wr, h));
    result.action = whole.subtracted(rightRect);
    result.close = whole.intersected(rightRect);
    return result;
}

} // namespace ShareWidgetLayout
