#include "tests/hud-demo/BasePage.h"

#include "items/ClickArea.h"
#include "items/HBox.h"
#include "items/IconFactory.h"
#include "items/Sprite.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsWidget>
#include <QPainter>

namespace {

void label(QGraphicsScene *scene, const QPalette &palette, const QString &text, QPointF pos)
{
    auto *item = scene->addSimpleText(text);
    item->setBrush(palette.color(QPalette::WindowText));
    item->setPos(pos);
}

// A coloured block that a box lays out.
class Block : public QGraphicsWidget
{
public:
    Block(qreal preferredWidth, const QColor &color)
        : color(color)
    {
        setPreferredSize(preferredWidth, 40);
        setMinimumWidth(40);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(rect().adjusted(1, 1, -1, -1), 4, 4);
    }

private:
    QColor color;
};

// Three click areas side by side, painted by their flags: a plain one, a checkable one shown
// checked, a disabled one.
class ClickAreas : public QGraphicsItem
{
public:
    explicit ClickAreas(const QPalette &palette)
        : palette(palette)
    {
        setAcceptHoverEvents(true);
        for (int i = 0; i < 3; ++i) {
            areas[i].region = QRect(i * 110, 0, 90, 30);
            areas[i].changed = [this] { update(); };
        }
        areas[1].toggled = [](bool) {};
        areas[1].setChecked(true);
        areas[2].flags |= ClickArea<QRect>::Disabled;
    }
    QRectF boundingRect() const override { return QRectF(0, 0, 310, 30); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        for (const ClickArea<QRect> &a : areas) {
            QColor fill = palette.color(QPalette::Base);
            if (a.flags & ClickArea<QRect>::Checked)
                fill = palette.color(QPalette::Highlight);
            if (a.flags & ClickArea<QRect>::Hovered)
                fill = fill.lighter(130);
            if (a.flags & ClickArea<QRect>::Pressed)
                fill = fill.darker(130);
            painter->fillRect(a.region, fill);
            const QColor edge = palette.color(QPalette::Window);
            painter->setPen((a.flags & ClickArea<QRect>::Disabled) ? edge.darker(200) : edge);
            painter->drawRect(a.region.adjusted(0, 0, -1, -1));
        }
    }

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override
    {
        for (ClickArea<QRect> &a : areas)
            a.mouseMove(event->pos().toPoint());
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *) override
    {
        for (ClickArea<QRect> &a : areas)
            a.setHovered(false);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        for (ClickArea<QRect> &a : areas)
            a.mousePress(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        for (ClickArea<QRect> &a : areas)
            a.mouseRelease(event->pos().toPoint());
    }

private:
    QPalette palette;
    ClickArea<QRect> areas[3];
};

// A panel in the scene with the HUD palette whose layout holds the box. The box enters the
// scene through the layout, which sets its handle up in the panel's colours before its items
// are laid out.
void addBox(QGraphicsScene *scene, const QPalette &palette, const QRect &place, HBox *box,
            QGraphicsLayoutItem *first, QGraphicsLayoutItem *second)
{
    auto *panel = new QGraphicsWidget;
    panel->setPalette(palette);
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setGeometry(place);
    scene->addItem(panel);
    layout->addItem(box);
    box->setFirstItem(first);
    box->setSecondItem(second);
}

} // namespace

namespace BasePage {

void build(QGraphicsScene *scene, const QPalette &palette)
{
    const char *looks[] = {"normal", "hovered", "pressed", "disabled", "checked"};
    const quint8 flags[] = {0, Sprite::Hovered, Sprite::Hovered | Sprite::Pressed, 0, Sprite::Checked};
    for (int look = 0; look < 5; ++look) {
        auto *sprite = new Sprite(nullptr, look == 4);
        sprite->icon = IconFactory::icon(IconKind::Fit, palette.color(QPalette::Window));
        sprite->flags |= flags[look];
        sprite->setEnabled(look != 3);
        sprite->setPos(spriteLeft(look), spriteTop);
        scene->addItem(sprite);
        label(scene, palette, QLatin1String(looks[look]), QPointF(spriteLeft(look) - 8, spriteTop + 24));
    }

    label(scene, palette, QStringLiteral("click areas: plain, checked, disabled"), QPointF(40, 90));
    auto *areas = new ClickAreas(palette);
    areas->setPos(40, 112);
    scene->addItem(areas);

    label(scene, palette, QStringLiteral("fixed box 0.5"), QPointF(40, 150));
    addBox(scene, palette, QRect(200, 150, 245, 40), new HBox(0.5, false),
           new Block(120, QColor(80, 120, 170)), new Block(80, QColor(90, 150, 100)));

    label(scene, palette, QStringLiteral("resizable box: drag or double-click the handle"), QPointF(40, 198));
    addBox(scene, palette, resizableBox, new HBox(-1, true), new Block(200, QColor(80, 120, 170)),
           new Block(120, QColor(90, 150, 100)));
}

} // namespace BasePage
