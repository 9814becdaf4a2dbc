#include "tests/hud-demo/TabPage.h"

#include "app/SavingQueue.h"
#include "items/ButtonPair.h"
#include "items/HBox.h"
#include "items/IconFactory.h"
#include "items/LoaderItem.h"
#include "items/Sprite.h"
#include "items/TabItem.h"
#include "tests/support/FakeProvider.h"
#include "tests/support/GatedSave.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QThreadPool>
#include <QTimer>

namespace {

// What the page keeps alive while its scene lives: the held saves are let go before the
// queue and the gate go.
struct Held
{
    TestSupport::FakeProvider provider;
    TestSupport::Gate gate;
    SavingQueue queue;
    QAction back{"Back"};
    QAction next{"Next"};
    QAction open{"Open..."};
    QAction save{"Save"};
    QAction reveal{"Reveal"};
    ~Held()
    {
        gate.go.release(1000);
        QThreadPool::globalInstance()->waitForDone();
    }
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

namespace TabPage {

void build(QGraphicsScene *scene, const QPalette &hudPalette)
{
    // The panels' dark pills under light text.
    QPalette palette = hudPalette;
    palette.setColor(QPalette::Button, buttonColour);
    palette.setColor(QPalette::ButtonText, QColor(225, 225, 225));
    auto *held = new Held;
    QObject::connect(scene, &QObject::destroyed, [held] { delete held; });
    held->save.setData(QVariant::fromValue(static_cast<QObject *>(&held->queue)));

    auto *panel = new QGraphicsWidget;
    panel->setPalette(palette);
    auto *layout = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setGeometry(box);
    scene->addItem(panel);
    auto *hbox = new HBox(-1, false);
    layout->addItem(hbox);

    auto *buttons = new ButtonPair(0);
    const QColor tint = palette.color(QPalette::Window);
    buttons->setAction(&held->back);
    buttons->setIcon(IconFactory::icon(IconKind::Back, tint));
    buttons->setSecondAction(&held->next);
    buttons->setSecondIcon(IconFactory::icon(IconKind::Next, tint));

    auto *tab = new TabItem(&held->provider, nullptr);
    tab->setFilename(QLatin1String(fileName));
    tab->setOpenAction(&held->open);
    tab->addMenuAction(&held->reveal);
    hbox->setFirstItem(buttons);
    hbox->setSecondItem(tab);
    // In its panel now, the save button glows in the panel's colour.
    tab->setSaveAction(&held->save);
    // The tab keeps its whole name: the box's right part is the tab and the handle.
    hbox->tailWidth =
        int(tab->effectiveSizeHint(Qt::PreferredSize).width()) + hbox->handle.iconSize().width();
    hbox->updateGeometry();
    layout->invalidate();
    panel->setGeometry(QRectF(box).adjusted(0, 0, 1, 0));
    panel->setGeometry(box);
    // As while the pointer is over the tab.
    tab->menuArrow()->show();

    auto *loader = new LoaderItem(palette);
    loader->setZValue(1000);
    scene->addItem(loader);
    loader->setTargetRect(scene->sceneRect());
    loader->onDirnameChanged(QStringLiteral("Photos"));
    loader->onLoadStarted(QLatin1String(fileName));

    held->queue.add(new TestSupport::GatedSave(held->gate), QStringLiteral("/a/x.png"));
    held->queue.add(new TestSupport::GatedSave(held->gate), QStringLiteral("/b/y.jpg"));
    // The shot is taken before the event loop runs: past the throbber's and the badge's delays.
    wait(1700);
    QCoreApplication::processEvents();
}

} // namespace TabPage
