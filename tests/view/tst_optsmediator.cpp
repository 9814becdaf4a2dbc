// The options mediator with the real window: the "pref:" links with the panel open and closed,
// opening, placing and closing the options panel, its radios and what they store, the logo
// hidden while it is open, Always Fit, the application's Options command, and the selector's
// choice stored when the window closes over a private desktop.
#include "app/Application.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "items/InfoItem.h"
#include "options/FileAssociations.h"
#include "options/LogoWidget.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WindowStage.h"
#include "tests/support/XdgFixture.h"
#include "view/OptsMediator.h"
#include "view/SceneView.h"
#include "view/WindowPlacement.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QStringList keys{"wheelBound", "reuseWindow", "assocBitArray", "sandboxInfo", "pendingAssocStore"};

void clearSettings()
{
    SettingsClass settings;
    for (const QString &key : keys)
        settings.remove(key);
}

// A stored value as text: "none" when missing, bit arrays as their bits.
QString stored(const QString &key)
{
    SettingsClass settings;
    if (!settings.contains(key))
        return QStringLiteral("none");
    const QVariant value = settings.value(key);
    if (value.userType() != QMetaType::QBitArray)
        return value.toString();
    const QBitArray bits = value.toBitArray();
    QString text;
    for (int i = 0; i < bits.size(); ++i)
        text += bits.testBit(i) ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

QBitArray bitsOf(const QString &text)
{
    QBitArray bits(text.size());
    for (int i = 0; i < text.size(); ++i)
        bits.setBit(i, text.at(i) == QLatin1Char('1'));
    return bits;
}

// The desktop as the links see it: making the viewer default answers `works`, the current
// state is "10110", and the selector starts through the start-up's launcher.
Associations fakeDesktop(bool works)
{
    Associations assoc;
    assoc.isAppRegistered = [] { return true; };
    assoc.currentBits = [](bool *ok) {
        *ok = true;
        return bitsOf(QStringLiteral("10110"));
    };
    assoc.makeDefaultForAll = [works] { return works; };
    assoc.launchSelector = launchAssocSelector;
    return assoc;
}

// The desktop's own files, as the program points the window at them.
Associations realDesktop()
{
    Associations assoc;
    assoc.isAppRegistered = isAppRegistered;
    assoc.currentBits = [](bool *ok) { return joinBitArrays(queryAssociations(nullptr, ok)); };
    assoc.compare = compareAssocBits;
    assoc.launchSelector = launchAssocSelector;
    return assoc;
}

// The start-up's launcher answering `starts` while it lives.
struct Launcher
{
    explicit Launcher(bool starts)
    {
        Startup::setLauncher(
            [starts](const QString &, const QStringList &, const QString &) { return starts; });
    }
    ~Launcher()
    {
        Startup::setLauncher([](const QString &, const QStringList &, const QString &) { return false; });
    }
};

// A shown window over a model that never loads.
struct Window : TestSupport::WindowStage
{
    Window()
        : WindowStage(true)
    {}

    bool show(Associations assoc = fakeDesktop(true), QSize size = QSize(800, 600))
    {
        view = std::make_unique<SceneView>(provider, size.width(), size.height(), &options, &background);
        view->setAssociations(std::move(assoc));
        view->setFixedSize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get()) && panZoom();
    }

    OptsMediator *mediator() const { return view->findChild<OptsMediator *>(); }
    LogoWidget *panel() const { return mediator()->optionsPanel(); }

    PanZoom *panZoom() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *pz = qobject_cast<PanZoom *>(item->toGraphicsObject()))
                return pz;
        }
        return nullptr;
    }

    LogoItemGL *logo() const
    {
        for (SimpleItemGL *item : view->graphicsScene()->itemsGL()) {
            if (auto *l = qobject_cast<LogoItemGL *>(item))
                return l;
        }
        return nullptr;
    }

    QAbstractButton *button(const QString &text) const
    {
        if (!panel())
            return nullptr;
        for (QAbstractButton *b : panel()->findChildren<QAbstractButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Which wheel radio is checked: "zoom", "browse", or "" without a panel.
    QString wheelRadio() const
    {
        if (!panel())
            return QString();
        if (button(QStringLiteral("Zoom in and out"))->isChecked())
            return QStringLiteral("zoom");
        return button(QStringLiteral("Browse next and prev."))->isChecked() ? QStringLiteral("browse")
                                                                            : QStringLiteral("neither");
    }

    // Closes the panel and waits until it is gone.
    bool closePanel()
    {
        QPointer<LogoWidget> open = panel();
        if (!open)
            return false;
        open->close();
        return QTest::qWaitFor([&open] { return !open; }, patience);
    }
};

bool visibleLabel(const QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().contains(text) && label->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TestOptsMediator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { clearSettings(); }
    void cleanup() { clearSettings(); }
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void links_data();
    void links();
    void openingTwiceGivesOnePanel_data();
    void openingTwiceGivesOnePanel();
    void panelStandsOverTheWindow();
    void radiosShowTheChoices_data();
    void radiosShowTheChoices();
    void reuseIsStoredAtOnce();
    void closingStoresTheWheel_data();
    void closingStoresTheWheel();
    void windowClosingClosesThePanel();
    void logoHiddenWhileOpen();
    void aboutPage();
    void applicationOpensThePanel();
    void alwaysFit_data();
    void alwaysFit();
    void selectorChoiceStoredAtClose();

private:
    XdgFixture::Folders folders;
};

void TestOptsMediator::initTestCase()
{
    // The program's font, in pixels as the panel's smaller font needs it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    folders = XdgFixture::setUp();
    QVERIFY(!folders.system.isEmpty());
    QVERIFY(XdgFixture::writeApplications(folders));
    QVERIFY(XdgFixture::installMimePackage(folders, QStringLiteral(LUMO_MIME_PACKAGE)));
    QVERIFY(isAppRegistered());
}

void TestOptsMediator::links_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("desktopWorks"); // making the viewer default, starting the selector
    QTest::addColumn<bool>("browsesBefore");
    QTest::addColumn<bool>("wheelBrowses");
    QTest::addColumn<QString>("wheelBound");
    QTest::addColumn<QString>("reuseWindow");
    QTest::addColumn<QString>("assocBitArray");
    QTest::addColumn<QString>("sandboxInfo");
    QTest::addColumn<QString>("pendingAssocStore");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("promptPending");

    struct Row
    {
        const char *name;
        const char *link;
        bool works;
        bool before;
        bool browses;
        const char *boundClosed; // stored at once without a panel; with one, only when it closes
        const char *assoc;
        const char *sandbox;
        const char *pending;
        bool prompt;
    };
    const Row rows[] = {
        {"the wheel zooms", "pref:wheel?browse=zoom", true, true, false, "0", "none", "none", "none", true},
        {"the wheel browses", "pref:wheel?browse=browse", true, false, true, "1", "none", "none", "none",
         true},
        {"the wheel question is put off", "pref:wheel?browse=cancel", true, true, true, "none", "none",
         "none", "none", false},
        {"default for all, which works", "pref:assoc?default=All", true, false, false, "none", "10110",
         "none", "none", true},
        {"default for all, which fails", "pref:assoc?default=All", false, false, false, "none", "none",
         "none", "none", true},
        {"the selector starts", "pref:assoc?default=UI", true, false, false, "none", "none", "none", "true",
         true},
        {"the selector does not start", "pref:assoc?default=UI", false, false, false, "none", "none", "none",
         "none", true},
        {"the formats as they are", "pref:assoc?default=store", false, false, false, "none", "10110", "none",
         "none", true},
        {"the folder notice understood", "pref:sanboxed?info=accept", true, false, false, "none", "none", "1",
         "none", true},
        {"the folder notice closed", "pref:sanboxed?info=close", true, false, false, "none", "none", "none",
         "none", true},
        {"another scheme", "prefs:wheel?browse=browse", true, false, false, "none", "none", "none", "none",
         true},
        {"another topic", "pref:mouse?browse=browse", true, false, false, "none", "none", "none", "none",
         true},
        {"a missing value", "pref:wheel", true, false, false, "none", "none", "none", "none", true},
        {"another value", "pref:sanboxed?info=maybe", true, false, false, "none", "none", "none", "none",
         true},
        {"the key of another topic", "pref:assoc?browse=browse", true, false, false, "none", "none", "none",
         "none", true},
    };
    for (const Row &r : rows) {
        for (const bool open : {true, false}) {
            const bool wheel = QString::fromLatin1(r.link).startsWith(QLatin1String("pref:wheel?browse="));
            // With the panel open the wheel links move its radios instead of storing.
            const QString bound = open ? QStringLiteral("none") : QString::fromLatin1(r.boundClosed);
            QString radio;
            if (open)
                radio = (wheel && r.browses) || (!wheel && r.before) ? QStringLiteral("browse")
                                                                     : QStringLiteral("zoom");
            QTest::addRow("%s, %s", r.name, open ? "panel open" : "no panel")
                << open << QString::fromLatin1(r.link) << r.works << r.before << r.browses << bound
                << QStringLiteral("none") << QString::fromLatin1(r.assoc) << QString::fromLatin1(r.sandbox)
                << QString::fromLatin1(r.pending) << radio << r.prompt;
        }
    }
}

void TestOptsMediator::links()
{
    QFETCH(bool, open);
    QFETCH(QString, link);
    QFETCH(bool, desktopWorks);
    QFETCH(bool, browsesBefore);
    Window w;
    QVERIFY(w.show(fakeDesktop(desktopWorks)));
    Launcher launcher(desktopWorks);
    w.panZoom()->wheelBrowses = browsesBefore;
    if (open) {
        w.mediator()->openOptions();
        QVERIFY(w.panel());
    }
    if (link.endsWith(QLatin1String("default=UI")) && !desktopWorks)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start"));

    InfoItem::instance()->onLinkActivated(link);

    QTEST(w.panZoom()->wheelBrowses, "wheelBrowses");
    QTEST(stored("wheelBound"), "wheelBound");
    QTEST(stored("reuseWindow"), "reuseWindow");
    QTEST(stored("assocBitArray"), "assocBitArray");
    QTEST(stored("sandboxInfo"), "sandboxInfo");
    QTEST(stored("pendingAssocStore"), "pendingAssocStore");
    QTEST(w.wheelRadio(), "radio");
    QTEST(w.view->isWheelPromptPending(), "promptPending");
    if (open) {
        // The radio's choice is stored when the panel closes.
        const QString expected = w.wheelRadio() == QLatin1String("zoom") ? "0" : "1";
        QVERIFY(w.closePanel());
        QCOMPARE(stored("wheelBound"), expected);
    }
}

void TestOptsMediator::openingTwiceGivesOnePanel_data()
{
    QTest::addColumn<bool>("sameScreen");
    QTest::addColumn<bool>("placedAgain");
    QTest::newRow("on the window's screen it stays where it was moved") << true << false;
    QTest::newRow("on another screen it comes back over the window") << false << true;
}

void TestOptsMediator::openingTwiceGivesOnePanel()
{
    QFETCH(bool, sameScreen);
    QFETCH(bool, placedAgain);
    Window w;
    QVERIFY(w.show());
    QSignalSpy opened(w.mediator(), &OptsMediator::optionsOpenChanged);
    w.mediator()->openOptions();
    QPointer<LogoWidget> first = w.panel();
    QVERIFY(first && first->isVisible());
    const QPoint placed = first->pos();
    first->move(placed + QPoint(37, 41));
    QTRY_COMPARE(first->pos(), placed + QPoint(37, 41));
    int asked = 0;
    w.mediator()->setSameScreen([&](const QWidget *panel, const QWidget *window) {
        ++asked;
        return panel == first && window == w.view.get() && sameScreen;
    });
    w.mediator()->openOptions();
    QCOMPARE(w.panel(), first.data());
    QCOMPARE(w.view->findChildren<LogoWidget *>().size(), 1);
    QCOMPARE(asked, 1);
    QCOMPARE(opened.count(), 1);
    QTRY_COMPARE(first->pos(), placedAgain ? placed : placed + QPoint(37, 41));
}

void TestOptsMediator::panelStandsOverTheWindow()
{
    Window w;
    QVERIFY(w.show());
    w.view->move(130, 70);
    QTRY_COMPARE(w.view->windowPosition(), w.view->pos());
    w.mediator()->openOptions();
    LogoWidget *panel = w.panel();
    QVERIFY(panel);
    const QPoint expected = WindowPlacement::overWindow(w.view->windowPosition(), w.view->size(),
                                                        panel->width(), panel->sizeHint().height());
    QTRY_COMPARE(panel->pos(), expected);
    QCOMPARE(panel->size(), panel->sizeHint());
}

void TestOptsMediator::radiosShowTheChoices_data()
{
    QTest::addColumn<bool>("browses");
    QTest::addColumn<QVariant>("reuse");
    QTest::addColumn<bool>("reuseChecked");
    QTest::newRow("zooming, no reuse stored") << false << QVariant() << false;
    QTest::newRow("browsing, reuse off") << true << QVariant(0) << false;
    QTest::newRow("zooming, reuse on") << false << QVariant(1) << true;
    QTest::newRow("browsing, reuse another number") << true << QVariant(2) << false;
}

void TestOptsMediator::radiosShowTheChoices()
{
    QFETCH(bool, browses);
    QFETCH(QVariant, reuse);
    QFETCH(bool, reuseChecked);
    if (reuse.isValid())
        SettingsClass().setValue(QStringLiteral("reuseWindow"), reuse);
    Window w;
    QVERIFY(w.show());
    w.panZoom()->wheelBrowses = browses;
    w.mediator()->openOptions();
    QCOMPARE(w.wheelRadio(), browses ? QStringLiteral("browse") : QStringLiteral("zoom"));
    QCOMPARE(w.button(QStringLiteral("Reuse the application window"))->isChecked(), reuseChecked);
    QCOMPARE(w.button(QStringLiteral("In a separate window"))->isChecked(), !reuseChecked);
    // Showing the choices changed none of them.
    QCOMPARE(stored("reuseWindow"), reuse.isValid() ? reuse.toString() : QStringLiteral("none"));
    QCOMPARE(w.panZoom()->wheelBrowses, browses);
}

void TestOptsMediator::reuseIsStoredAtOnce()
{
    Window w;
    QVERIFY(w.show());
    w.mediator()->openOptions();
    w.button(QStringLiteral("Reuse the application window"))->click();
    QCOMPARE(stored("reuseWindow"), QStringLiteral("1"));
    w.button(QStringLiteral("In a separate window"))->click();
    QCOMPARE(stored("reuseWindow"), QStringLiteral("0"));
    // Choosing the wheel waits for the close, but takes effect at once.
    w.button(QStringLiteral("Browse next and prev."))->click();
    QVERIFY(w.panZoom()->wheelBrowses);
    QCOMPARE(stored("wheelBound"), QStringLiteral("none"));
}

void TestOptsMediator::closingStoresTheWheel_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<bool>("browses");
    QTest::addColumn<QString>("after");
    QTest::newRow("a file without one gets one") << QVariant() << false << "0";
    QTest::newRow("an unchanged zoom is written again") << QVariant(0) << false << "0";
    QTest::newRow("an unchanged browse is written again") << QVariant(1) << true << "1";
    QTest::newRow("a missing one, browsing") << QVariant() << true << "1";
}

void TestOptsMediator::closingStoresTheWheel()
{
    QFETCH(QVariant, before);
    QFETCH(bool, browses);
    QFETCH(QString, after);
    Window w;
    QVERIFY(w.show());
    w.panZoom()->wheelBrowses = browses;
    w.mediator()->openOptions();
    if (before.isValid())
        SettingsClass().setValue(QStringLiteral("wheelBound"), before);
    else
        SettingsClass().remove(QStringLiteral("wheelBound"));
    QVERIFY(w.closePanel());
    QCOMPARE(stored("wheelBound"), after);
}

void TestOptsMediator::windowClosingClosesThePanel()
{
    Window w;
    QVERIFY(w.show());
    w.mediator()->openOptions();
    QPointer<LogoWidget> panel = w.panel();
    QVERIFY(panel);
    QSignalSpy changed(w.mediator(), &OptsMediator::optionsOpenChanged);
    QVERIFY(w.view->close());
    QVERIFY(!w.panel());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    QCOMPARE(stored("wheelBound"), QStringLiteral("0"));
    QTRY_VERIFY(!panel);
}

void TestOptsMediator::logoHiddenWhileOpen()
{
    Window w;
    QVERIFY(w.show());
    LogoItemGL *logo = w.logo();
    QVERIFY(logo && logo->visible);
    QSignalSpy changed(w.mediator(), &OptsMediator::optionsOpenChanged);
    w.mediator()->openOptions();
    QVERIFY(!logo->visible);
    QVERIFY(w.closePanel());
    QVERIFY(logo->visible);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).first().toBool(), true);
    QCOMPARE(changed.at(1).first().toBool(), false);
}

void TestOptsMediator::aboutPage()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(QMetaObject::invokeMethod(w.view.get(), "showAbout"));
    LogoWidget *panel = w.panel();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(visibleLabel(panel, QStringLiteral("Version:")));
    QVERIFY(!w.button(QStringLiteral("Zoom in and out")));
    // Asked again while open: the same panel.
    QVERIFY(QMetaObject::invokeMethod(w.view.get(), "showOptions"));
    QCOMPARE(w.panel(), panel);
}

void TestOptsMediator::applicationOpensThePanel()
{
    Window w;
    QVERIFY(w.show());
    auto *app = qobject_cast<StandardApp *>(qApp);
    QVERIFY(app);
    QTRY_COMPARE(app->view(), w.view.get());
    TestSupport::LogCapture log;
    app->showOptions();
    QVERIFY(w.panel() && w.panel()->isVisible());
    QCOMPARE(log.count(QStringLiteral("No such method")), 0);
    QVERIFY(w.closePanel());
}

void TestOptsMediator::alwaysFit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("after");
    QTest::newRow("checking it from free fits") << int(PanZoom::ModeFree) << true << int(PanZoom::ModeFit);
    QTest::newRow("checking it from fill fits") << int(PanZoom::ModeFill) << true << int(PanZoom::ModeFit);
    QTest::newRow("unchecking it leaves free") << int(PanZoom::ModeFree) << false << int(PanZoom::ModeFree);
    QTest::newRow("unchecking it leaves fill") << int(PanZoom::ModeFill) << false << int(PanZoom::ModeFill);
}

void TestOptsMediator::alwaysFit()
{
    QFETCH(int, before);
    QFETCH(bool, checked);
    Window w;
    QVERIFY(w.show());
    QAction *alwaysFit = w.action("alwaysFitAction");
    alwaysFit->setChecked(!checked);
    PanZoom *pz = w.panZoom();
    if (before == PanZoom::ModeFree)
        pz->setModeFree(true);
    else
        pz->setModeFill(true);
    QCOMPARE(int(pz->mode()), before);
    alwaysFit->setChecked(checked);
    QTEST(int(pz->mode()), "after");
}

void TestOptsMediator::selectorChoiceStoredAtClose()
{
    Window w;
    QVERIFY(w.show(realDesktop()));
    {
        Launcher launcher(true);
        InfoItem::instance()->onLinkActivated(QStringLiteral("pref:assoc?default=UI"));
    }
    QCOMPARE(stored("pendingAssocStore"), QStringLiteral("true"));
    QCOMPARE(stored("assocBitArray"), QStringLiteral("none"));
    // The user's choice in the selector: the viewer opens every format.
    bool ok = false;
    makeAppDefaultForAllFormats(&ok);
    QVERIFY(ok);
    bool queried = false;
    const QBitArray current = joinBitArrays(queryAssociations(nullptr, &queried));
    QVERIFY(queried && !current.isEmpty());
    QVERIFY(w.view->close());
    QCOMPARE(SettingsClass().value(QStringLiteral("assocBitArray")).toBitArray(), current);
    QCOMPARE(stored("pendingAssocStore"), QStringLiteral("none"));
}

int main(int argc, char **argv)
{
    StandardApp app(argc, argv);
    TestOptsMediator test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_optsmediator.moc"
