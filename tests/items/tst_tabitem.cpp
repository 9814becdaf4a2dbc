// The file tab: the "no image" link and its click, the downward drag, the file menu's tail,
// the folder item's texts, dialog, fade and timer rule, the right-click menu, the tooltip and
// its place, names with markup characters, and the save button with its saving badge over a
// real SavingQueue.
#include "app/SavingQueue.h"
#include "items/IconFactory.h"
#include "items/PopupMenu.h"
#include "items/Sprite.h"
#include "items/TabItem.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "tests/support/FakeProvider.h"
#include "tests/support/GatedSave.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuRows.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using TestSupport::FakeProvider;
using TestSupport::Gate;
using TestSupport::GatedSave;

namespace {

QPalette tabPalette()
{
    QPalette p;
    p.setColor(QPalette::Button, QColor(30, 40, 50));
    p.setColor(QPalette::ButtonText, QColor(220, 210, 200));
    p.setColor(QPalette::Window, QColor(240, 170, 60));
    p.setColor(QPalette::Base, QColor(40, 40, 44));
    return p;
}

// The next modal popup is closed once it is up; its actions are recorded.
void closeNextPopup(QObject *scope, QList<QAction *> *seen)
{
    QTimer::singleShot(150, scope, [seen] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        if (auto *menu = qobject_cast<QMenu *>(popup))
            *seen = menu->actions();
        popup->close();
    });
}

bool hasAnchor(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                return true;
        }
    }
    return false;
}

QString plain(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// A tab in a panel widget of a shown view, wired like the window's.
struct Stage : QObject
{
    FakeProvider provider;
    QGraphicsScene scene{0, 0, 600, 400};
    QGraphicsView view{&scene};
    QGraphicsWidget *panel = new QGraphicsWidget;
    TabItem *tab = nullptr;
    QAction open{"Open..."};
    QAction save{"Save"};
    QAction reveal{"Reveal"};
    QAction copyPath{"Copy Path"};
    TestSupport::TestRowAction *openWith =
        new TestSupport::TestRowAction(tabPalette(), false, this, "Open With");
    QStringList dialogs; // "start|title" of every folder dialog
    QString chosen;      // what the folder dialog answers

    explicit Stage(const QString &file = QString(), QObject *queue = nullptr)
    {
        open.setToolTip("Open an image");
        save.setToolTip("Save the image");
        if (queue)
            save.setData(QVariant::fromValue(queue));
        view.setSceneRect(scene.sceneRect());
        view.resize(640, 440);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        panel->setPalette(tabPalette());
        panel->setPos(0, 100);
        panel->resize(600, 100);
        scene.addItem(panel);
        tab = new TabItem(&provider, panel);
        tab->folderDialog = [this](QGraphicsItem *, const QString &start, const QString &title) {
            dialogs << start + '|' + title;
            return chosen;
        };
        tab->setFilename(file);
        tab->setDirname(provider.dirName);
        tab->setOpenFolderVisible(false);
        tab->setOpenAction(&open);
        tab->setSaveAction(&save);
        tab->addMenuAction(openWith);
        tab->addMenuAction(&reveal);
        tab->addContextAction(&copyPath);
        tab->setGeometry(QRectF(100, 0, 200, 24));
    }
    ~Stage() override { pointAt(QPointF(-500, -500)); }
    QPointF inScene(QGraphicsItem *item, QPointF pos) const { return item->mapToScene(pos); }
    // On the name, between the menu arrow and the save button of a short name's tab.
    QPointF onName() const { return tab->mapToScene(QPointF(35, 12)); }
    QPointF centre(QGraphicsItem *item) const { return item->mapToScene(item->boundingRect().center()); }
    // The pointer goes there: the cursor for isUnderMouse, a hover move for the scene.
    void pointAt(QPointF scenePos)
    {
        QCursor::setPos(view.viewport()->mapToGlobal(view.mapFromScene(scenePos)));
        SceneEvents::move(&scene, scenePos);
    }
    void click(QPointF scenePos)
    {
        pointAt(scenePos);
        SceneEvents::press(&scene, scenePos);
        SceneEvents::release(&scene, scenePos);
    }
    // Rests on the tab's middle until the folder item stands faded in.
    bool showFolderItem()
    {
        pointAt(centre(tab) + QPointF(0, 3));
        return QTest::qWaitFor([this] { return tab->folderItem() && tab->folderItem()->opacity() == 1.0; },
                               3000);
    }
    QString tabToolTip(QPointF tabPos = QPointF(20, 5))
    {
        ToolTipEvent tip(tabPos.toPoint(), QPoint());
        scene.sendEvent(tab, &tip);
        return tab->toolTip();
    }
    QString badgeToolTip()
    {
        ToolTipEvent tip(QPoint(5, 5), QPoint());
        scene.sendEvent(tab->savingThrobber(), &tip);
        return tab->savingThrobber()->toolTip();
    }
    bool badgeShown() const { return tab->savingThrobber() && tab->savingThrobber()->isVisible(); }
};

} // namespace

class TestTabItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOnTab_data();
    void clickOnTab();
    void dragDownOpensMenu_data();
    void dragDownOpensMenu();
    void arrowOpensMenu();
    void tabGoesWhileMenuRuns();
    void fileMenuTail_data();
    void fileMenuTail();
    void folderTexts_data();
    void folderTexts();
    void unreadableMinimumWidth();
    void folderDialog_data();
    void folderDialog();
    void contextMenu_data();
    void contextMenu();
    void toolTipText();
    void toolTipPoint_data();
    void toolTipPoint();
    void arrowTimerRule_data();
    void arrowTimerRule();
    void folderFade();
    void names_data();
    void names();
    void quickSave();
    void twoSaves();
    void clickDismissesBadge();
    void saveFromButtonKeepsBadgeHidden();
    void overrideLook();
    void badgeToolTip();
    void noQueueNoBadge_data();
    void noQueueNoBadge();
};

void TestTabItem::initTestCase()
{
    // Several saves run at once.
    QThreadPool::globalInstance()->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
}

void TestTabItem::clickOnTab_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("opens");
    QTest::newRow("with no image a click runs the open command") << QString() << 1;
    QTest::newRow("with an image a click does nothing") << QStringLiteral("a.png") << 0;
}

void TestTabItem::clickOnTab()
{
    QFETCH(QString, file);
    QFETCH(int, opens);
    Stage s(file);
    QCOMPARE(s.tab->shownText(), file.isEmpty() ? QStringLiteral("<i>no image</i>") : file);
    QSignalSpy triggered(&s.open, &QAction::triggered);
    s.click(s.onName());
    QCOMPARE(triggered.count(), opens);
}

void TestTabItem::dragDownOpensMenu_data()
{
    QTest::addColumn<int>("drag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("10 pixels down open nothing") << 10 << false;
    QTest::newRow("11 pixels down open the file menu") << 11 << true;
}

void TestTabItem::dragDownOpensMenu()
{
    QFETCH(int, drag);
    QFETCH(bool, opens);
    Stage s("a.png");
    QList<QAction *> seen;
    closeNextPopup(&s, &seen);
    const QPointF start = s.inScene(s.tab, QPointF(35, 5));
    s.pointAt(start);
    SceneEvents::press(&s.scene, start);
    SceneEvents::move(&s.scene, start + QPointF(0, drag), Qt::LeftButton);
    QCOMPARE(!seen.isEmpty(), opens);
    SceneEvents::release(&s.scene, start + QPointF(0, drag));
    QTest::qWait(200);
}

void TestTabItem::arrowOpensMenu()
{
    Stage s("a.png");
    s.pointAt(s.inScene(s.tab, QPointF(12, 12)));
    QVERIFY(s.tab->menuArrow()->isVisible());
    QList<QAction *> seen;
    closeNextPopup(&s, &seen);
    SceneEvents::press(&s.scene, s.inScene(s.tab, QPointF(12, 12)));
    QCOMPARE(seen, s.tab->fileMenuActions());
    QVERIFY(!(s.tab->menuArrow()->flags & Sprite::Pressed));
}

void TestTabItem::tabGoesWhileMenuRuns()
{
    // The window may close while the modal menu runs; the tab is not touched afterwards.
    Stage s("a.png");
    QPointer<TabItem> tab(s.tab);
    QTimer::singleShot(150, &s, [&s] {
        delete s.tab;
        s.tab = nullptr;
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPointF arrow = s.inScene(s.tab, QPointF(12, 12));
    s.pointAt(arrow);
    SceneEvents::press(&s.scene, arrow);
    QVERIFY(!tab);
}

void TestTabItem::fileMenuTail_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("size");
    QTest::newRow("no file: the menu ends with its own entries") << QStringList{""} << 2;
    QTest::newRow("a file: a separator and the open command follow") << QStringList{"a.png"} << 4;
    QTest::newRow("a second file adds nothing") << QStringList{"a.png", "b.png"} << 4;
    QTest::newRow("the file gone: both leave again") << QStringList{"a.png", ""} << 2;
}

void TestTabItem::fileMenuTail()
{
    QFETCH(QStringList, names);
    QFETCH(int, size);
    Stage s;
    for (const QString &name : names)
        s.tab->setFilename(name);
    const QList<QAction *> menu = s.tab->fileMenuActions();
    QCOMPARE(menu.size(), size);
    QCOMPARE(menu.at(0), s.openWith);
    if (size == 4) {
        QVERIFY(menu.at(2)->isSeparator());
        QCOMPARE(menu.at(3), &s.open);
    }
}

void TestTabItem::folderTexts_data()
{
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("a readable folder by its name")
        << "/home/user/Photos"
        << "Photos" << true << "Photos"
        << "/home/user/Photos<br><b>Click</b> to open folder<br><b>Alt+Up</b> to go one folder up";
    QTest::newRow("a folder \".\" reads current folder")
        << "."
        << "." << true << "<i>current folder</i>"
        << ".<br><b>Click</b> to open folder<br><b>Alt+Up</b> to go one folder up";
    QTest::newRow("an unreadable folder offers to open it") << "/srv/Locked"
                                                            << "Locked" << false << "<i>Open Locked</i>"
                                                            << "Try to open <br>/srv/Locked";
}

void TestTabItem::folderTexts()
{
    QFETCH(QString, native);
    QFETCH(QString, name);
    QFETCH(bool, readable);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    Stage s("a.png");
    s.provider.dirNative = native;
    s.provider.dirName = name;
    s.provider.readable = readable;
    QVERIFY(s.showFolderItem());
    QCOMPARE(s.tab->folderItem()->text(), text);
    QCOMPARE(s.tab->folderItem()->toolTip(), tip);
    // Directly below the tab, centred.
    const QRectF item = s.tab->folderItem()->geometry();
    QCOMPARE(item.top(), 24.0);
    QVERIFY(qAbs(item.center().x() - s.tab->size().width() / 2) <= 1);
}

void TestTabItem::unreadableMinimumWidth()
{
    Stage s("a.png");
    const qreal readable = s.tab->effectiveSizeHint(Qt::MinimumSize).width();
    s.provider.readable = false;
    s.tab->setOpenFolderVisible(true);
    s.tab->updateGeometry();
    QFont italic = s.tab->font();
    italic.setItalic(true);
    const qreal unreadable = s.tab->effectiveSizeHint(Qt::MinimumSize).width();
    QCOMPARE(unreadable, qreal(QFontMetrics(italic).horizontalAdvance("Open XXX") + 6));
    QVERIFY(unreadable > readable);
}

void TestTabItem::folderDialog_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("a canceled dialog leaves folder and image") << QString() << QStringList();
    QTest::newRow("a chosen folder is loaded") << "/home/user/Other" << QStringList{"/home/user/Other"};
}

void TestTabItem::folderDialog()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, loaded);
    Stage s("a.png");
    s.chosen = chosen;
    QVERIFY(s.showFolderItem());
    s.click(s.centre(s.tab->folderItem()));
    QCOMPARE(s.dialogs, QStringList{"/home/user/Photos|Open folder"});
    QCOMPARE(s.provider.loaded, loaded);
}

void TestTabItem::contextMenu_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("without a file the actions are disabled") << QString() << false;
    QTest::newRow("with a file they are enabled") << QStringLiteral("a.png") << true;
}

void TestTabItem::contextMenu()
{
    QFETCH(QString, file);
    QFETCH(bool, enabled);
    Stage s(file);
    QList<QAction *> seen;
    closeNextPopup(&s, &seen);
    QVERIFY(SceneEvents::contextMenu(&s.scene, s.onName()));
    QCOMPARE(seen, QList<QAction *>{&s.copyPath});
    QCOMPARE(s.copyPath.isEnabled(), enabled);
}

void TestTabItem::toolTipText()
{
    Stage s;
    QCOMPARE(s.tabToolTip(), QStringLiteral("Open an image"));
    s.provider.image = FImage(FreeImage_Allocate(640, 480, 24));
    s.tab->setFilename("a.png");
    QCOMPARE(s.tabToolTip(), "a.png (640x480)" + TooltipText::withHint(":/context.png", "Right-click menu"));
}

void TestTabItem::toolTipPoint_data()
{
    QTest::addColumn<bool>("folderItem");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("near the top: 3 below the tab") << false << QPointF(30, 2) << QPointF(30, 27);
    QTest::newRow("lower: 21 below the pointer") << false << QPointF(30, 10) << QPointF(30, 31);
    QTest::newRow("with the folder item: 3 below it") << true << QPointF(30, 10) << QPointF(30, 24 + 29 + 3);
}

void TestTabItem::toolTipPoint()
{
    QFETCH(bool, folderItem);
    QFETCH(QPointF, pointer);
    QFETCH(QPointF, point);
    Stage s("a.png");
    if (folderItem)
        QVERIFY(s.showFolderItem());
    QCOMPARE(s.tab->toolTipPoint(pointer), point);
}

void TestTabItem::arrowTimerRule_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("comes");
    QTest::newRow("the arrow of a tab at its least width starts the timer") << 5 << QPointF(12, 12) << true;
    QTest::newRow("the arrow of a wider tab does not") << 6 << QPointF(12, 12) << false;
    QTest::newRow("the rest of a wider tab does") << 6 << QPointF(35, 12) << true;
}

void TestTabItem::arrowTimerRule()
{
    QFETCH(int, extraWidth);
    QFETCH(QPointF, pointer);
    QFETCH(bool, comes);
    Stage s("a.png");
    const int least = int(s.tab->effectiveSizeHint(Qt::MinimumSize).width());
    s.tab->setGeometry(QRectF(100, 0, least + extraWidth, 24));
    s.pointAt(s.inScene(s.tab, pointer));
    QTest::qWait(300);
    QCOMPARE(s.tab->folderItem() != nullptr, comes);
}

void TestTabItem::folderFade()
{
    Stage s("a.png");
    QVERIFY(s.showFolderItem());
    s.pointAt(QPointF(500, 350));
    QTest::qWait(1500);
    QCOMPARE(s.tab->folderItem()->opacity(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(s.tab->folderItem()->opacity(), 0.0, 2000);
}

void TestTabItem::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a less-than sign") << "a<b.jpg";
    QTest::newRow("an ampersand") << "R & D.jpg";
    QTest::newRow("a link") << "<a href=\"x:y\">IMG</a>.jpg";
    QTest::newRow("quotes") << "\"q\".jpg";
}

void TestTabItem::names()
{
    QFETCH(QString, name);
    SavingQueue queue;
    Gate gate;
    Stage s(name, &queue);
    s.provider.dirName = name;
    s.provider.dirNative = "/x/" + name;
    queue.add(new GatedSave(gate), "/a/" + name);
    QVERIFY(s.showFolderItem());
    const QStringList htmls{s.tab->shownText(), s.tabToolTip(), s.tab->folderItem()->text(),
                            s.tab->folderItem()->toolTip(), s.badgeToolTip()};
    for (const QString &html : htmls) {
        // A Linux name holds no "/": the badge lists what follows the last one.
        const QString shown = html == htmls.last() ? QFileInfo("/a/" + name).fileName() : name;
        QVERIFY2(plain(html).contains(shown), qPrintable(html));
        QVERIFY2(!hasAnchor(html), qPrintable(html));
    }
    gate.go.release();
    QTRY_VERIFY(queue.paths().isEmpty());
}

void TestTabItem::quickSave()
{
    SavingQueue queue;
    Gate gate;
    Stage s("a.png", &queue);
    gate.go.release();
    queue.add(new GatedSave(gate), "/a/x.png");
    QTRY_VERIFY(queue.paths().isEmpty());
    QTest::qWait(1700);
    QVERIFY(!s.badgeShown());
}

void TestTabItem::twoSaves()
{
    SavingQueue queue;
    Gate gate;
    Stage s("a.png", &queue);
    queue.add(new GatedSave(gate), "/a/x.png");
    queue.add(new GatedSave(gate), "/b/y.jpg");
    QVERIFY(!s.badgeShown());
    QTRY_VERIFY_WITH_TIMEOUT(s.badgeShown(), 3000);
    QCOMPARE(s.tab->savingThrobber()->count, 2);
    gate.go.release();
    QTRY_COMPARE(s.tab->savingThrobber()->count, 1);
    QVERIFY(s.badgeShown());
    gate.go.release();
    QTRY_COMPARE(s.tab->savingThrobber()->count, 0);
    QVERIFY(!s.badgeShown());
}

void TestTabItem::clickDismissesBadge()
{
    SavingQueue queue;
    Gate gate;
    Stage s("a.png", &queue);
    queue.add(new GatedSave(gate), "/a/x.png");
    QTRY_VERIFY_WITH_TIMEOUT(s.badgeShown(), 3000);
    SceneEvents::press(s.tab->savingThrobber(), QPointF(16, 16));
    QVERIFY(!s.badgeShown());
    // Hovering the tab keeps it away; after the pointer has left, the next hover brings it back.
    s.pointAt(s.onName());
    QVERIFY(!s.badgeShown());
    s.pointAt(QPointF(500, 350));
    QVERIFY(!s.badgeShown());
    s.pointAt(s.onName());
    QVERIFY(s.badgeShown());
    gate.go.release();
    QTRY_VERIFY(!s.badgeShown());
}

void TestTabItem::saveFromButtonKeepsBadgeHidden()
{
    SavingQueue queue;
    Gate gate;
    Stage s("a.png", &queue);
    QVERIFY(s.tab->saveButton());
    s.pointAt(s.centre(s.tab->saveButton()));
    QVERIFY(s.tab->saveButton()->flags & Sprite::Hovered);
    queue.add(new GatedSave(gate), "/a/x.png");
    QTest::qWait(1800);
    QVERIFY(!s.badgeShown());
    s.pointAt(QPointF(500, 350));
    s.pointAt(s.onName());
    QVERIFY(s.badgeShown());
    gate.go.release();
    QTRY_VERIFY(!s.badgeShown());
}

void TestTabItem::overrideLook()
{
    SavingQueue queue;
    Stage s("a.png", &queue);
    const QColor tint = tabPalette().color(QPalette::Window);
    Sprite *button = s.tab->saveButton();
    QCOMPARE(button->icon.cacheKey(), IconFactory::icon(IconKind::SaveSmall, tint).cacheKey());
    s.save.setProperty("override", true);
    QCOMPARE(button->icon.cacheKey(), IconFactory::icon(IconKind::SaveSmallOk, tint).cacheKey());
    QCOMPARE(button->toolTip(),
             QStringLiteral("<b>Save and override</b> current image<br><i>Will trigger a reload</i>"));
    s.save.setProperty("override", false);
    QCOMPARE(button->icon.cacheKey(), IconFactory::icon(IconKind::SaveSmall, tint).cacheKey());
    QCOMPARE(button->toolTip(), QStringLiteral("Save the image"));
}

void TestTabItem::badgeToolTip()
{
    SavingQueue queue;
    Gate gate;
    Stage s("a.png", &queue);
    queue.add(new GatedSave(gate), "/a/x.png");
    queue.add(new GatedSave(gate), "/b/y.jpg");
    QCOMPARE(s.badgeToolTip(), QStringLiteral("<b>Saving...</b><br>x.png<br>y.jpg"));
    gate.go.release(2);
    QTRY_VERIFY(queue.paths().isEmpty());
}

void TestTabItem::noQueueNoBadge_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::newRow("no data") << QVariant();
    QTest::newRow("a text") << QVariant(QStringLiteral("queue"));
    QTest::newRow("another object") << QVariant::fromValue(static_cast<QObject *>(this));
}

void TestTabItem::noQueueNoBadge()
{
    QFETCH(QVariant, data);
    SavingQueue queue;
    Gate gate;
    QAction save("Save");
    save.setData(data);
    Stage s("a.png");
    s.tab->setSaveAction(&save);
    queue.add(new GatedSave(gate), "/a/x.png");
    QTest::qWait(1700);
    s.pointAt(s.centre(s.tab->saveButton()));
    QVERIFY(!s.badgeShown());
    gate.go.release();
    QTRY_VERIFY(queue.paths().isEmpty());
}

LUMO_HUD_TEST_MAIN(TestTabItem)
#include "tst_tabitem.moc"
