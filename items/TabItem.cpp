#include "items/TabItem.h"

#include "app/FileDialogs.h"
#include "app/Names.h"
#include "app/SavingQueue.h"
#include "items/HBox.h"
#include "items/IconFactory.h"
#include "items/PopupMenu.h"
#include "items/Sprite.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "items/TooltipText.h"
#include "view/ISimpleProvider.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimerEvent>
#include <cmath>

namespace {

constexpr int restDelay = 75;     // ms of rest on the tab before the folder item fades in
constexpr int leaveDelay = 2000;  // ms after the pointer left the tab
constexpr int saveDelay = 1500;   // ms of saving before the badge shows
constexpr int dragOpensMenu = 10; // pixels downwards
constexpr int turnDuration = 1700;

const QString hintImage = QStringLiteral(":/context.png");

QString hint()
{
    return TooltipText::withHint(hintImage, QStringLiteral("Right-click menu"));
}

QString overrideToolTip()
{
    return QStringLiteral("<b>Save and override</b> current image<br><i>Will trigger a reload</i>");
}

QSizeF sizeOf(const QStaticText &t)
{
    return t.text().isEmpty() ? QSizeF(0, 0) : t.size();
}

} // namespace

// The save button: a soft disc of the panel's colour behind the save icon.
class SaveSprite : public ClickSprite<QAction>
{
public:
    explicit SaveSprite(QGraphicsItem *parent)
        : ClickSprite<QAction>(parent)
    {}

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF b = boundingRect();
        QRadialGradient gradient(b.center(), b.width() / 2);
        gradient.setColorAt(0, glow.color());
        gradient.setColorAt(0.4, glow.color());
        gradient.setColorAt(1, Qt::transparent);
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawEllipse(b);
        Sprite::paint(painter, option, widget);
    }

    QBrush glow;
};

DirItem::DirItem(QGraphicsItem *parent)
    : WidgetBase(parent)
    , fade(new FadeAnimation(this, this))
{
    label.setTextFormat(Qt::RichText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    label.setTextOption(option);
    // Starts faded out.
    finishAnimation(fade);
    setPreferredHeight(effectiveSizeHint(Qt::PreferredSize).height() + 5);
}

void DirItem::setText(const QString &s)
{
    if (s == label.text())
        return;
    label.setText(s);
    QFont f = QApplication::font();
    f.setPixelSize(f.pixelSize() - 2);
    setFont(f);
    label.prepare(QTransform(), f);
    updateGeometry();
    update();
}

QSizeF DirItem::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    QSizeF s = QGraphicsWidget::sizeHint(which, constraint);
    if (which == Qt::MinimumSize)
        s.setWidth(16);
    else if (which == Qt::PreferredSize || which == Qt::MaximumSize)
        s.setWidth(sizeOf(label).width() + 10);
    return s;
}

QRectF DirItem::box() const
{
    return boundingRect().adjusted(0, 5, 0, 0);
}

void DirItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = box();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::Button));
    painter->drawRoundedRect(r, 3, 3);
    const QSizeF t = sizeOf(label);
    const qreal y = r.top() + r.height() / 2 - t.height() / 2 - 1;
    painter->setFont(font());
    painter->setClipRect(r.adjusted(0, 0, -5, 0));
    painter->setPen(palette().color(QPalette::ButtonText).lighter(110));
    painter->drawStaticText(QPointF(5, int(y)), label);
    const qreal lineY = int(t.height() - 1 + y) + 0.5;
    painter->drawLine(QPointF(5.5, lineY), QPointF(int(t.width() + 5) + 0.5, lineY));
}

void DirItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    WidgetBase::hoverMoveEvent(event);
    QGraphicsView *view = viewOfItem(this);
    if (!view)
        return;
    const QRectF r = box();
    const QSizeF t = sizeOf(label);
    const QRectF link(5, r.top() + r.height() / 2 - t.height() / 2, t.width(), t.height());
    if (link.contains(event->pos()))
        view->setCursor(Qt::PointingHandCursor);
    else
        view->unsetCursor();
}

void DirItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    WidgetBase::hoverLeaveEvent(event);
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}

SaveThrob::SaveThrob(QGraphicsItem *parent, const QPalette &palette)
    : QGraphicsItem(parent)
    , palette(palette)
{
    spin.valueSink = Fn<void(double)>::bind<&SaveThrob::setAngle>(this);
    setCacheMode(ItemCoordinateCache);
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption, false);
    const QImage mask(QStringLiteral(":/alphas/throb-tiny-m.png"));
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(palette.color(QPalette::Window));
    tinted.setAlphaChannel(mask);
    pixmap = QPixmap::fromImage(tinted);
    spin.setStartValue(0.0);
    spin.setEndValue(360.0);
    spin.setDuration(turnDuration);
    spin.setLoopCount(-1);
    spin.start();
}

void SaveThrob::setAngle(qreal a)
{
    angle = a;
    update();
}

QRectF SaveThrob::boundingRect() const
{
    const qreal s = pixmap.width() + 2 * ring + 2 * margin;
    return QRectF(0, 0, s, s);
}

void SaveThrob::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::Base));
    const QRectF b = boundingRect();
    const QRectF e = b.adjusted(margin, margin, -margin, -margin);
    const int d = int(e.top());
    QPainterPath disc;
    disc.addEllipse(e);
    QPainterPath pointer;
    pointer.addPolygon(
        QPolygonF({QPointF(b.width() / 2, 0), QPointF(qMax(e.left(), b.width() / 2 - d), d + 1),
                   QPointF(qMin(e.right(), b.width() / 2 + d), d + 1)}));
    pointer.closeSubpath();
    painter->drawPath(disc.united(pointer));

    const qreal opacity = painter->opacity();
    painter->setOpacity(count < 2 ? 1.0 : 0.4);
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform old = painter->worldTransform();
    const int pw = pixmap.width();
    const int ph = pixmap.height();
    const QPointF c = e.center();
    QTransform turn = old;
    turn.translate(c.x() - pw * 0.5 + pw / 2, c.y() - ph * 0.5 + ph / 2);
    turn.rotate(angle);
    turn.translate(-(pw / 2), -(ph / 2));
    painter->setWorldTransform(turn);
    painter->drawPixmap(0, 0, pixmap);
    painter->setWorldTransform(old);
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
    painter->setOpacity(opacity);

    if (count > 1) {
        painter->setPen(palette.color(QPalette::ButtonText));
        painter->drawText(e, Qt::AlignCenter, QString::number(count));
    }
}

QVariant SaveThrob::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged) {
        if (value.toBool())
            spin.start();
        else
            spin.stop();
    } else if (change == ItemSceneHasChanged && parentItem() && scene()) {
        // A badge made before the tab entered a scene gets the tab's filter there.
        installSceneEventFilter(parentItem());
    }
    return QGraphicsItem::itemChange(change, value);
}

TabItem::TabItem(ISimpleProvider *provider, QGraphicsItem *parent)
    : WidgetBase(parent)
    , menuSprite(new Sprite(this, false))
    , provider(provider)
{
    folderDialog = [](QGraphicsItem *item, const QString &start, const QString &title) {
        return selectFolder(item, start, title);
    };
    fileText.setTextFormat(Qt::RichText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    fileText.setTextOption(option);
    fileText.setText(tr("<i>no image</i>"));
    setAcceptedMouseButtons(Qt::LeftButton);
    const int ph = int(effectiveSizeHint(Qt::PreferredSize).height());
    menuSprite->setSize(QSize(ph, ph));
    menuSprite->hide();
}

TabItem::~TabItem()
{
    dirTimer.stop();
    saveTimer.stop();
}

void TabItem::setOpenAction(QAction *action)
{
    if (action == openAction)
        return;
    openAction = action;
    addAction(action);
}

void TabItem::setSaveAction(QAction *action)
{
    if (action == saveAction)
        return;
    saveAction = action;
    addAction(action);
}

void TabItem::addMenuAction(QAction *action)
{
    menuActions.append(action);
}

void TabItem::addContextAction(QAction *action)
{
    contextActions.append(action);
}

QPointF TabItem::toolTipPoint(const QPointF &pos) const
{
    const qreal bottom = dirItem ? dirItem->geometry().bottom() : size().height();
    return QPointF(pos.x(), qMax(pos.y() + 21, bottom + 3));
}

Sprite *TabItem::saveButton() const
{
    return saveSprite;
}

void TabItem::setFilename(QString name)
{
    if (name == filename)
        return;
    filename = name;
    if (openAction && !menuActions.isEmpty()) {
        if (!name.isEmpty()) {
            if (menuActions.last() != openAction) {
                auto *separator = new QAction(this);
                separator->setSeparator(true);
                menuActions << separator << openAction;
            }
        } else if (menuActions.last() == openAction) {
            menuActions.removeLast();
            if (!menuActions.isEmpty()) {
                QAction *separator = menuActions.takeLast();
                separator->setParent(nullptr);
                delete separator;
            }
        }
    }
    // Linux allows markup characters in names.
    fileText.setText(name.isEmpty() ? tr("<i>no image</i>") : name.toHtmlEscaped());
    fileText.prepare(QTransform(), font());
    updateGeometry();
    update();
}

void TabItem::setDirname(QString)
{
    updateDirItem();
}

void TabItem::setOpenFolderVisible(bool)
{
    updateDirItem();
}

void TabItem::updateDirItem()
{
    if (!dirItem)
        return;
    const QString name = provider->currentDirName().toHtmlEscaped();
    const QString native = provider->currentDirNative().toHtmlEscaped();
    if (provider->isDirReadable()) {
        dirItem->setText(provider->currentDirName() == QLatin1String(".") ? tr("<i>current folder</i>")
                                                                          : name);
        dirItem->setToolTip(native + tr("<br><b>Click</b> to open folder<br><b>%2+%3</b> to go one folder up")
                                         .arg(KeyNames::alternate, KeyNames::up));
    } else if (provider->hasDir()) {
        dirItem->setText(tr("<i>Open ") + name + QStringLiteral("</i>"));
        dirItem->setToolTip(tr("Try to open <br>") + native);
    } else {
        dirItem->setText(tr("<i>Open Folder</i>"));
        dirItem->setToolTip(tr("Select a folder to browse"));
    }
    setGeometry(geometry());
}

int TabItem::iconWidth() const
{
    return menuSprite->iconSize().width();
}

QSizeF TabItem::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    QSizeF s = QGraphicsWidget::sizeHint(which, constraint);
    const int iw = iconWidth();
    const QFontMetrics fm(font());
    if (which == Qt::MinimumSize) {
        qreal w = fm.horizontalAdvance(QStringLiteral("x.xxx")) + iw / 2 + iw / 2;
        if (provider && !provider->isDirReadable()) {
            QFont italic = font();
            italic.setItalic(true);
            w = qMax(w, qreal(QFontMetrics(italic).horizontalAdvance(QStringLiteral("Open XXX")) + 6));
        }
        s.setWidth(w);
    } else if (which == Qt::PreferredSize || which == Qt::MaximumSize) {
        s.setWidth(iw + sizeOf(fileText).width() + iw + 4);
    } else {
        s.setWidth(0);
    }
    return s;
}

void TabItem::setGeometry(const QRectF &rect)
{
    WidgetBase::setGeometry(rect);
    menuSprite->setX(0);
    if (saveSprite) {
        saveSprite->setX(size().width() - saveSprite->iconSize().width() - 1);
        if (saveThrob)
            placeSaveThrob();
    }
    if (dirItem) {
        const QSizeF d = dirItem->effectiveSizeHint(Qt::PreferredSize);
        const qreal w = size().width();
        dirItem->setGeometry(
            QRectF(qMax(0.0, w / 2 - d.width() / 2), size().height(), qMin(d.width(), w), d.height()));
    }
}

void TabItem::updateGeometry()
{
    QGraphicsWidget::updateGeometry();
    // The box and the layout around it lay out again.
    if (parentItem() && parentItem()->type() == HBox::Type)
        static_cast<HBox *>(parentItem())->updateGeometry();
}

QVariant TabItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneHasChanged) {
        menuSprite->icon = IconFactory::icon(IconKind::MenuOpt, palette().color(QPalette::Window));
        menuSprite->invalidate();
        const int ph = int(effectiveSizeHint(Qt::PreferredSize).height());
        menuSprite->setSize(QSize(ph, ph));
        updateGeometry();
    }
    return WidgetBase::itemChange(change, value);
}

QPointF TabItem::textPos() const
{
    const QRectF r = boundingRect();
    const QSizeF t = sizeOf(fileText);
    const qreal x = qMax(iconWidth() * 0.5, r.width() * 0.5 - t.width() * 0.5);
    const qreal y = r.top() + r.height() * 0.5 - t.height() * 0.5 - 1;
    return QPointF(int(x), int(y));
}

void TabItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect();
    const int iw = iconWidth();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(palette().color(QPalette::Button));
    painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal left = menuSprite->isVisible() ? iw : iw / 2;
    const qreal right = (saveSprite && saveSprite->isVisible()) ? iw : iw / 2;
    painter->setClipRect(QRectF(r.left() + left, r.top(), qMax(0.0, r.width() - left - right), r.height()));
    painter->setPen(palette().color(QPalette::ButtonText).lighter(110));
    const QSizeF t = sizeOf(fileText);
    const qreal x = qMax(iw * 0.5, r.width() * 0.5 - t.width() * 0.5);
    const qreal y = r.top() + r.height() * 0.5 - t.height() * 0.5 - 1;
    painter->setFont(font());
    painter->drawStaticText(QPointF(int(x), int(y)), fileText);
    if (filename.isEmpty()) {
        const qreal lineY = int(t.height() - 2 + y) + 0.5;
        painter->drawLine(QPointF(int(x) + 0.5, lineY), QPointF(int(x + t.width()) + 0.5, lineY));
    }
}

QString TabItem::fileToolTip() const
{
    if (filename.isEmpty())
        return openAction ? openAction->toolTip() : QString();
    const FImage image = provider ? provider->current().image : FImage();
    return filename.toHtmlEscaped() + QStringLiteral(" (") +
           QString::number(image.isNull() ? 0 : image.width()) + QLatin1Char('x') +
           QString::number(image.isNull() ? 0 : image.height()) + QLatin1Char(')') + hint();
}

bool TabItem::event(QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::FontChange) {
        fileText.prepare(QTransform(), font());
        updateGeometry();
    } else if (type == QEvent::GraphicsSceneContextMenu) {
        const auto *menuEvent = static_cast<QGraphicsSceneContextMenuEvent *>(e);
        e->accept();
        showContextMenu(QPointF(menuEvent->pos().x(), size().height() + 2));
        return true;
    } else if (type == QEvent::ActionAdded || type == QEvent::ActionChanged) {
        const QAction *action = static_cast<QActionEvent *>(e)->action();
        if (type == QEvent::ActionAdded && action == openAction)
            setToolTip(filename.isEmpty() ? openAction->toolTip() : filename.toHtmlEscaped() + hint());
        if (action == saveAction && saveAction) {
            if (type == QEvent::ActionAdded)
                onSaveActionAdded();
            else
                onSaveActionChanged();
        }
    } else if (type == ToolTipEvent::eventType()) {
        auto *tip = static_cast<ToolTipEvent *>(e);
        if (!toolTip().isEmpty()) {
            const QPointF point = toolTipPoint(tip->pos());
            setToolTip(fileToolTip());
            if (QGraphicsView *view = viewOfItem(this)) {
                const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(mapToScene(point)));
                ToolTipWidget::showText(toolTip(), global);
            }
        }
        e->accept();
        return true;
    }
    return WidgetBase::event(e);
}

void TabItem::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == saveTimer.timerId()) {
        saveTimer.stop();
        updateThrobVisibility();
        return;
    }
    if (e->timerId() != dirTimer.timerId()) {
        WidgetBase::timerEvent(e);
        return;
    }
    dirTimer.stop();
    const bool pointerHere = isUnderMouse() || (dirItem && dirItem->isUnderMouse());
    if (pointerHere && provider->hasDir()) {
        if (!dirItem) {
            dirItem = new DirItem(this);
            dirItem->installSceneEventFilter(this);
            updateDirItem();
        }
        if (!dirItem->fade->isFadingIn())
            dirItem->fade->fadeIn(0, false);
        return;
    }
    if (dirItem && !animationAtEnd(dirItem->fade))
        dirItem->fade->fadeOut(0, true);
}

void TabItem::showMenu(const QPointF &point)
{
    PopupMenu::execActionsAt(point, this, menuActions, palette(), Qt::AlignTop, nullptr);
}

void TabItem::showContextMenu(const QPointF &point)
{
    unsetViewCursor();
    menuSprite->hide();
    update();
    for (QAction *action : qAsConst(contextActions))
        action->setEnabled(!filename.isEmpty());
    PopupMenu::execActionsAt(point, this, contextActions, palette(), Qt::AlignTop, nullptr);
}

void TabItem::setMenuPressed(bool pressed)
{
    if (bool(menuSprite->flags & Sprite::Pressed) == pressed)
        return;
    if (pressed)
        menuSprite->flags |= Sprite::Pressed;
    else
        menuSprite->flags &= ~Sprite::Pressed;
    menuSprite->invalidate();
}

void TabItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    WidgetBase::mouseMoveEvent(event);
    if (event->pos().y() - pressPos.y() <= dragOpensMenu)
        return;
    setMenuPressed(true);
    showMenu(QPointF(event->pos().x(), geometry().top() + geometry().height() + 2));
}

void TabItem::onPress(QGraphicsSceneMouseEvent *event)
{
    pressPos = event->pos();
}

void TabItem::onRelease(QGraphicsSceneMouseEvent *)
{
    unsetViewCursor();
    if (filename.isEmpty() && isUnderMouse() && openAction)
        openAction->activate(QAction::Trigger);
    setMenuPressed(false);
}

void TabItem::onHoverEnter(QGraphicsSceneHoverEvent *event)
{
    WidgetBase::onHoverEnter(event);
    menuSprite->show();
    if (menuSprite->contains(menuSprite->mapFromParent(event->pos()))) {
        // On the arrow of a tab at its least width the pointer is also on the name.
        if (std::abs(int(size().width()) - int(effectiveSizeHint(Qt::MinimumSize).width())) <= 5)
            dirTimer.start(restDelay, this);
    } else {
        dirTimer.start(restDelay, this);
    }
    updateThrobVisibility();
    if (!isEnabled() || !filename.isEmpty())
        return;
    QGraphicsView *view = viewOfItem(this);
    if (!view)
        return;
    const QSizeF t = sizeOf(fileText);
    if (QRectF(textPos(), t).contains(event->pos())) {
        if (view->cursor().shape() != Qt::PointingHandCursor)
            view->setCursor(Qt::PointingHandCursor);
    } else {
        view->unsetCursor();
    }
}

void TabItem::onHoverInside(QGraphicsSceneHoverEvent *event)
{
    WidgetBase::onHoverInside(event);
    onHoverEnter(event);
}

void TabItem::onHoverLeave(QGraphicsSceneHoverEvent *)
{
    resetHover();
    dirTimer.start(leaveDelay, this);
}

void TabItem::resetHover()
{
    menuSprite->hide();
    updateThrobVisibility();
    throbDismissed = false;
    flags &= ~(Hovered | Pressed);
    unsetViewCursor();
    update();
}

void TabItem::unsetViewCursor()
{
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}

void TabItem::openFolderDialog()
{
    QString title;
    if (provider->isDirReadable())
        title = tr("Open folder");
    else if (provider->hasDir())
        title = tr("Open ") + provider->currentDirName();
    else
        title = tr("Select a folder");
    const QPointer<TabItem> guard(this);
    const QString path = folderDialog ? folderDialog(this, provider->currentDirNative(), title) : QString();
    // The window may have closed while the dialog ran.
    if (!guard || path.isEmpty())
        return;
    provider->loadPath(path);
}

bool TabItem::sceneEventFilter(QGraphicsItem *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (watched == menuSprite) {
        if (type == QEvent::GraphicsSceneMousePress) {
            const auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(e);
            pressPos = mapFromItem(menuSprite, mouse->pos());
            setMenuPressed(true);
            const QPointer<TabItem> guard(this);
            showMenu(QPointF(int(menuSprite->x() + menuSprite->iconSize().width() / 2),
                             geometry().top() + geometry().height() + 2));
            // The window may have closed while the menu ran.
            if (guard)
                setMenuPressed(false);
            return true;
        }
        if (type == QEvent::GraphicsSceneHoverEnter)
            unsetViewCursor();
        return false;
    }
    if (dirItem && watched == dirItem) {
        if (type == QEvent::GraphicsSceneContextMenu) {
            unsetViewCursor();
            auto *menuEvent = static_cast<QGraphicsSceneContextMenuEvent *>(e);
            menuEvent->accept();
            showContextMenu(
                mapFromItem(dirItem, QPointF(menuEvent->pos().x(), dirItem->boundingRect().height() + 2)));
            return true;
        }
        if (type == QEvent::GraphicsSceneHoverEnter) {
            resetHover();
            if (!dirItem->fade->isFadingIn())
                dirItem->fade->fadeIn(0, false);
            return false;
        }
        if (type == QEvent::GraphicsSceneMouseRelease) {
            unsetViewCursor();
            const auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(e);
            if (dirItem->isUnderMouse() && mouse->button() == Qt::LeftButton)
                openFolderDialog();
            return true;
        }
        return false;
    }
    if (saveSprite && watched == saveSprite) {
        if (type == QEvent::GraphicsSceneHoverEnter) {
            ensureSaveThrob();
            placeSaveThrob();
            syncSaveCount();
            updateThrobVisibility();
        }
        return false;
    }
    if (saveThrob && watched == saveThrob) {
        if (type == QEvent::GraphicsSceneMousePress) {
            saveThrob->hide();
            throbDismissed = true;
        } else if (type == ToolTipEvent::eventType()) {
            QString tip = QStringLiteral("<b>Saving...</b>");
            const QStringList paths = savingQueue ? savingQueue->paths() : QStringList();
            for (const QString &path : paths)
                tip += QStringLiteral("<br>") + QFileInfo(path).fileName().toHtmlEscaped();
            saveThrob->setToolTip(tip);
        }
        return false;
    }
    return false;
}

// The save button and the saving badge.

void TabItem::onSaveActionAdded()
{
    setSaveVisible(saveAction->isVisible());
    if (savingQueue)
        return;
    const QVariant data = saveAction->data();
    if (data.userType() != QMetaType::QObjectStar && !data.canConvert<QObject *>())
        return;
    savingQueue = qobject_cast<SavingQueue *>(data.value<QObject *>());
    if (!savingQueue)
        return;
    syncSaveCount();
    connect(savingQueue, &SavingQueue::taskStarted, this, &TabItem::onSaveStarted);
    connect(savingQueue, &SavingQueue::taskFinished, this, &TabItem::onSaveFinished);
    saveAction->installEventFilter(this);
}

void TabItem::onSaveActionChanged()
{
    setSaveVisible(saveAction->isVisible());
    if (!saveSprite)
        return;
    saveSprite->setToolTip(saveAction->toolTip());
    saveSprite->setEnabled(saveAction->isEnabled());
    saveSprite->invalidate();
}

bool TabItem::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::DynamicPropertyChange && saveSprite) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName();
        const bool on = watched->property(name.constData()).toBool();
        saveSprite->icon = IconFactory::icon(on ? IconKind::SaveSmallOk : IconKind::SaveSmall,
                                             palette().color(QPalette::Window));
        saveSprite->invalidate();
        saveSprite->setToolTip(on ? overrideToolTip() : saveAction->toolTip());
    }
    return false;
}

void TabItem::setSaveVisible(bool v)
{
    if (v && !saveSprite) {
        saveSprite = new SaveSprite(this);
        saveSprite->target = saveAction;
        saveSprite->method = &QAction::trigger;
        saveSprite->setCacheMode(ItemCoordinateCache);
        // A tab in no widget glows in its own colour.
        const QGraphicsWidget *holder = parentWidget();
        saveSprite->glow = (holder ? holder->palette() : palette()).brush(QPalette::Button);
        saveSprite->icon = IconFactory::icon(IconKind::SaveSmall, palette().color(QPalette::Window));
        saveSprite->invalidate();
        const int ph = int(effectiveSizeHint(Qt::PreferredSize).height());
        saveSprite->setSize(QSize(ph, ph));
        saveSprite->setToolTip(saveAction->toolTip());
        saveSprite->setEnabled(saveAction->isEnabled());
        saveSprite->invalidate();
        saveSprite->setFlag(ItemIgnoresParentOpacity);
        setGeometry(geometry());
    }
    if (saveSprite)
        saveSprite->setVisible(v);
    update();
    updateThrobVisibility();
}

SaveThrob *TabItem::ensureSaveThrob()
{
    if (!saveThrob) {
        saveThrob = new SaveThrob(this, palette());
        if (scene())
            saveThrob->installSceneEventFilter(this);
        saveThrob->setZValue(1);
        saveThrob->setFlag(ItemIgnoresParentOpacity);
        saveThrob->hide();
    }
    return saveThrob;
}

void TabItem::updateThrobVisibility()
{
    if (saveThrob)
        saveThrob->setVisible(saveThrob->count != 0 && saveSprite && saveSprite->isVisible() &&
                              !throbDismissed);
}

void TabItem::placeSaveThrob()
{
    if (!saveSprite || !saveThrob)
        return;
    const QSize s = saveSprite->iconSize();
    saveThrob->setPos(saveSprite->x() + s.width() / 2 - saveThrob->boundingRect().width() * 0.5,
                      saveSprite->y() + s.height());
}

void TabItem::syncSaveCount()
{
    if (!savingQueue || !saveThrob)
        return;
    const int n = savingQueue->paths().size();
    if (n != saveThrob->count) {
        saveThrob->count = n;
        saveThrob->update();
    }
}

void TabItem::onSaveStarted()
{
    ensureSaveThrob();
    syncSaveCount();
    if (!saveTimer.isActive())
        saveTimer.start(saveDelay, this);
    // A save started from the button does not pop the badge up under the pointer.
    if (saveSprite && (saveSprite->flags & Sprite::Hovered))
        throbDismissed = true;
}

void TabItem::onSaveFinished()
{
    ensureSaveThrob();
    syncSaveCount();
    if (saveThrob->count == 0)
        saveThrob->hide();
}
