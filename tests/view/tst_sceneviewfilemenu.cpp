// The window's file rows and commands: the right-click menu over the shown image holds Open
// With, Share, Show in File Manager and Delete in that order, the background keeps the window's
// menu, and the file tab's menu rows follow whether a file is current.
#include "db/DbManager2.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/PopupMenu.h"
#include "items/TabItem.h"
#include "items/UploadersMenuItemAction.h"
#include "tests/support/RedPicture.h"
#include "tests/support/WindowStage.h"

#include <QContextMenuEvent>
#include "gl/GraphicsScene.h"
#include <QTimer>
#include <QtTest>

namespace {

// The actions of the menu a context-menu event at pos opens.
QList<QAction *> menuAt(SceneView *view, QPoint pos)
{
    const QPoint global = view->mapToGlobal(pos);
    QCursor::setPos(global);
    QTest::qWait(100);
    QList<QAction *> actions;
    QObject scope;
    QTimer::singleShot(200, &scope, [&] {
        if (auto *shown = qobject_cast<PopupMenu *>(QApplication::activePopupWidget())) {
            actions = shown->actions();
            shown->close();
        }
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, global);
    QApplication::sendEvent(view, &e);
    return actions;
}

TabItem *barTab(SceneView *view)
{
    for (QGraphicsItem *item : view->graphicsScene()->items()) {
        if (auto *tab = dynamic_cast<TabItem *>(item))
            return tab;
    }
    return nullptr;
}

} // namespace

class TestSceneViewFileMenu : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void rightClickOverTheImageOpensTheFileMenu()
    {
        const QString path = RedPicture::write(400, 300);
        QVERIFY(!path.isEmpty());
        TestSupport::WindowStage stage;
        QVERIFY(stage.load(path));
        stage.view = std::make_unique<SceneView>(stage.provider, 800, 600, &stage.options, &stage.background);
        stage.view->move(40, 40);
        stage.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.view.get()));
        QTest::qWait(300);

        const QList<QAction *> overImage = menuAt(stage.view.get(), stage.view->viewport()->rect().center());
        QCOMPARE(overImage.size(), 4);
        QVERIFY(qobject_cast<OpenWithMenuItemAction *>(overImage.at(0)));
        QVERIFY(qobject_cast<UploadersMenuItemAction *>(overImage.at(1)));
        QCOMPARE(overImage.at(2)->text(), QStringLiteral("Show in File Manager"));
        QCOMPARE(overImage.at(3)->text(), QStringLiteral("Delete"));
        for (const QAction *a : overImage)
            QVERIFY(a->isEnabled());
        QCOMPARE(overImage.at(3)->shortcut(), QKeySequence(QKeySequence::Delete));

        // The file tab's menu holds the same four, in the same order.
        TabItem *tab = barTab(stage.view.get());
        QVERIFY(tab);
        QCOMPARE(tab->fileMenuActions().mid(0, 4), overImage);

        const QList<QAction *> beside = menuAt(stage.view.get(), QPoint(20, 300));
        QCOMPARE(beside, (QList<QAction *>{&stage.background, &stage.options}));
    }

    void theRowsWaitForAFile()
    {
        TestSupport::WindowStage stage(true);
        stage.view = std::make_unique<SceneView>(stage.provider, 800, 600, &stage.options, &stage.background);
        stage.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.view.get()));
        TabItem *tab = barTab(stage.view.get());
        QVERIFY(tab);
        const QList<QAction *> rows = tab->fileMenuActions().mid(0, 4);
        QCOMPARE(rows.size(), 4);
        for (const QAction *a : rows)
            QVERIFY2(!a->isEnabled(), qPrintable(a->metaObject()->className()));

        const QString path = RedPicture::write(64, 48);
        QVERIFY(stage.load(path));
        for (const QAction *a : rows)
            QVERIFY2(a->isEnabled(), qPrintable(a->metaObject()->className()));
    }
};

QTEST_MAIN(TestSceneViewFileMenu)
#include "tst_sceneviewfilemenu.moc"
