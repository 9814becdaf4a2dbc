// The album card's input: the hover overlay's timers, the two buttons, the album menu and the
// tooltips.
#include "share/ShareItem.h"

#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "share/Message.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRegularExpression>

namespace {

// The chosen album: the name the provider put into the action's data, else its text with the
// mnemonic escape undone.
QString albumOf(const QAction *action)
{
    const QVariant data = action->data();
    if (data.type() == QVariant::String)
        return data.toString();
    return action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

bool ShareItem::event(QEvent *e)
{
    const QEvent::Type type = e->type();
    // The pointer under the open menu must not move the overlay.
    if (albumMenu && (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave))
        return true;
    if (type == ToolTipEvent::eventType()) {
        if (albumButton.flags & ClickArea<QRect>::Hovered)
            setToolTip(QStringLiteral("Select destination album") +
                       TooltipText::withHint(QStringLiteral(":/bulb.png"),
                                             QStringLiteral("Some albums may be<br>unavalable for upload")));
        else if (sayButton.flags & ClickArea<QRect>::Hovered)
            setToolTip(sayToolTip());
        else
            setToolTip(QString());
    }
    return QWidget::event(e);
}

QString ShareItem::sayToolTip() const
{
    QString text = editor->text();
    if (text.isEmpty())
        return QStringLiteral("<i>Say something about the image.</i>");
    QString suffix;
    if (text.size() > 500) {
        text.truncate(500);
        suffix = QStringLiteral("...");
    }
    // The caption is the user's text, not markup: each part is escaped before a break follows
    // it, and the lengths count what the user typed.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\b")));
    QString joined;
    int sum = 0;
    for (const QString &part : parts) {
        joined += part.toHtmlEscaped();
        sum += part.size();
        if (sum > 50) {
            joined += QStringLiteral("<br>");
            sum = 0;
        }
    }
    return QStringLiteral("<i>\"%1%2\"</i>").arg(joined, suffix);
}

void ShareItem::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == showTimer.timerId()) {
        showTimer.stop();
        hoverAnimation->setDirection(QAbstractAnimation::Forward);
        hoverAnimation->start();
    } else if (e->timerId() == hideTimer.timerId()) {
        hideTimer.stop();
        const bool hidden =
            hoverAnimation->state() == QAbstractAnimation::Stopped && hoverAnimation->currentTime() == 0;
        if (!hidden) {
            hoverAnimation->setDirection(QAbstractAnimation::Backward);
            hoverAnimation->start();
        }
    } else {
        QWidget::timerEvent(e);
    }
}

void ShareItem::onAnimShowStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    if (newState != QAbstractAnimation::Stopped)
        return;
    showTimer.stop();
    hideTimer.stop();
    const bool atEnd = hoverAnimation->state() == QAbstractAnimation::Stopped &&
                       hoverAnimation->currentTime() == hoverAnimation->duration();
    if (m_hover == 0 && !atEnd) {
        hoverAnimation->setDirection(QAbstractAnimation::Forward);
        hoverAnimation->start();
    }
}

void ShareItem::showEvent(QShowEvent *)
{
    if (!showPending)
        return;
    showPending = false;
    scaleAnimation->start();
}

void ShareItem::enterEvent(QEvent *) {}

void ShareItem::leaveEvent(QEvent *)
{
    albumButton.setHovered(false);
    sayButton.setHovered(false);
    showTimer.stop();
    if (m_hover > 0 && !hideTimer.isActive())
        hideTimer.start(2000, this);
    update();
}

void ShareItem::mouseMoveEvent(QMouseEvent *e)
{
    albumButton.mouseMove(e->pos());
    sayButton.mouseMove(e->pos());
    update();
    e->ignore();
    if (!pictureRect.contains(e->pos())) {
        QEvent leave(QEvent::Leave);
        leaveEvent(&leave);
        return;
    }
    hideTimer.stop();
    if (m_hover == 0) {
        if (!showTimer.isActive())
            showTimer.start(187, this);
    } else if (hoverAnimation->state() == QAbstractAnimation::Running &&
               hoverAnimation->direction() == QAbstractAnimation::Backward) {
        hoverAnimation->setDirection(QAbstractAnimation::Forward);
    }
}

void ShareItem::mousePressEvent(QMouseEvent *e)
{
    const bool albumPressed = albumButton.mousePress(e);
    if (albumPressed) {
        update();
    } else {
        const bool sayPressed = sayButton.mousePress(e);
        update();
        if (!sayPressed)
            e->ignore();
    }
    pressAccepted = e->isAccepted();
    if (albumPressed)
        openAlbumMenu(e->pos());
}

void ShareItem::mouseReleaseEvent(QMouseEvent *e)
{
    albumButton.mouseRelease(e->pos());
    sayButton.mouseRelease(e->pos());
    update();
    e->setAccepted(pressAccepted);
}

void ShareItem::openAlbumMenu(QPoint pos)
{
    if (!albumsProvider || albumMenu)
        return;
    albumMenu = new PopupMenu(palette(), Qt::AlignTop, this);
    albumMenu->setAttribute(Qt::WA_DeleteOnClose);
    connect(albumMenu, &QMenu::aboutToHide, this, &ShareItem::onAlbumMenuClosed);
    connect(albumMenu, &QMenu::triggered, this, &ShareItem::onAlbumMenuItemActivated);
    updateAlbumMenu(albumsProvider());
    // Modal: the card may be gone when it returns, and must not be touched after it.
    albumMenu->execAt(pos, this, nullptr);
}

void ShareItem::updateAlbumMenu(const QList<QAction *> &actions)
{
    if (!albumMenu)
        return;
    albumMenu->clear();
    for (QAction *action : actions) {
        if (!action->parent())
            action->setParent(albumMenu);
        albumMenu->addAction(action);
    }
}

void ShareItem::onAlbumMenuItemActivated(QAction *action)
{
    setAlbum(albumOf(action));
}

void ShareItem::onAlbumMenuClosed()
{
    if (albumMenuClosed)
        albumMenuClosed();
}
