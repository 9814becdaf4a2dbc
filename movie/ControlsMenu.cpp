// The bar's menu (Autoplay, Save all frames or Cancel) and the frame peek over the track.
#include "movie/Controls.h"

#include "items/AlphaIconEngine.h"
#include "items/IconFactory.h"
#include "items/PopupMenu.h"
#include "items/Sprite.h"
#include "items/TooltipText.h"
#include "movie/CallbackAction.h"
#include "movie/PeekThumb.h"
#include "movie/Track.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>

namespace {

constexpr int peekShowDelay = 350; // ms hovering a frame before its peek shows
constexpr int peekHideDelay = 400; // ms for the pointer to reach the popup's save button
constexpr int peekGap = 5;
constexpr int peekThrobberDelay = 200;

QGraphicsView *firstView(const QGraphicsItem *item)
{
    const QGraphicsScene *scene = item->scene();
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}

} // namespace

QVariant Controls::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The menu button filters through its parent by itself.
    if (change == ItemSceneHasChanged && scene())
        track->installSceneEventFilter(this);
    return QGraphicsObject::itemChange(change, value);
}

bool Controls::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneHoverEnter && (watched == menuButton || watched == track)) {
        setLabelHovered(false);
        return false;
    }
    if (event->type() != QEvent::GraphicsSceneMousePress || watched != menuButton)
        return QGraphicsObject::sceneEventFilter(watched, event);

    menuButton->flags |= Sprite::Pressed;
    menuButton->invalidate();
    const QPointer<Controls> alive(this);
    showMenu(menuButton->x() + menuButton->size.width() / 2);
    // The window may have closed while the menu ran.
    if (!alive)
        return true;
    if (!(menuButton->flags & Sprite::Pressed))
        return false;
    menuButton->flags &= ~Sprite::Pressed;
    menuButton->invalidate();
    return true;
}

void Controls::showMenu(qreal x)
{
    if (!menu)
        menu = new PopupMenu(palette, Qt::AlignBottom, nullptr);
    updateMenuActions();
    const QList<QAction *> entries = menu->actions();
    if (entries.size() > 1)
        entries.at(1)->setEnabled(saveAllAvailable);
    const QPointer<Controls> alive(this);
    // A copy: the bar, and with it its members, may go while the menu runs.
    if (const auto run = execMenu)
        run(menu, QPointF(x, 0));
    else
        menu->execAt(QPointF(x, 0), this, nullptr);
    if (!alive)
        return;
    if (QGraphicsView *view = firstView(this)) {
        view->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
    }
}

void Controls::updateMenuActions()
{
    if (!menu)
        return;
    // Later, not now: the entry being chosen may be the one running this.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }

    auto *autoplayEntry = new CallbackAction(QStringLiteral("Autoplay"), menu);
    autoplayEntry->setToolTip(tr("Automatically start playing new images"));
    autoplayEntry->setCheckable(true);
    autoplayEntry->setChecked(autoplay);
    autoplayEntry->setCheckedCallback([this](bool on) { autoplay = on; });
    menu->addAction(autoplayEntry);

    const QIcon icon(
        AlphaIconEngine::shadedFromPath(":/alphas/save-frames-m.png", palette.color(QPalette::Window)));
    CallbackAction *saveEntry;
    if (inSaveAllFrames) {
        saveEntry = new CallbackAction(icon, tr("Cancel"), menu);
        saveEntry->setToolTip(tr("Cancel Save all frames."));
        saveEntry->setCallback(cancelSaveAllFrames);
    } else {
        saveEntry = new CallbackAction(icon, tr("Save all frames..."), menu);
        saveEntry->setToolTip(tr("Save all frames as separate images") +
                              TooltipText::withHint(QStringLiteral(":/bulb.png"),
                                                    tr("A folder to contain the images will be created")));
        saveEntry->setCallback(saveAllFrames);
    }
    saveEntry->setEnabled(saveAllAvailable);
    menu->addAction(saveEntry);
}

void Controls::setInSaveAllFrames(bool on)
{
    if (on == inSaveAllFrames)
        return;
    inSaveAllFrames = on;
    if (menu && menu->isVisible())
        updateMenuActions();
}

void Controls::setSaveAllFramesAvailable(bool on)
{
    if (on == saveAllAvailable)
        return;
    saveAllAvailable = on;
    if (!menu || !menu->isVisible())
        return;
    const QList<QAction *> entries = menu->actions();
    if (entries.size() > 1)
        entries.at(1)->setEnabled(on);
}

void Controls::onTrackHover(uint frame, double x)
{
    peekX = x;
    peekFrame = frame;
    if (peek && peek->isVisible())
        showPeekThumb();
    else
        peekTimer.start(peekShowDelay, this);
}

void Controls::hidePeekThumb()
{
    peekTimer.stop();
    peekFrame = 0;
    peekX = 0;
    if (peek)
        peek->hide();
}

void Controls::hidePeekThumbLater()
{
    peekFrame = 0;
    peekX = 0;
    if (peek && peek->isVisible())
        peekTimer.start(peekHideDelay, this);
}

QRectF Controls::peekBounds() const
{
    if (const QGraphicsView *view = firstView(this))
        return QRectF(2, 0, view->width() - 4, view->height());
    return scene() ? scene()->sceneRect() : QRectF();
}

void Controls::showPeekThumb()
{
    if (!peek) {
        peek = new PeekThumb(track, peekGap);
        peek->setPalette(palette);
        peek->setInteractive(true);
        peek->setAbove(true);
        if (frameSave) {
            auto *save =
                new CallbackAction(IconFactory::icon(IconKind::SaveSmall, palette.color(QPalette::Window)),
                                   tr("<b>Save</b> frame as.."), peek);
            PeekThumb *popup = peek;
            save->setCallback([this, popup] {
                if (frameSave)
                    frameSave(uint(popup->shownNumber()));
            });
            peek->addAction(save);
        }
    }
    peek->show();
    peek->moveToAnchor(QPointF(peekX, track->y() + 4), peekBounds());
    peek->setNumber(int(peekFrame));
    if (frameLabel)
        peek->setTitle(frameLabel(peekFrame));
    peek->showThrobber(peekThrobberDelay);
    if (frameThumb) {
        const QPointer<PeekThumb> popup(peek);
        frameThumb(peekFrame, [popup](const QPixmap &pm) {
            if (popup)
                popup->setPixmap(pm);
        });
    }
}
