#pragma once
// Edge panels in a scene the way the main window sets them up: a content block of a chosen
// preferred size in each plane, handle tooltips, the HUD palette, and a relayout that places
// the panels against the scene edges by the window's rules. Header only: for tests and pages
// that link lumo_items.
#include "items/EdgePanel.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPainter>

#include <cmath>

namespace PanelStage {

const QColor window(240, 170, 60); // the palette's Window colour

inline QPalette palette()
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    return p;
}

// A block of one colour (transparent by default) with a fixed preferred size.
class Block : public QGraphicsWidget
{
public:
    explicit Block(const QSizeF &preferred, const QColor &color = Qt::transparent)
        : color(color)
    {
        setPreferredSize(preferred);
        setMinimumSize(preferred);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        if (color.alpha())
            painter->fillRect(rect(), color);
    }
    QColor color;
};

// A linear layout without margins holding the item.
inline void fill(QGraphicsWidget *plane, QGraphicsLayoutItem *item)
{
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(item);
    plane->setLayout(layout);
}

// The window's panel layout: the top panel across the width, the side panels at the same
// height, low in the scene.
inline void layOut(const QRectF &r, EdgePanel *top, EdgePanel *left, EdgePanel *right)
{
    if (top) {
        const QSizeF p = top->effectiveSizeHint(Qt::PreferredSize);
        top->setGeometry(QRectF(
            0, 0, top->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ? r.width() : p.width(),
            p.height()));
    }
    qreal sideTop = 0;
    if (left) {
        const QSizeF p = left->effectiveSizeHint(Qt::PreferredSize);
        sideTop = std::trunc(std::min(r.height() - p.height(), 0.6 * r.height()));
        left->setGeometry(QRectF(QPointF(0, sideTop), p));
    }
    if (right) {
        const QSizeF p = right->effectiveSizeHint(Qt::PreferredSize);
        if (!left)
            sideTop = std::trunc(std::min(r.height() - p.height(), 0.6 * r.height()));
        right->setGeometry(QRectF(QPointF(std::trunc(r.width() - p.width()), sideTop), p));
    }
}

// The three panels of a 1280 x 800 scene, each holding a content block (the top one also a
// peek block), not yet polished: the owner adds them to the scene.
struct Panels
{
    QRectF area{0, 0, 1280, 800};
    EdgePanel *top = new EdgePanel(Qt::AlignTop);
    EdgePanel *left = new EdgePanel(Qt::AlignLeft);
    EdgePanel *right = new EdgePanel(Qt::AlignRight);

    explicit Panels(const QSizeF &sideContent = QSizeF(300, 200), qreal topContentHeight = 120,
                    qreal peekHeight = 40, const QColor &content = Qt::transparent)
    {
        top->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        fill(top->contentPlane, new Block(QSizeF(100, topContentHeight), content));
        fill(top->peekPlane, new Block(QSizeF(100, peekHeight)));
        fill(left->contentPlane, new Block(sideContent, content));
        fill(right->contentPlane, new Block(sideContent, content));
        for (EdgePanel *panel : {top, left, right}) {
            panel->setPalette(palette());
            panel->setEdgeToolTips(QStringLiteral("Close"), QStringLiteral("Open"));
            panel->relayoutHandler = [this] { layOut(area, top, left, right); };
        }
    }
    void addTo(QGraphicsScene *scene)
    {
        for (EdgePanel *panel : {top, left, right})
            scene->addItem(panel);
        layOut(area, top, left, right);
    }
};

} // namespace PanelStage
