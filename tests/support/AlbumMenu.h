#pragma once
// The album menu of a share window's card as the user opens it: the album button where the
// card's own layout puts it, and a hook that acts on the modal menu once it is up. For tests
// that link lumo_sharewin.
#include "items/PopupMenu.h"
#include "share/ShareItem.h"
#include "share/ShareItemLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QtTest>

#include <functional>

namespace TestSupport {

// The album button of card, in card coordinates; margin is the one the card was made with.
inline QRect albumButton(const ShareItem *card, qreal margin)
{
    QFont font = card->font();
    if (card->album().isEmpty())
        font.setItalic(true);
    const QString text = card->album().isEmpty() ? QStringLiteral("Default") : card->album();
    const QSize size =
        QFontMetrics(font).boundingRect(QRect(0, 0, -1, -1), Qt::AlignLeft | Qt::TextSingleLine, text).size();
    const int sayLeft = ShareItemLayout::sayButton(card->pictureRect, margin).left();
    return ShareItemLayout::album(card->pictureRect, margin, size, sayLeft).button;
}

// The next modal popup gets this done to it once it is up; the flag says whether one came.
inline void whenPopupUp(QObject *scope, bool *came, const std::function<void(PopupMenu *)> &act)
{
    QTimer::singleShot(300, scope, [came, act] {
        auto *menu = qobject_cast<PopupMenu *>(QApplication::activePopupWidget());
        *came = menu != nullptr;
        if (menu)
            act(menu);
    });
}

// Moves onto the album button and clicks it: returns once the modal menu has closed, true when
// it is gone too.
inline bool clickAlbumButton(ShareItem *card, qreal margin)
{
    const QPoint button = albumButton(card, margin).center();
    const auto send = [card, button](QEvent::Type type, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent e(type, button, card->mapToGlobal(button), which, held, Qt::NoModifier);
        QApplication::sendEvent(card, &e);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The closed menu goes later; until then the card opens no other.
    return QTest::qWaitFor([card] { return card->findChildren<PopupMenu *>().isEmpty(); });
}

} // namespace TestSupport
