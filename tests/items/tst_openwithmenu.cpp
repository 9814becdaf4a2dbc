// The Open With row and the submenu framework on a real X display: the submenu filled on the
// pool, the main part that opens the file with the application chosen last per extension,
// the row's painting, and the loader's lifetime against its row.
#include "app/Settings.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "tests/support/FakeCurrentFile.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuRows.h"
#include "tests/support/RowStage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStyle>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>
#include <atomic>
#include <sys/stat.h>

namespace {

using TestSupport::menuPalette;
using TestSupport::RowStage;
using TestSupport::texts;

// QSettings writes a new file and renames it over the old one: a rewrite changes the inode.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A row whose entries take their time; counts its loads.
class SlowRow : public AbstractMenuItemWithSubmenu
{
public:
    SlowRow(QWidget *parent, const QPalette &palette, std::atomic<int> *loads, int sleepMs)
        : AbstractMenuItemWithSubmenu(parent, palette)
        , loads(loads)
        , sleepMs(sleepMs)
    {}
    ~SlowRow() override { stopLoading(); }

protected:
    QList<ActionWithImage> loadMenuItems() override
    {
        ++*loads;
        QThread::msleep(sleepMs);
        auto *none = new QAction(QStringLiteral("(none)"), nullptr);
        none->setEnabled(false);
        return {{new QAction(QStringLiteral("Found"), nullptr), QImage()}, {none, QImage()}};
    }

private:
    std::atomic<int> *loads;
    const int sleepMs;
};

class SlowRowAction : public AbstractActionForAbstractMenuItemWithSubmenu
{
public:
    SlowRowAction(std::atomic<int> *loads, int sleepMs)
        : AbstractActionForAbstractMenuItemWithSubmenu(menuPalette(), nullptr)
        , loads(loads)
        , sleepMs(sleepMs)
    {}

protected:
    AbstractMenuItemWithSubmenu *createMenuItem(QWidget *parent) override
    {
        auto *row = new SlowRow(parent, palette, loads, sleepMs);
        row->setText(QStringLiteral("Slow"));
        return row;
    }

private:
    std::atomic<int> *loads;
    const int sleepMs;
};

} // namespace

class TestOpenWithMenu : public QObject
{
    Q_OBJECT

    XdgFixture::Folders folders;
    QString dir;
    TestSupport::FakeCurrentFile current;

    void remember(const QString &ext, const QString &id)
    {
        SettingsClass settings;
        QVariantHash hash = settings.value("OpenWithHash").toHash();
        hash[ext] = id;
        settings.setValue("OpenWithHash", hash);
    }
    QString recorded(const QString &id)
    {
        QFile f(XdgFixture::argsFile(folders, id));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        folders = XdgFixture::setUp();
        QVERIFY(!folders.system.isEmpty());
        QVERIFY(XdgFixture::writeRecordingApplications(folders));
        dir = QDir::toNativeSeparators(TestSupport::makeTempDir(QStringLiteral("my pics")));
        for (const char *name : {"photo.jpg", "-x photo.jpg"})
            QVERIFY(!TestSupport::writeFile(dir + "/" + name, "not really a JPEG").isEmpty());
        current.dir = dir;
        current.name = QStringLiteral("photo.jpg");
    }

    void init()
    {
        SettingsClass().remove("OpenWithHash");
        QFile::remove(XdgFixture::argsFile(folders, "editor-a"));
    }

    void restingOnTheArrowPartListsTheApplications()
    {
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        QVERIFY(s.row());
        QCOMPARE(s.row()->toolTip(), QStringLiteral("Open photo.jpg in different application"));
        s.hover(s.arrowPart());
        QTRY_VERIFY_WITH_TIMEOUT(s.submenu(), s.delay() * 4);
        QMenu *sub = s.submenu();
        if (sub->actions().size() == 1 && sub->actions().first()->text() == QLatin1String("Loading..."))
            QVERIFY(!sub->actions().first()->isEnabled());
        QTRY_COMPARE(texts(sub->actions()), QStringList({"Editor A", "Viewer B"}));
        for (const QAction *a : sub->actions())
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
        s.menu.close();
    }

    void restingOnTheMainPartOpensNothing()
    {
        remember(".jpg", "editor-a.desktop");
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        s.hover(s.mainPart());
        QVERIFY(s.row()->isMainPartHovered());
        QTest::qWait(s.delay() * 3);
        QVERIFY(!s.row()->isSubmenuShown());
        s.menu.close();
    }

    void choosingAnApplicationRunsItAndRemembersIt()
    {
        auto *action = new OpenWithMenuItemAction(QStringLiteral("-x photo.jpg"), menuPalette(), nullptr);
        {
            RowStage s(action);
            s.click(s.arrowPart());
            QVERIFY(s.submenu());
            QTRY_COMPARE(texts(s.submenu()->actions()).value(0), QStringLiteral("Editor A"));
            s.submenu()->actions().first()->trigger();
            QTRY_COMPARE(recorded("editor-a"), QString(dir + "/-x photo.jpg\n"));
            QCOMPARE(SettingsClass().value("OpenWithHash").toHash().value(".jpg").toString(),
                     QStringLiteral("editor-a.desktop"));
            s.menu.close();
        }
        RowStage next(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        auto *row = next.row();
        QVERIFY(row);
        QCOMPARE(row->toolTip(), QStringLiteral("Open photo.jpg with <b>Editor A</b>"));
        QVERIFY(next.rowAction->activeSubAction());
        QCOMPARE(next.rowAction->activeSubAction()->text(), QStringLiteral("Editor A"));
        QVERIFY(!next.rowAction->activeSubAction()->icon().isNull());

        // Left of w - 29.5 runs it and closes the menu.
        QFile::remove(XdgFixture::argsFile(folders, "editor-a"));
        next.click(next.at(next.rowRect().width() - 30));
        QTRY_COMPARE(recorded("editor-a"), QString(dir + "/photo.jpg\n"));
        QTRY_VERIFY(!next.menu.isVisible());
    }

    void theArrowPartOfASplitRowOpensTheSubmenu()
    {
        remember(".jpg", "editor-a.desktop");
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        s.click(s.at(s.rowRect().width() - 29));
        QVERIFY(s.row()->isSubmenuShown());
        QVERIFY(s.menu.isVisible());
        QTest::qWait(100);
        QVERIFY(recorded("editor-a").isEmpty());
        s.menu.close();
    }

    void rememberedKeys_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::newRow("an upper-case extension is its own key") << "photo.JPG"
                                                                << ".JPG";
        QTest::newRow("a lower-case extension is another") << "photo.jpg"
                                                           << ".jpg";
        QTest::newRow("only the last extension counts") << "archive.tar.gz"
                                                        << ".gz";
        QTest::newRow("a name without a dot uses the empty key") << "README"
                                                                 << "";
    }

    void rememberedKeys()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        OpenWithMenuItemAction action(file, menuPalette(), nullptr);
        action.rememberApplication(QStringLiteral("viewer-b.desktop"));
        const QVariantHash hash = SettingsClass().value("OpenWithHash").toHash();
        QCOMPARE(hash.keys(), QStringList{key});
        QCOMPARE(action.lastApplication(), QStringLiteral("viewer-b.desktop"));
    }

    void theSameChoiceTwiceWritesOnce()
    {
        OpenWithMenuItemAction action(QString(), menuPalette(), nullptr);
        action.rememberApplication(QStringLiteral("viewer-b.desktop"));
        const ino_t inode = inodeOf(settingsFilePath());
        QVERIFY(inode != 0);
        action.rememberApplication(QStringLiteral("viewer-b.desktop"));
        QCOMPARE(inodeOf(settingsFilePath()), inode);
    }

    void aGoneApplicationStartsNothingAndIsForgotten()
    {
        remember(".jpg", "gone.desktop");
        auto *action = new OpenWithMenuItemAction(QString(), menuPalette(), nullptr);
        {
            RowStage s(action);
            QAction *main = action->activeSubAction();
            QVERIFY(main);
            QVERIFY(main->text().isEmpty());
            s.click(s.mainPart());
            QTRY_VERIFY(!s.menu.isVisible());
        }
        QCOMPARE(SettingsClass().value("OpenWithHash").toHash().value(".jpg").toString(), QString());
        RowStage next(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        QVERIFY(!next.rowAction->activeSubAction());
        next.menu.close();
    }

    void noApplicationGivesADisabledEntry()
    {
        current.name = QStringLiteral("notes.txt");
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        s.click(s.arrowPart());
        QVERIFY(s.submenu());
        QTRY_COMPARE(texts(s.submenu()->actions()), QStringList{"(no apps)"});
        QVERIFY(!s.submenu()->actions().first()->isEnabled());
        s.menu.close();
        current.name = QStringLiteral("photo.jpg");
    }

    void aNameWithMarkupStaysText()
    {
        remember(".jpg", "editor-a.desktop");
        OpenWithMenuItemAction action(QStringLiteral("a<b>.jpg"), menuPalette(), nullptr);
        QScopedPointer<QAction> main(action.actionForApplication("editor-a.desktop"));
        QCOMPARE(main->toolTip(), QStringLiteral("Open a&lt;b&gt;.jpg with <b>Editor A</b>"));
    }

    void painting()
    {
        remember(".jpg", "editor-a.desktop");
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        auto *row = s.row();
        const int w = row->width();
        const QColor dark = menuPalette().color(QPalette::Dark);
        s.hover(s.mainPart());
        QImage lit = row->grab().toImage();
        // The highlight of the main part ends at R - 29.
        QCOMPARE(lit.pixelColor(w - 31, 2), dark);
        QVERIFY(lit.pixelColor(w - 28, 2) != dark);
        s.hover(s.arrowPart());
        lit = row->grab().toImage();
        QVERIFY(lit.pixelColor(5, 2) != dark);
        QCOMPARE(lit.pixelColor(w - 2, 2), dark);
        row->setChecked(true);
        QEvent leave(QEvent::Leave);
        row->leaveEvent(&leave);
        const QImage framed = row->grab().toImage();
        // The frame at (2.5, 2.5) shows unhovered.
        QVERIFY(framed.pixelColor(w / 2, 2) != framed.pixelColor(w / 2, 8));
        s.menu.close();
    }

    void paintingOfAnUnsplitAndADisabledRow()
    {
        RowStage s(new OpenWithMenuItemAction(QString(), menuPalette(), nullptr));
        auto *row = s.row();
        const QColor dark = menuPalette().color(QPalette::Dark);
        row->setChecked(true);
        s.hover(s.mainPart());
        const QImage filled = row->grab().toImage();
        // Checked and unsplit: the whole rectangle, no inset.
        QCOMPARE(filled.pixelColor(0, 0), dark);
        QCOMPARE(filled.pixelColor(row->width() - 1, row->height() - 1), dark);
        row->setChecked(false);
        row->setEnabled(false);
        const QImage off = row->grab().toImage();
        for (int x = 0; x < off.width(); x += 3)
            QVERIFY(off.pixelColor(x, 1) != dark);
        s.menu.close();
    }

    void sizeHintAndRelayout()
    {
        QWidget host;
        AbstractMenuItemWithSubmenu row(&host, menuPalette());
        row.setText(QStringLiteral("Open With"));
        const int textWidth = QFontMetrics(row.font()).boundingRect("Open With").width();
        QCOMPARE(row.sizeHint().width(), 69 + textWidth);
        int requests = 0;
        struct Counter : QObject
        {
            int *n = nullptr;
            bool eventFilter(QObject *, QEvent *e) override
            {
                *n += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } counter;
        counter.n = &requests;
        host.installEventFilter(&counter);
        QCoreApplication::processEvents();
        requests = 0;
        row.setText(QStringLiteral("Open With"));
        QCoreApplication::processEvents();
        QCOMPARE(requests, 0);
    }

    void tooltips_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("overArrow");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an empty tooltip shows nothing") << "" << false << false;
        QTest::newRow("one blank shows nothing") << " " << false << false;
        QTest::newRow("over the arrow part of a split row nothing shows") << "Tip" << true << false;
        QTest::newRow("over the main part the tooltip shows") << "Tip" << false << true;
    }

    void tooltips()
    {
        QFETCH(QString, tip);
        QFETCH(bool, overArrow);
        QFETCH(bool, shown);
        QWidget host;
        host.resize(200, 40);
        AbstractMenuItemWithSubmenu row(&host, menuPalette());
        row.resize(200, 30);
        row.setSplit(true);
        row.setToolTip(tip);
        ToolTipEvent e(QPoint(overArrow ? 190 : 20, 10), QPoint(overArrow ? 190 : 20, 10));
        QApplication::sendEvent(&row, &e);
        QCOMPARE(e.isAccepted(), !shown);
    }

    void entriesArrivingAfterTheSubmenuClosedShowNextTime()
    {
        std::atomic<int> loads{0};
        RowStage s(new SlowRowAction(&loads, 300));
        s.click(s.arrowPart());
        QVERIFY(s.submenu());
        QCOMPARE(texts(s.submenu()->actions()), QStringList{"Loading..."});
        s.row()->closeSubmenu();
        QTRY_VERIFY(!s.row()->isSubmenuShown());
        QTest::qWait(600);
        s.row()->showSubmenu();
        QVERIFY(s.submenu());
        QCOMPARE(texts(s.submenu()->actions()), QStringList({"Found", "(none)"}));
        // The placeholder made disabled stays so.
        QVERIFY(!s.submenu()->actions().at(1)->isEnabled());
        QCOMPARE(loads.load(), 1);
        s.menu.close();
    }

    void aDestroyedMenuWaitsForItsLoadOnly()
    {
        std::atomic<int> loads{0};
        QThreadPool *pool = QThreadPool::globalInstance();
        std::atomic<bool> release{false};
        // Every other pool thread busy for seconds.
        QList<QFuture<void>> busy;
        for (int i = 0; i < pool->maxThreadCount() - 1; ++i)
            busy << QtConcurrent::run([&release] {
                for (int n = 0; n < 500 && !release; ++n)
                    QThread::msleep(10);
            });
        QElapsedTimer timer;
        {
            auto *stage = new RowStage(new SlowRowAction(&loads, 300));
            stage->click(stage->arrowPart());
            QTRY_COMPARE(loads.load(), 1);
            timer.start();
            delete stage;
        }
        const qint64 waited = timer.elapsed();
        QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
        QTest::qWait(100); // a result, had it been posted, would arrive here
        release = true;
        for (QFuture<void> &f : busy)
            f.waitForFinished();
    }

    void aLoaderQueuedBehindAFullPoolNeverRuns()
    {
        std::atomic<int> loads{0};
        QThreadPool *pool = QThreadPool::globalInstance();
        std::atomic<bool> release{false};
        QList<QFuture<void>> busy;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            busy << QtConcurrent::run([&release] {
                while (!release)
                    QThread::msleep(5);
            });
        {
            RowStage s(new SlowRowAction(&loads, 0));
            s.click(s.arrowPart());
            QVERIFY(s.submenu());
            s.menu.close();
        }
        release = true;
        for (QFuture<void> &f : busy)
            f.waitForFinished();
        pool->waitForDone();
        QCOMPARE(loads.load(), 0);
    }
};

LUMO_HUD_TEST_MAIN(TestOpenWithMenu)
#include "tst_openwithmenu.moc"
