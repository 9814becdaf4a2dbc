// The crop overlay alone, its callbacks bound to recorders: handle and move drags through the
// view, typed boxes and the bar's buttons, the lossless and canvas controls, its operations and
// look (corner marks, fade, centre lines, the flash), and the presets menu's Auto-crop row.
#include "app/Settings.h"
#include "crop/AutocropMenuItemAction.h"
#include "crop/OverlayItem.h"
#include "items/PopupMenu.h"
#include "items/ToolTipWidget.h"

#include <QCheckBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QtTest>

namespace {

const QRect sceneCrop(QPoint(100, 80), QPoint(499, 379)); // 400 x 300 on screen
const QRect editCrop(QPoint(20, 10), QPoint(219, 159));

QString pointText(const QPoint &p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// An overlay in a shown view with all 31 callback members recording their calls.
struct Stage
{
    Stage()
    {
        scene.setSceneRect(0, 0, 800, 600);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(800, 600);
        QPalette palette;
        palette.setColor(QPalette::WindowText, Qt::white);
        overlay = new OverlayItem(palette, palette);
        scene.addItem(overlay);
        bind();
        overlay->setCropSceneRect(sceneCrop);
        overlay->setCropRect(editCrop);
        view.show();
        calls.clear();
    }

    void bind()
    {
        OverlayItem *o = overlay;
        OverlayControls *c = o->controls();
        o->cropRectChanged = [this](const QRect &r) { note("cropRectChanged " + rectText(r)); };
        o->cropBeginModifyScene = [this](const QPoint &p, double ratio) {
            note(QStringLiteral("cropBeginModifyScene %1 %2")
                     .arg(pointText(p), QString::number(ratio, 'g', 6)));
        };
        o->cropBeginPosModifyScene = [this](const QPoint &p, bool vertical) {
            note(QStringLiteral("cropBeginPosModifyScene %1 %2").arg(pointText(p)).arg(vertical));
        };
        o->cropPosModifiedScene = [this](const QPoint &p) { note("cropPosModifiedScene " + pointText(p)); };
        o->cropModifiedScene = [this](const QPoint &p, Qt::Alignment anchor, bool ctrl, bool ratio,
                                      bool alt) {
            note(QStringLiteral("cropModifiedScene %1 %2 %3%4%5")
                     .arg(pointText(p))
                     .arg(int(anchor))
                     .arg(int(ctrl))
                     .arg(int(ratio))
                     .arg(int(alt)));
        };
        o->cropEndModifyScene = [this] { note("cropEndModifyScene"); };
        o->revertCrop = [this] { note("revertCrop"); };
        o->activatedChanged = [this](bool on) { note(QStringLiteral("activatedChanged %1").arg(on)); };
        o->needsCanvasColor = [this] { return canvasNeeded; };
        o->isCropModified = [] { return true; };
        o->cropAlignment = [] { return Qt::Alignment(Qt::AlignCenter); };
        o->alignCrop = [this](Qt::Alignment a) { note(QStringLiteral("alignCrop %1").arg(int(a))); };
        o->showItemChrome = Fn<void()>::bind<&Stage::chromeShown>(this);
        o->fadeItemChromeLater = Fn<void()>::bind<&Stage::chromeFading>(this);
        c->imageSize = [] { return QSize(640, 480); };
        c->cropLimit = [] { return QRect(0, 0, 640, 480); };
        c->autocropModeChosen = [this](Autocrop m) {
            note(QStringLiteral("autocropModeChosen %1").arg(int(m)));
        };
        c->autocropToggled = [this](bool on) { note(QStringLiteral("autocropToggled %1").arg(on)); };
        c->isAutocropOn = [this] { return autocropOn; };
        c->autocropMode = [this] { return mode; };
        c->isRatioEditable = [] { return true; };
        c->portraitChosen = [this](bool on) { note(QStringLiteral("portraitChosen %1").arg(on)); };
        c->isModifiedFromAccepted = [] { return true; };
        c->isModifiedFromOriginal = [] { return true; };
        c->isAcceptedModified = [] { return true; };
        c->restoreRequested = [this] { note("restoreRequested"); };
        c->resetRequested = [this] { note("resetRequested"); };
        c->acceptRequested = [this] { note("acceptRequested"); };
        c->discardRequested = [this] { note("discardRequested"); };
        c->isLosslessPossible = Fn<bool()>::bind<&Stage::losslessPossible>(this);
        c->isLosslessActive = Fn<bool()>::bind<&Stage::losslessActive>(this);
        c->losslessToggled = [this](bool on) { note(QStringLiteral("losslessToggled %1").arg(on)); };
        o->setBackgroundColorChanged(
            [this](const QColor &col) { note("canvas " + col.name(QColor::HexArgb)); });
        o->runMenu = [this](PopupMenu *menu, const QPointF &) { menus << menu; };
    }

    void note(const QString &call) { calls << call; }
    void chromeShown() { note("showItemChrome"); }
    void chromeFading() { note("fadeItemChromeLater"); }
    bool losslessPossible() { return lossless; }
    bool losslessActive() { return losslessOn; }

    void mouse(QEvent::Type type, QPoint scenePos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint at = view.mapFromScene(scenePos);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, mods);
        QCoreApplication::sendEvent(view.viewport(), &e);
    }
    void press(QPoint p) { mouse(QEvent::MouseButtonPress, p); }
    void move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { mouse(QEvent::MouseMove, p, mods); }
    void release(QPoint p) { mouse(QEvent::MouseButtonRelease, p); }
    void hover(QPoint scenePos)
    {
        const QPoint at = view.mapFromScene(scenePos);
        QMouseEvent e(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
    }

    QGraphicsProxyWidget *barProxy() const
    {
        for (QGraphicsItem *child : overlay->childItems()) {
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(child))
                return proxy;
        }
        return nullptr;
    }
    QGraphicsItem *guides() const
    {
        for (QGraphicsItem *child : overlay->childItems()) {
            if (child->boundingRect() == QRectF(0, 0, sceneCrop.width(), sceneCrop.height()))
                return child;
        }
        return nullptr;
    }
    QImage render()
    {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
        return image;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    OverlayItem *overlay;
    QStringList calls;
    QList<PopupMenu *> menus;
    bool canvasNeeded = false;
    bool lossless = false;
    bool losslessOn = false;
    bool autocropOn = true;
    Autocrop mode = Autocrop::PreserveRatio;
};

} // namespace

class TestOverlayItem : public QObject
{
    Q_OBJECT

private slots:
    void handleDrag_data();
    void handleDrag();
    void dragThreshold();
    void ratioLockAndModifiers_data();
    void ratioLockAndModifiers();
    void moveDrag_data();
    void moveDrag();
    void typedBoxes();
    void typedText_data();
    void typedText();
    void barStaysInTheWindow_data();
    void barStaysInTheWindow();
    void buttons_data();
    void buttons();
    void losslessOption();
    void canvasColour();
    void setCropRect();
    void moveCropTo();
    void isOutside_data();
    void isOutside();
    void activation();
    void autocropActive();
    void fade();
    void centreLinesRepaintOnChange();
    void flash();
    void controlsSceneRect();
    void interacting();
    void presetsMenu();
    void aBarMenuHidesTheTipAndEndsTheHover();
    void pickingAnotherMode();
    void pickingTheSameMode();
};

void TestOverlayItem::handleDrag_data()
{
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<int>("anchor");
    const int l = sceneCrop.left();
    const int t = sceneCrop.top();
    const int r = l + sceneCrop.width();
    const int b = t + sceneCrop.height();
    const int cx = l + sceneCrop.width() / 2;
    const int cy = t + sceneCrop.height() / 2;
    QTest::newRow("the top-left corner keeps the bottom-right")
        << QPoint(l, t) << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("the top edge keeps the bottom") << QPoint(cx, t) << int(Qt::AlignBottom);
    QTest::newRow("the top-right corner keeps the bottom-left")
        << QPoint(r, t) << int(Qt::AlignLeft | Qt::AlignBottom);
    QTest::newRow("the right edge keeps the left") << QPoint(r, cy) << int(Qt::AlignLeft);
    QTest::newRow("the bottom-right corner keeps the top-left")
        << QPoint(r, b) << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("the bottom edge keeps the top") << QPoint(cx, b) << int(Qt::AlignTop);
    QTest::newRow("the bottom-left corner keeps the top-right")
        << QPoint(l, b) << int(Qt::AlignRight | Qt::AlignTop);
    QTest::newRow("the left edge keeps the right") << QPoint(l, cy) << int(Qt::AlignRight);
}

void TestOverlayItem::handleDrag()
{
    QFETCH(QPoint, handle);
    QFETCH(int, anchor);
    Stage s;
    s.overlay->activate(true);
    s.calls.clear();
    s.press(handle);
    s.move(handle + QPoint(2, 2));
    s.move(handle + QPoint(7, -5));
    s.release(handle + QPoint(7, -5));
    const QString a = QString::number(anchor);
    QCOMPARE(s.calls,
             QStringList({"showItemChrome", "cropBeginModifyScene " + pointText(handle) + " 0",
                          "cropModifiedScene " + pointText(handle + QPoint(2, 2)) + " " + a + " 000",
                          "cropModifiedScene " + pointText(handle + QPoint(7, -5)) + " " + a + " 000",
                          "cropEndModifyScene", "fadeItemChromeLater"}));
}

void TestOverlayItem::dragThreshold()
{
    Stage s;
    s.overlay->activate(true);
    s.calls.clear();
    const QPoint corner = sceneCrop.topLeft();
    QSignalSpy started(s.overlay, &OverlayItem::liveInteractionStarted);
    QSignalSpy finished(s.overlay, &OverlayItem::liveInteractionFinished);
    s.press(corner);
    s.move(corner + QPoint(3, 0));
    s.move(corner + QPoint(1, 2));
    QCOMPARE(s.calls, QStringList());
    s.move(corner + QPoint(2, 2));
    QCOMPARE(s.calls.value(1), "cropBeginModifyScene " + pointText(corner) + " 0");
    QCOMPARE(started.count(), 1);
    s.release(corner + QPoint(2, 2));
    QCOMPARE(finished.count(), 1);
    s.calls.clear();
    s.release(corner);
    QCOMPARE(s.calls, QStringList()); // a release without a drag ends nothing
}

void TestOverlayItem::ratioLockAndModifiers_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("unlocked without keys") << false << int(Qt::NoModifier) << "000"
                                           << "0";
    QTest::newRow("unlocked with Shift keeps the ratio") << false << int(Qt::ShiftModifier) << "010"
                                                         << "0";
    QTest::newRow("locked keeps the ratio") << true << int(Qt::NoModifier) << "010"
                                            << "1.33333";
    QTest::newRow("locked with Shift frees it") << true << int(Qt::ShiftModifier) << "000"
                                                << "1.33333";
    QTest::newRow("Ctrl drags uniformly") << false << int(Qt::ControlModifier) << "100"
                                          << "0";
    QTest::newRow("Alt drags symmetrically") << false << int(Qt::AltModifier) << "001"
                                             << "0";
}

void TestOverlayItem::ratioLockAndModifiers()
{
    QFETCH(bool, locked);
    QFETCH(int, modifiers);
    QFETCH(QString, flags);
    QFETCH(QString, ratio);
    Stage s;
    s.overlay->activate(true);
    s.overlay->controls()->lockButton->setChecked(locked);
    s.calls.clear();
    const QPoint corner = sceneCrop.topLeft();
    s.press(corner);
    s.move(corner + QPoint(5, 5), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(s.calls.value(1), "cropBeginModifyScene " + pointText(corner) + " " + ratio);
    QCOMPARE(s.calls.value(2), "cropModifiedScene " + pointText(corner + QPoint(5, 5)) + " " +
                                   QString::number(int(Qt::AlignRight | Qt::AlignBottom)) + " " + flags);
    s.release(corner + QPoint(5, 5));
}

void TestOverlayItem::moveDrag_data()
{
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("a mainly horizontal move") << QPoint(6, 2) << false;
    QTest::newRow("a mainly vertical move") << QPoint(1, -6) << true;
}

void TestOverlayItem::moveDrag()
{
    QFETCH(QPoint, step);
    QFETCH(bool, vertical);
    Stage s;
    s.overlay->activate(true);
    s.calls.clear();
    const QPoint centre(sceneCrop.left() + sceneCrop.width() / 2, sceneCrop.top() + sceneCrop.height() / 2);
    s.press(centre);
    s.move(centre + step);
    s.move(centre + step * 3);
    s.release(centre + step * 3);
    QCOMPARE(
        s.calls,
        QStringList({"showItemChrome",
                     QStringLiteral("cropBeginPosModifyScene %1 %2").arg(pointText(centre)).arg(vertical),
                     "cropPosModifiedScene " + pointText(centre + step),
                     "cropPosModifiedScene " + pointText(centre + step * 3), "cropEndModifyScene",
                     "fadeItemChromeLater"}));
}

void TestOverlayItem::typedBoxes()
{
    Stage s;
    OverlayControls *bar = s.overlay->controls();
    QCOMPARE(bar->widthBox->value(), 200);
    QCOMPARE(bar->xBox->value(), 20);
    bar->widthBox->setValue(250);
    QVERIFY(s.overlay->isInteracting());
    emit bar->widthBox->editingFinished();
    bar->yBox->setValue(30);
    emit bar->yBox->editingFinished();
    QCOMPARE(s.calls,
             QStringList({"showItemChrome", "cropRectChanged 20,10 250x150", "fadeItemChromeLater",
                          "showItemChrome", "cropRectChanged 20,30 250x150", "fadeItemChromeLater"}));
    QCOMPARE(s.overlay->cropRect(), QRect(20, 30, 250, 150));
}

void TestOverlayItem::typedText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("shown");

    const QRect unchanged(20, 10, 200, 150);
    QTest::newRow("a plain width is taken") << "width"
                                            << "250" << QRect(20, 10, 250, 150) << "250";
    QTest::newRow("a sum is refused, not read as its digits") << "width"
                                                              << "200+100" << unchanged << "200+100";
    QTest::newRow("a word is refused") << "height"
                                       << "tall" << unchanged << "tall";
    QTest::newRow("a width beyond the picture comes to the picture's width")
        << "width"
        << "200100" << QRect(0, 10, 640, 150) << "640";
    QTest::newRow("a height beyond the range comes to the picture's height")
        << "height"
        << "99999999999" << QRect(20, 0, 200, 480) << "480";
    QTest::newRow("a left edge past the picture keeps the crop in it")
        << "left"
        << "1000000" << QRect(440, 10, 200, 150) << "440";
    QTest::newRow("a negative top comes down to the picture's top") << "top"
                                                                    << "-50" << QRect(20, 0, 200, 150) << "0";
}

// Text typed into a box and Return, as the keyboard gives them.
void TestOverlayItem::typedText()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QRect, crop);
    QFETCH(QString, shown);
    Stage s;
    s.overlay->activate(true);
    OverlayControls *bar = s.overlay->controls();
    const QHash<QString, QSpinBox *> boxes = {
        {"width", bar->widthBox}, {"height", bar->heightBox}, {"left", bar->xBox}, {"top", bar->yBox}};
    QSpinBox *typed = boxes.value(box);
    QLineEdit *edit = typed->findChild<QLineEdit *>();
    edit->selectAll();
    QTest::keyClicks(typed, text);
    // Nothing typed is dropped.
    QCOMPARE(edit->text(), text);
    QTest::keyClick(typed, Qt::Key_Return);
    QCOMPARE(s.overlay->cropRect(), crop);
    QCOMPARE(edit->text(), shown);
}

void TestOverlayItem::barStaysInTheWindow_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::newRow("a crop at the window's top-left") << QRect(0, 0, 60, 40);
    QTest::newRow("a crop at the window's right edge") << QRect(740, 100, 60, 40);
    QTest::newRow("a crop down to the window's foot") << QRect(300, 200, 200, 400);
}

void TestOverlayItem::barStaysInTheWindow()
{
    QFETCH(QRect, crop);
    Stage s;
    s.overlay->activate(true);
    s.overlay->setCropSceneRect(crop);
    const QRectF bar = s.overlay->controlsSceneRect();
    QVERIFY2(QRectF(0, 0, 800, 600).contains(bar), qPrintable(QStringLiteral("the bar at %1,%2 %3x%4")
                                                                  .arg(bar.x())
                                                                  .arg(bar.y())
                                                                  .arg(bar.width())
                                                                  .arg(bar.height())));
}

void TestOverlayItem::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("call");
    QTest::newRow("accept") << "acceptButton"
                            << "acceptRequested";
    QTest::newRow("discard") << "discardButton"
                             << "discardRequested";
    QTest::newRow("reset") << "resetButton"
                           << "resetRequested";
    QTest::newRow("restore") << "restoreButton"
                             << "restoreRequested";
    QTest::newRow("the portrait switch") << "portraitButton"
                                         << "portraitChosen 1";
}

void TestOverlayItem::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, call);
    Stage s;
    s.overlay->activate(true);
    OverlayControls *bar = s.overlay->controls();
    const QHash<QString, QToolButton *> buttons = {{"acceptButton", bar->acceptButton},
                                                   {"discardButton", bar->discardButton},
                                                   {"resetButton", bar->resetButton},
                                                   {"restoreButton", bar->restoreButton},
                                                   {"portraitButton", bar->portraitButton}};
    s.calls.clear();
    buttons.value(button)->click();
    QCOMPARE(s.calls, QStringList({call}));
}

void TestOverlayItem::losslessOption()
{
    Stage s;
    s.overlay->activate(true);
    QCheckBox *box = s.overlay->controls()->losslessBox;
    QVERIFY(!box->isVisibleTo(s.overlay->controls()));
    s.lossless = true;
    s.losslessOn = true;
    s.overlay->refreshControls();
    QVERIFY(box->isVisibleTo(s.overlay->controls()));
    QCOMPARE(box->text(), QStringLiteral("Use Lossless Jpeg"));
    QVERIFY(box->isChecked());
    s.calls.clear();
    box->click();
    QCOMPARE(s.calls, QStringList({"losslessToggled 0"}));
    s.lossless = false;
    s.overlay->refreshControls();
    QVERIFY(!box->isVisibleTo(s.overlay->controls()));
}

void TestOverlayItem::canvasColour()
{
    Stage s;
    s.overlay->activate(true);
    OverlayControls *bar = s.overlay->controls();
    QVERIFY(!bar->canvasButton->isVisibleTo(bar));
    s.canvasNeeded = true;
    s.overlay->refreshControls();
    QVERIFY(bar->canvasButton->isVisibleTo(bar));
    QColor asked;
    bar->askColour = [&asked](const QColor &initial, QWidget *) {
        asked = initial;
        return QColor(10, 20, 30, 40);
    };
    s.overlay->setBackgroundColor(QColor(255, 255, 255, 0));
    s.calls.clear();
    bar->canvasButton->click();
    QCOMPARE(asked, QColor(255, 255, 255, 0));
    QCOMPARE(s.calls, QStringList({"canvas #280a141e"}));
    QCOMPARE(s.overlay->backgroundColor(), QColor(10, 20, 30, 40));
    s.calls.clear();
    bar->canvasButton->click(); // the same colour again changes nothing
    QCOMPARE(s.calls, QStringList());
}

void TestOverlayItem::setCropRect()
{
    Stage s;
    s.overlay->setCropRect(editCrop);
    QCOMPARE(s.calls, QStringList());
    const QRect next(QPoint(40, 50), QPoint(339, 249));
    s.overlay->setCropRect(next);
    QCOMPARE(s.calls, QStringList({"cropRectChanged " + rectText(next)}));
    QCOMPARE(s.overlay->cropRect(), next);
    OverlayControls *bar = s.overlay->controls();
    QCOMPARE(
        QList<int>({bar->xBox->value(), bar->yBox->value(), bar->widthBox->value(), bar->heightBox->value()}),
        QList<int>({40, 50, 300, 200}));
}

void TestOverlayItem::moveCropTo()
{
    Stage s;
    s.overlay->moveCropTo(QPoint(5, 6));
    QCOMPARE(s.overlay->cropRect(), QRect(5, 6, 200, 150));
    QCOMPARE(s.calls, QStringList({"cropRectChanged 5,6 200x150"}));
}

void TestOverlayItem::isOutside_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("outside");
    QTest::newRow("inside the frame") << QPointF(200, 150) << false;
    QTest::newRow("15 pixels left of the frame") << QPointF(-15, 150) << false;
    QTest::newRow("16 pixels left of the frame") << QPointF(-16, 150) << true;
    QTest::newRow("16 pixels above the frame") << QPointF(200, -16) << true;
    QTest::newRow("15 pixels right of the frame") << QPointF(415, 150) << false;
    QTest::newRow("far below the frame on no child") << QPointF(5, 360) << true;
}

void TestOverlayItem::isOutside()
{
    QFETCH(QPointF, point);
    QFETCH(bool, outside);
    Stage s;
    s.overlay->activate(true);
    QCOMPARE(s.overlay->isOutside(point), outside);
}

void TestOverlayItem::activation()
{
    Stage s;
    s.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.view));
    QVERIFY(!s.overlay->activated);
    s.overlay->hide();
    s.overlay->activate(true);
    QVERIFY(s.overlay->isVisible());
    QVERIFY(s.overlay->activated);
    QCOMPARE(s.scene.focusItem(), s.overlay);
    s.overlay->deactivate();
    QVERIFY(!s.overlay->isVisible());
    QVERIFY(!s.overlay->activated);
    QVERIFY(s.scene.focusItem() != s.overlay);
    // Only setActivated reports.
    QCOMPARE(s.calls, QStringList());
    s.overlay->setActivated(true);
    QVERIFY(s.overlay->activated);
    s.overlay->setActivated(false);
    QVERIFY(!s.overlay->activated);
    QCOMPARE(s.calls, QStringList({"activatedChanged 1", "activatedChanged 0"}));
}

void TestOverlayItem::autocropActive()
{
    Stage s;
    s.overlay->activate(true);
    OverlayControls *bar = s.overlay->controls();
    // A corner mark lies just outside the frame, away from the corner handle.
    const QPoint mark(sceneCrop.left() - 2, sceneCrop.top() + 10);
    const QRgb black = qRgb(0, 0, 0);
    QVERIFY(s.render().pixel(mark) != black);
    bar->lockButton->setChecked(true);
    bar->widthBox->setValue(300);
    QVERIFY(bar->isEditing());
    s.overlay->setAutocropActive(true);
    QVERIFY(!bar->lockButton->isChecked());
    QCOMPARE(bar->ratio(), 0.0);
    QVERIFY(!bar->isEditing());
    QCOMPARE(bar->widthBox->value(), 200);
    QCOMPARE(s.render().pixel(mark), black);
    s.overlay->setAutocropActive(false);
    QVERIFY(s.render().pixel(mark) != black);
}

void TestOverlayItem::fade()
{
    Stage s;
    s.overlay->activate(true);
    s.overlay->setFade(0.25);
    QVERIFY(s.guides() && s.barProxy());
    QCOMPARE(s.guides()->opacity(), 0.25);
    QCOMPARE(s.barProxy()->opacity(), 0.25);
    QCOMPARE(s.overlay->opacity(), 1.0);
}

void TestOverlayItem::centreLinesRepaintOnChange()
{
    Stage s;
    s.overlay->activate(true);
    QTest::qWait(300); // the bar's refresh after the first rectangle
    QSignalSpy changed(&s.scene, &QGraphicsScene::changed);
    s.overlay->showHCenterLine(false);
    s.overlay->showVCenterLine(false);
    QTest::qWait(50);
    QCOMPARE(changed.count(), 0);
    s.overlay->showHCenterLine(true);
    QTRY_VERIFY(changed.count() > 0);
    const int middle = sceneCrop.top() + sceneCrop.height() / 2;
    const QImage image = s.render();
    int lit = 0;
    for (int x = sceneCrop.left() + 40; x < sceneCrop.left() + 60; ++x) {
        lit += image.pixel(x, middle) != qRgb(0, 0, 0);
        QCOMPARE(image.pixel(x, middle + 3), qRgb(0, 0, 0));
    }
    QVERIFY(lit >= 10); // a dashed line
}

void TestOverlayItem::flash()
{
    Stage s;
    const QColor before = s.overlay->color();
    auto *animation = s.overlay->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    s.overlay->flashColor();
    QCOMPARE(animation->duration(), 1000);
    animation->setCurrentTime(500);
    QCOMPARE(s.overlay->color(), QColor(0x22, 0xff, 0x00));
    QTRY_COMPARE_WITH_TIMEOUT(animation->state(), QAbstractAnimation::Stopped, 3000);
    QCOMPARE(s.overlay->color(), before);
}

void TestOverlayItem::controlsSceneRect()
{
    Stage s;
    s.overlay->activate(true);
    QWidget *bar = s.overlay->controls();
    const QRectF expected(s.barProxy()->scenePos(), QSizeF(bar->size()));
    QCOMPARE(s.overlay->controlsSceneRect(), expected);
    QVERIFY(expected.top() > sceneCrop.bottom());
}

void TestOverlayItem::interacting()
{
    Stage s;
    s.overlay->activate(true);
    QVERIFY(!s.overlay->isInteracting());
    const QPoint corner = sceneCrop.topLeft();
    s.press(corner);
    s.move(corner + QPoint(4, 4));
    QVERIFY(s.overlay->isInteracting());
    s.release(corner + QPoint(4, 4));
    QVERIFY(s.overlay->isInteracting()); // the pointer rests on the guides
    s.hover(QPoint(20, 20));
    QVERIFY(!s.overlay->isInteracting());
    s.hover(s.overlay->controlsSceneRect().center().toPoint());
    QVERIFY(s.overlay->isInteracting());
    s.hover(QPoint(20, 20));
    s.overlay->controls()->heightBox->setValue(20);
    QVERIFY(s.overlay->isInteracting());
}

void TestOverlayItem::presetsMenu()
{
    Stage s;
    s.overlay->activate(true);
    s.overlay->execMenu();
    QCOMPARE(s.menus.size(), 1);
    QScopedPointer<PopupMenu> menu(s.menus.first());
    auto *row = qobject_cast<AutocropMenuItemAction *>(menu->actions().value(0));
    QVERIFY(row);
    QVERIFY(row->isChecked());
    QCOMPARE(row->text(), QStringLiteral("preserve ratio"));
    QStringList texts;
    QStringList tips;
    for (QAction *a : row->modeActions()) {
        texts << a->text();
        tips << a->toolTip();
    }
    QCOMPARE(texts, QStringList({"max area", "preserve ratio", "preserve size", "bounding box"}));
    QCOMPARE(tips, QStringList({"Auto-Crop image to <b>max area</b> possible",
                                "Auto-Crop image, preserving <b>original proportions</b>",
                                "Scale image up to hide outside pixels and preserve <b>original size</b>",
                                "Auto-Extend to include the whole rotated image"}));
    QCOMPARE(row->activeSubAction(), row->modeActions().at(1));
    QVERIFY(row->modeActions().at(1)->isChecked());
    // The presets button opens the same menu.
    s.overlay->controls()->presetsButton->click();
    QCOMPARE(s.menus.size(), 2);
    delete s.menus.at(1);
}

void TestOverlayItem::aBarMenuHidesTheTipAndEndsTheHover()
{
    Stage s;
    s.overlay->activate(true);
    QToolButton *presets = s.overlay->controls()->presetsButton;
    const QPoint onButton = s.overlay->controlsSceneRect().topLeft().toPoint() + presets->geometry().center();
    s.hover(onButton - QPoint(2, 0));
    s.hover(onButton);
    QVERIFY(presets->underMouse());
    ToolTipWidget::showText(presets->toolTip());
    presets->click();
    QCOMPARE(s.menus.size(), 1);
    QScopedPointer<PopupMenu> menu(s.menus.first());
    QVERIFY(!ToolTipWidget::isShown());
    // No tip of the button comes while its menu is open.
    QVERIFY(presets->toolTip().isEmpty());
    // The menu took the pointer elsewhere, and closes.
    QCursor::setPos(s.view.viewport()->mapToGlobal(QPoint(790, 590)));
    menu->close();
    QCOMPARE(presets->toolTip(), QStringLiteral("Presets"));
    QVERIFY(!presets->underMouse());
    QVERIFY(!presets->isDown());
}

void TestOverlayItem::pickingAnotherMode()
{
    Stage s;
    SettingsClass().remove(QStringLiteral("CropPreset"));
    s.autocropOn = false;
    s.overlay->execMenu();
    QScopedPointer<PopupMenu> menu(s.menus.first());
    auto *row = qobject_cast<AutocropMenuItemAction *>(menu->actions().value(0));
    QVERIFY(row && !row->isChecked());
    QAction *size = row->modeActions().at(2);
    size->setChecked(true); // as the menu's click does
    s.calls.clear();
    QVERIFY(QMetaObject::invokeMethod(row, "onMenuItemSelected", Q_ARG(QAction *, size)));
    QCOMPARE(s.calls, QStringList({"autocropToggled 1", "autocropModeChosen 3"}));
    QCOMPARE(SettingsClass().value(QStringLiteral("CropPreset/autocrop")).toUInt(), 3u);
}

void TestOverlayItem::pickingTheSameMode()
{
    Stage s;
    SettingsClass().remove(QStringLiteral("CropPreset"));
    s.overlay->execMenu();
    QScopedPointer<PopupMenu> menu(s.menus.first());
    auto *row = qobject_cast<AutocropMenuItemAction *>(menu->actions().value(0));
    QVERIFY(row);
    s.calls.clear();
    QVERIFY(QMetaObject::invokeMethod(row, "onMenuItemSelected", Q_ARG(QAction *, row->modeActions().at(1))));
    QCOMPARE(s.calls, QStringList({"autocropToggled 1"}));
    QVERIFY(!SettingsClass().contains(QStringLiteral("CropPreset/autocrop")));
}

QTEST_MAIN(TestOverlayItem)
#include "tst_overlayitem.moc"
