// The Share row on a real X display with the upload plug-in from the build: its submenu of
// services, the main part for the service used last, the remembered name and its cached icon,
// and the share window that a choice opens for the current file.
#include "app/Settings.h"
#include "items/UploadersMenuItemAction.h"
#include "share/ShareWidget.h"
#include "share/Uploader.h"
#include "tests/support/FakeCurrentFile.h"
#include "tests/support/HudTest.h"
#include "tests/support/MenuRows.h"
#include "tests/support/OstrevanStage.h"
#include "tests/support/RowStage.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

using TestSupport::FakeAnswer;
using TestSupport::menuPalette;
using TestSupport::RowStage;
using TestSupport::texts;

const char *const nameKey = "uploaderName";

QString iconFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/uploaders");
}

// The width of the text a row was given, read back from its size hint.
int textWidthOf(const AbstractMenuItemWithSubmenu *row)
{
    return row->sizeHint().width() - 69;
}
int widthOf(const AbstractMenuItemWithSubmenu *row, const QString &text)
{
    return QFontMetrics(row->font()).boundingRect(text).width();
}

// Alike but for rounding: a pixmap keeps its colours premultiplied.
bool sameColours(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 ||
                qAbs(qBlue(p) - qBlue(q)) > 2 || qAbs(qAlpha(p) - qAlpha(q)) > 2)
                return false;
        }
    }
    return true;
}

QList<Uploader *> uploadersOf(QObject *mainWindow)
{
    return mainWindow->findChildren<Uploader *>();
}

} // namespace

class TestUploadersMenuItemAction : public QObject
{
    Q_OBJECT

    TestSupport::FakeCurrentFile current;
    TestSupport::FakeWebServer *server = nullptr;
    QScopedPointer<TestSupport::OstrevanStage> stage;
    QByteArray pluginDir;
    QString emptyPluginDir;
    QString dir;

    UploadersMenuItemAction *newAction(const QString &file = QString())
    {
        auto *action = new UploadersMenuItemAction(file, menuPalette(), nullptr);
        // The window asks for the account; no preview is needed here.
        action->makeUploader = [](IPhotoUpload *plugin, QWidget *parent) {
            return new Uploader(plugin, parent, [](QObject *, int, const QString &) {});
        };
        return action;
    }

private slots:
    void initTestCase()
    {
        pluginDir = qgetenv("LUMO_PLUGIN_DIR");
        emptyPluginDir = TestSupport::makeTempDir(QStringLiteral("no plugins"));
        QVERIFY(QDir(emptyPluginDir).mkpath(QStringLiteral("uploaders")));
        dir = TestSupport::makeTempDir(QStringLiteral("pics"));
        for (const char *name : {"photo.jpg", "second.jpg"})
            QVERIFY(!TestSupport::writeImage(dir, QString::fromLatin1(name), 64, 48).isEmpty());
        current.dir = dir;
        server = new TestSupport::FakeWebServer(TestSupport::FakeWebServer::Plain, this);
    }
    void init()
    {
        current.name = QStringLiteral("photo.jpg");
        SettingsClass().remove(QLatin1String(nameKey));
        // Once loaded, the plug-ins stay: the row without any runs first.
        if (QTest::currentTestFunction() == QLatin1String("noPluginGivesADisabledEntry")) {
            qputenv("LUMO_PLUGIN_DIR", emptyPluginDir.toLocal8Bit());
            return;
        }
        qputenv("LUMO_PLUGIN_DIR", pluginDir);
        if (!stage) {
            stage.reset(new TestSupport::OstrevanStage(server));
            QVERIFY(stage->uploader);
        }
        SettingsClass().setValue(QStringLiteral("fbtoken"), QStringLiteral("TOK-1"));
        server->script(QStringLiteral("/me"),
                       {FakeAnswer::ok("{\"name\":\"N\",\"id\":\"4\"}", "application/json")});
    }

    void noPluginGivesADisabledEntry()
    {
        RowStage s(newAction(), true);
        s.click(s.arrowPart());
        QVERIFY(s.submenu());
        QTRY_COMPARE(texts(s.submenu()->actions()), QStringList{"(no upload providers)"});
        QVERIFY(!s.submenu()->actions().first()->isEnabled());
        s.menu.close();
    }

    void nothingRememberedOnlyOpensTheSubmenu()
    {
        RowStage s(newAction(), true);
        QVERIFY(s.row());
        QVERIFY(!s.rowAction->activeSubAction());
        QCOMPARE(textWidthOf(s.row()), widthOf(s.row(), "Share"));
        QCOMPARE(s.row()->toolTip(), QStringLiteral("Share image on the Internet"));
        s.click(s.mainPart());
        QVERIFY(s.submenu());
        QMenu *sub = s.submenu();
        if (sub->actions().size() == 1 && sub->actions().first()->text() == QLatin1String("Loading..."))
            QVERIFY(!sub->actions().first()->isEnabled());
        QTRY_COMPARE(texts(sub->actions()), QStringList{"Facebook"});
        QAction *facebook = sub->actions().first();
        QVERIFY(!facebook->icon().isNull());
        QCOMPARE(facebook->toolTip(), QStringLiteral("Share using <b>Facebook</b> Plug-in"));
        QVERIFY(uploadersOf(&s.host).isEmpty());
        QVERIFY(!SettingsClass().contains(QLatin1String(nameKey)));
        s.menu.close();
    }

    void choosingAServiceSharesAndRemembersIt()
    {
        QDir(iconFolder()).removeRecursively();
        const QString iconFile = iconFolder() + QStringLiteral("/Facebook.png");
        {
            RowStage s(newAction(), true);
            s.click(s.arrowPart());
            QVERIFY(s.submenu());
            QTRY_COMPARE(texts(s.submenu()->actions()), QStringList{"Facebook"});
            QVERIFY(!QFileInfo::exists(iconFolder()));
            s.submenu()->actions().first()->trigger();
            const QList<Uploader *> uploaders = uploadersOf(&s.host);
            QCOMPARE(uploaders.size(), 1);
            QVERIFY(uploaders[0]->widget()->isVisible());
            QCOMPARE(uploaders[0]->widget()->serviceName, QStringLiteral("Facebook"));
            QCOMPARE(uploaders[0]->filepath(), dir + QStringLiteral("/photo.jpg"));
            QCOMPARE(SettingsClass().value(QLatin1String(nameKey)).toString(), QStringLiteral("Facebook"));
            const QImage cached(iconFile);
            QCOMPARE(cached.size(), QSize(16, 16));
            QVERIFY(sameColours(cached, stage->uploader->icon(QSize(16, 16))));
            s.menu.close();
        }

        current.name = QStringLiteral("second.jpg");
        RowStage next(newAction(), true);
        QAction *main = next.rowAction->activeSubAction();
        QVERIFY(main);
        QCOMPARE(main->text(), QStringLiteral("Facebook"));
        QCOMPARE(main->parent(), static_cast<QObject *>(next.rowAction));
        QVERIFY(sameColours(main->icon().pixmap(16, 16).toImage(), QImage(iconFile)));
        QCOMPARE(textWidthOf(next.row()), widthOf(next.row(), "Facebook"));
        QCOMPARE(next.row()->toolTip(),
                 QStringLiteral("Upload second.jpg to Facebook<br><i>Using Lumovira Uploader</i>"));
        next.click(next.mainPart());
        QTRY_VERIFY(!next.menu.isVisible());
        const QList<Uploader *> uploaders = uploadersOf(&next.host);
        QCOMPARE(uploaders.size(), 1);
        QVERIFY(uploaders[0]->widget()->isVisible());
        QCOMPARE(uploaders[0]->filepath(), dir + QStringLiteral("/second.jpg"));
    }

    void namesInTheTooltipStayText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("tip");
        QTest::newRow("a file name with markup")
            << "a<b>.jpg"
            << "Facebook"
            << "Upload a&lt;b&gt;.jpg to Facebook<br><i>Using Lumovira Uploader</i>";
        QTest::newRow("a remembered name with markup")
            << "photo.jpg"
            << "<i>Pics & Co"
            << "Upload photo.jpg to &lt;i&gt;Pics &amp; Co<br><i>Using Lumovira Uploader</i>";
    }
    void namesInTheTooltipStayText()
    {
        QFETCH(QString, file);
        QFETCH(QString, service);
        QFETCH(QString, tip);
        SettingsClass().setValue(QLatin1String(nameKey), service);
        UploadersMenuItemAction action(file, menuPalette(), nullptr);
        QScopedPointer<QAction> main(action.lastUploaderAction());
        QVERIFY(main);
        QCOMPARE(main->toolTip(), tip);
        QTextDocument shown;
        shown.setHtml(main->toolTip());
        QVERIFY(shown.toPlainText().startsWith(QStringLiteral("Upload %1 to %2").arg(file, service)));
    }

    void aRememberedServiceNoLongerLoadedOpensNothing()
    {
        SettingsClass().setValue(QLatin1String(nameKey), QStringLiteral("Gone"));
        RowStage s(newAction(), true);
        QAction *main = s.rowAction->activeSubAction();
        QVERIFY(main);
        QCOMPARE(main->text(), QStringLiteral("Gone"));
        QCOMPARE(textWidthOf(s.row()), widthOf(s.row(), "Gone"));
        s.click(s.mainPart());
        QTRY_VERIFY(!s.menu.isVisible());
        QTest::qWait(100);
        QVERIFY(uploadersOf(&s.host).isEmpty());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ShareWidget *>(widget) || !widget->isVisible());
        QCOMPARE(SettingsClass().value(QLatin1String(nameKey)).toString(), QStringLiteral("Gone"));
    }

    void aDisabledActionReadsShare()
    {
        SettingsClass().setValue(QLatin1String(nameKey), QStringLiteral("Facebook"));
        UploadersMenuItemAction *action = newAction();
        action->setEnabled(false);
        RowStage s(action, true);
        QVERIFY(s.row());
        QVERIFY(!s.row()->isEnabled());
        QVERIFY(!action->activeSubAction());
        QCOMPARE(textWidthOf(s.row()), widthOf(s.row(), "Share"));
        QCOMPARE(s.row()->toolTip(), QStringLiteral("Share image on the Internet"));
        s.menu.close();
    }
};

LUMO_HUD_TEST_MAIN(TestUploadersMenuItemAction)
#include "tst_uploadersmenuitemaction.moc"
