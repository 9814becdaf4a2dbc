#include "tests/hud-demo/MenusPage.h"

#include "items/ButtonPair.h"
#include "items/HistoryButtons.h"
#include "items/IHistorySource.h"
#include "items/IconFactory.h"
#include "items/MenuButtonBase.h"
#include "items/ZoomButton.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>

namespace {

void label(QGraphicsScene *scene, const QPalette &palette, const QString &text, QPointF pos)
{
    auto *item = scene->addSimpleText(text);
    item->setBrush(palette.color(QPalette::WindowText));
    item->setPos(pos);
}

// A menu button that shows its grown frame from the start, as after the hover delay.
class GrownMenuButton : public MenuButtonBase
{
public:
    using MenuButtonBase::MenuButtonBase;
    void grow()
    {
        menuFlags |= Expanded;
        update();
    }
};

// Two folders of the page's own, the second one current.
class DemoHistory : public IHistorySource
{
public:
    QVector<Entry> history() const override
    {
        return {{"/pictures/summer", {"beach.jpg", "dunes.jpg"}}, {"/pictures/winter", {"snow.png"}}};
    }
    int historyDirIndex() const override { return 1; }
    int historyItemIndex() const override { return 0; }
};

QAction *action(QGraphicsScene *scene, const QString &text, const QIcon &icon = QIcon())
{
    auto *a = new QAction(icon, text, scene);
    a->setToolTip(text);
    return a;
}

void place(QGraphicsScene *scene, QGraphicsWidget *item, const QPalette &palette, const QRectF &rect)
{
    item->setPalette(palette);
    scene->addItem(item);
    item->setGeometry(rect);
}

void addMenuButton(QGraphicsScene *scene, const QPalette &palette, const QColor &tint, const QRect &rect,
                   bool grown)
{
    auto *b = new GrownMenuButton(Qt::AlignLeft, true);
    b->setAction(action(scene, QStringLiteral("Fit")));
    b->setIcon(IconFactory::icon(IconKind::Fit, tint));
    b->setSecondIcon(IconFactory::icon(IconKind::MenuDown, tint));
    b->menuActions = {action(scene, QStringLiteral("Fit to window")), action(scene, QStringLiteral("Fill")),
                      action(scene, QStringLiteral("Actual size"))};
    place(scene, b, palette, rect);
    if (grown)
        b->grow();
}

} // namespace

namespace MenusPage {

void build(QGraphicsScene *scene, const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Dark, dark);
    palette.setColor(QPalette::ButtonText, buttonText);
    const QColor tint = palette.color(QPalette::Window);

    label(scene, palette, QStringLiteral("button pairs: styles 0, 1, 2"), QPointF(40, 14));
    for (int style = 0; style < 3; ++style) {
        auto *pair = new ButtonPair(style);
        pair->setAction(action(scene, QString(), IconFactory::icon(IconKind::Back, tint)));
        pair->setSecondAction(action(scene, QString(), IconFactory::icon(IconKind::Next, tint)));
        pair->setPalette(palette);
        scene->addItem(pair);
        pair->setGeometry(QRectF(pairLeft(style), pairTop, pair->preferredWidth(), 24));
    }

    label(scene, palette, QStringLiteral("menu button: at rest, grown over its menu part"), QPointF(40, 94));
    addMenuButton(scene, palette, tint, menuButton, false);
    addMenuButton(scene, palette, tint, grownMenuButton, true);

    label(scene, palette, QStringLiteral("zoom button, back and forward"), QPointF(40, 174));
    auto *zoom = new ZoomButton(Qt::AlignLeft);
    zoom->setAction(action(scene, QStringLiteral("Zoom to 100%")));
    zoom->setSecondIcon(IconFactory::icon(IconKind::UpDown, tint));
    place(scene, zoom, palette, zoomButton);
    zoom->showZoomLevel(1.0);

    static DemoHistory history;
    auto *pair = new HistoryButtons(&history);
    pair->setAction(action(scene, QStringLiteral("Back"), IconFactory::icon(IconKind::Back, tint)));
    pair->setSecondAction(action(scene, QStringLiteral("Forward"), IconFactory::icon(IconKind::Next, tint)));
    pair->setPalette(palette);
    scene->addItem(pair);
    pair->setGeometry(QRectF(historyPair, QSizeF(pair->preferredWidth(), 24)));
}

} // namespace MenusPage
