// The Options, About and Hints panel: its look on each page, page switching, dragging, the ways
// it closes, the About table's tooltips, where its links lead and the hints' key names.
#include "app/Application.h"
#include "app/Names.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "options/ProductLinks.h"
#include "tests/app/UrlSink.h"
#include "tests/support/WidgetFind.h"

#include <FreeImage.h>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <opencv2/core/version.hpp>

namespace {

class View : public QWidget
{
    Q_OBJECT
public:
    int escapes = 0;
public slots:
    void escPopup(bool guarded)
    {
        if (guarded)
            ++escapes;
    }
};

// A panel filled as the options mediator fills it: two groups of radios and one push button.
struct PanelStage
{
    QPointer<LogoWidget> panel = new LogoWidget(nullptr);
    QList<OptButton *> wheel, window;
    OptButton *manage = nullptr;

    PanelStage()
    {
        panel->beginGroup(QStringLiteral("Mouse wheel"));
        wheel << panel->addRadioButton("Browse images", "tip", QIcon())
              << panel->addRadioButton("Zoom the image", "tip", QIcon());
        panel->beginGroup(QStringLiteral("Window"));
        window << panel->addRadioButton("Reuse the application window", "tip", QIcon())
               << panel->addRadioButton("Open a new window", "tip", QIcon());
        panel->endGroup();
        manage = panel->addPushButton("Manage file associations", "tip", QIcon(":/set32.png"));
        panel->resize(panel->sizeHint());
        panel->move(100, 100);
    }
    ~PanelStage() { delete panel; }

    void show()
    {
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }

    Label *label(const QString &part) const
    {
        for (Label *l : panel->findChildren<Label *>())
            if (l->text().contains(part))
                return l;
        return nullptr;
    }
    Label *header() const { return label(":/lu64.png"); }
};

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The columns of an image that hold a pixel of exactly this colour, as a span.
QPair<int, int> columnsOf(const QImage &image, QRgb colour)
{
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == colour) {
                if (left < 0)
                    left = x;
                right = x;
            }
    return {left, right};
}

void mouse(QWidget *w, QEvent::Type type, QPoint local)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

StandardApp *app()
{
    return static_cast<StandardApp *>(qApp);
}

} // namespace

class TestLogoWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QFontDatabase::addApplicationFont(QStringLiteral(":/DejaVuSans.ttf"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        QApplication::setFont(font);
    }

    void everyPageHasTheFrameHeaderAndFooter_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("the Options page") << 0;
        QTest::newRow("the About page") << 1;
        QTest::newRow("the Hints page") << 2;
    }

    void everyPageHasTheFrameHeaderAndFooter()
    {
        QFETCH(int, page);
        PanelStage stage;
        stage.show();
        const char *switches[] = {"switchToOptions", "switchToAbout", "switchToHints"};
        QMetaObject::invokeMethod(stage.panel, switches[page]);
        QCOMPARE(stage.panel->font().pixelSize(), 13);
        QCOMPARE(TestSupport::findWidget<MegaphoneButton>(stage.panel)->geometry(), QRect(234, 17, 18, 18));
        QCOMPARE(TestSupport::findWidget<CloseButton>(stage.panel)->geometry(),
                 QRect(stage.panel->width() - 25, 0, 25, 25));

        const QImage image = grabbed(stage.panel);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QCOMPARE(image.pixel(4, image.height() / 2), qRgb(0x30, 0x30, 0x30));

        // The shown page's name in white, the two others as grey links.
        const QString names[] = {"Options", "About", "Hints"};
        const QString targets[] = {"opt", "about", "hints"};
        const QString html = stage.header()->text();
        for (int i = 0; i < 3; ++i) {
            const bool link =
                html.contains(QStringLiteral("href=\"%1\" style=\"color:#bbbbbb; text-decoration:none;\">%2<")
                                  .arg(targets[i], names[i]));
            const bool white =
                html.contains(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(names[i]));
            QCOMPARE(link, i != page);
            QCOMPARE(white, i == page);
        }
        const QImage header = grabbed(stage.header());
        const QPair<int, int> white = columnsOf(header, qRgb(0xff, 0xff, 0xff));
        const QPair<int, int> grey = columnsOf(header, qRgb(0xbb, 0xbb, 0xbb));
        QVERIFY(white.first > 64);
        QVERIFY(grey.first > 64);
        if (page == 0)
            QVERIFY(white.second < grey.first);
        if (page == 2)
            QVERIFY(white.first > grey.second);
        if (page == 1)
            QVERIFY(grey.first < white.first && white.second < grey.second);

        // The mail links and Done under the page.
        Label *problem = stage.label("Report a Problem");
        Label *request = stage.label("Make a Request");
        auto *done = stage.panel->findChild<QPushButton *>();
        QVERIFY(problem && request && done);
        QVERIFY(problem->isVisible() && request->isVisible() && done->isVisible());
        QCOMPARE(done->text(), QStringLiteral("Done"));
        QVERIFY(request->x() > problem->x());
        QVERIFY(done->y() > problem->y() + problem->height() - 1);
        QVERIFY(stage.panel->rect().contains(done->geometry()));
        QCOMPARE(image.pixel(done->geometry().left() + 3, done->geometry().center().y()),
                 qRgb(0x4d, 0x4d, 0x4d));
    }

    void radiosOfOneGroupExcludeEachOther()
    {
        PanelStage stage;
        stage.wheel[0]->click();
        stage.window[0]->click();
        stage.wheel[1]->click();
        QVERIFY(!stage.wheel[0]->isChecked());
        QVERIFY(stage.wheel[1]->isChecked());
        QVERIFY(stage.window[0]->isChecked());
        QVERIFY(qobject_cast<Group *>(stage.wheel[0]->parentWidget()));
        QVERIFY(!qobject_cast<Group *>(stage.manage->parentWidget()));
    }

    void switchingPages()
    {
        PanelStage stage;
        stage.show();
        const QRect before = stage.panel->geometry();
        const QString header = stage.header()->text();
        stage.panel->switchToOptions();
        QCOMPARE(stage.panel->geometry(), before);
        QCOMPARE(stage.header()->text(), header);

        stage.panel->switchToAbout();
        QCOMPARE(stage.panel->pos(), before.topLeft());
        QCOMPARE(stage.panel->size(), stage.panel->sizeHint());
        QVERIFY(stage.panel->size() != before.size());
        QVERIFY(stage.label("Version:")->isVisible());
        QVERIFY(!stage.wheel[0]->isVisible());

        QMetaObject::invokeMethod(stage.panel, "onHeaderLinkClicked", Q_ARG(QString, "hints"));
        QCOMPARE(stage.panel->pos(), before.topLeft());
        QCOMPARE(stage.panel->size(), stage.panel->sizeHint());
        QVERIFY(stage.label("Folder Up")->isVisible());
        QMetaObject::invokeMethod(stage.panel, "onHeaderLinkClicked", Q_ARG(QString, "elsewhere"));
        QVERIFY(stage.label("Folder Up")->isVisible());
        QMetaObject::invokeMethod(stage.panel, "onHeaderLinkClicked", Q_ARG(QString, "opt"));
        QVERIFY(stage.wheel[0]->isVisible());
        QCOMPARE(stage.panel->size(), before.size());
    }

    void dragging()
    {
        PanelStage stage;
        stage.show();
        LogoWidget *panel = stage.panel;
        const QPoint onHeader = stage.header()->geometry().topLeft() + QPoint(5, 5);

        QMetaObject::invokeMethod(panel, "onHeaderLinkHovered", Q_ARG(QString, "about"));
        mouse(panel, QEvent::MouseButtonPress, onHeader);
        QVERIFY(QWidget::mouseGrabber() != panel);
        mouse(panel, QEvent::MouseButtonRelease, onHeader);

        QMetaObject::invokeMethod(panel, "onHeaderLinkHovered", Q_ARG(QString, ""));
        const QPoint start = panel->pos();
        mouse(panel, QEvent::MouseButtonPress, onHeader);
        QCOMPARE(QWidget::mouseGrabber(), panel);
        mouse(panel, QEvent::MouseMove, onHeader + QPoint(30, 20));
        QCOMPARE(panel->pos(), start + QPoint(30, 20));
        mouse(panel, QEvent::MouseButtonRelease, onHeader);
        QVERIFY(!QWidget::mouseGrabber());
        const QPoint dropped = panel->pos();
        mouse(panel, QEvent::MouseMove, onHeader + QPoint(7, 7));
        QCOMPARE(panel->pos(), dropped);

        // The page's background drags too, without grabbing.
        const QPoint onPage(4, panel->height() / 2);
        mouse(panel, QEvent::MouseButtonPress, onPage);
        QVERIFY(QWidget::mouseGrabber() != panel);
        mouse(panel, QEvent::MouseMove, onPage + QPoint(-10, 15));
        QCOMPARE(panel->pos(), dropped + QPoint(-10, 15));
        mouse(panel, QEvent::MouseButtonRelease, onPage);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape marks the close") << "escape" << true;
        QTest::newRow("the close button does not") << "cross" << false;
        QTest::newRow("Done does not") << "done" << false;
    }

    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, byEscape);
        View view;
        app()->setActiveView(&view);
        PanelStage stage;
        stage.show();
        QPointer<LogoWidget> panel = stage.panel.data();
        QSignalSpy closed(panel.data(), &LogoWidget::closed);
        bool marked = false;
        connect(panel.data(), &LogoWidget::closed, this,
                [&] { marked = panel->property(LogoWidget::closedByEscape).toBool(); });
        if (how == "escape") {
            QTest::keyClick(panel, Qt::Key_Escape);
        } else if (how == "cross") {
            auto *cross = TestSupport::findWidget<CloseButton>(panel);
            QCOMPARE(cross->geometry(), QRect(panel->width() - 25, 0, 25, 25));
            cross->click();
        } else {
            panel->findChild<QPushButton *>()->click();
        }
        QCOMPARE(closed.count(), 1);
        QCOMPARE(marked, byEscape);
        QCOMPARE(view.escapes, byEscape ? 1 : 0);
        QTRY_VERIFY(!panel);
        app()->setActiveView(nullptr);
    }

    void otherKeysAreSwallowed()
    {
        PanelStage stage;
        stage.show();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(stage.panel, &key);
        QVERIFY(key.isAccepted());
        QVERIFY(stage.panel->isVisible());
    }

    void aboutTooltips_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("tip");
        auto bare = [](const QString &page) { return QUrl(page).toString(QUrl::StripTrailingSlash); };
        const QString dev = ProductLinks::developmentPage();
        QTest::newRow("the version leads to the development page")
            << dev << "<b>View latest features!</b><br>" + QUrl(dev).toString();
        QTest::newRow("the author shows the bare address")
            << "mailto:" + ProductLinks::contactAddress()
            << "<b>Contact Autor</b><br>" + ProductLinks::contactAddress();
        QTest::newRow("Qt shows the version it runs with")
            << ProductLinks::qtPage()
            << "<b>Qt " + QString(qVersion()) + "</b><br>" + bare(ProductLinks::qtPage());
        QTest::newRow("FreeImage shows the version it reports")
            << ProductLinks::freeImagePage()
            << "<b>FreeImage " + QString(FreeImage_GetVersion()) + "</b><br>" +
                   bare(ProductLinks::freeImagePage());
        QTest::newRow("OpenCV shows the version the plug-in builds with")
            << ProductLinks::openCvPage()
            << "<b>OpenCV " CV_VERSION "</b><br>" + bare(ProductLinks::openCvPage());
        QTest::newRow("LibExif shows the version the plug-in builds with")
            << ProductLinks::libExifPage()
            << "<b>LibExif " LUMO_TEST_LIBEXIF_VERSION "</b><br>" + bare(ProductLinks::libExifPage());
        QTest::newRow("another web link shows its address") << "http://example.org/more/"
                                                            << "http://example.org/more";
        QTest::newRow("a licence link") << "liccv"
                                        << "View licence file";
        QTest::newRow("leaving a link clears the tip") << ""
                                                       << "";
        QTest::newRow("anything else leaves the tip") << "ftp://example.org/"
                                                      << "before";
    }

    void aboutTooltips()
    {
        QFETCH(QString, link);
        QFETCH(QString, tip);
        PanelStage stage;
        stage.panel->switchToAbout();
        Label *about = stage.label("Version:");
        about->setToolTip("before");
        emit about->linkHovered(link);
        QCOMPARE(about->toolTip(), tip);
    }

    void theVersionsAreThisBuilds()
    {
        QVERIFY(LibraryVersions::qt().startsWith("5.15"));
        QVERIFY(!LibraryVersions::freeImage().isEmpty());
        QCOMPARE(LibraryVersions::openCv().count('.'), 2);
        QCOMPARE(LibraryVersions::libExif().count('.'), 2);
    }

    void linksOpen_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("opened");
        const QString dir = QCoreApplication::applicationDirPath() + "/";
        QTest::newRow("Qt's licence") << "Version:"
                                      << "liclgpl" << QUrl::fromLocalFile(dir + "LGPL.txt");
        QTest::newRow("Qt's exception") << "Version:"
                                        << "liclgplexp" << QUrl::fromLocalFile(dir + "LGPL_EXCEPTION.txt");
        QTest::newRow("FreeImage's licence") << "Version:"
                                             << "licfi" << QUrl::fromLocalFile(dir + "license-fi.txt");
        QTest::newRow("OpenCV's licence") << "Version:"
                                          << "liccv" << QUrl::fromLocalFile(dir + "license-cv.txt");
        QTest::newRow("a library's page")
            << "Version:" << ProductLinks::qtPage() << QUrl(ProductLinks::qtPage());
        QTest::newRow("the author's address opens the mail handler")
            << "Version:"
            << "mailto:" + ProductLinks::contactAddress() << QUrl("mailto:" + ProductLinks::contactAddress());
        QTest::newRow("the web label opens the site") << ">" + QUrl(ProductLinks::site()).host() + "<"
                                                      << ProductLinks::site() << QUrl(ProductLinks::site());
        QTest::newRow("a problem report")
            << "Report a Problem"
            << "mailto:" + ProductLinks::problemAddress() << QUrl("mailto:" + ProductLinks::problemAddress());
        QTest::newRow("a request") << "Make a Request"
                                   << "mailto:" + ProductLinks::requestAddress()
                                   << QUrl("mailto:" + ProductLinks::requestAddress());
    }

    void linksOpen()
    {
        QFETCH(QString, label);
        QFETCH(QString, link);
        QFETCH(QUrl, opened);
        UrlSink sink;
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, &sink, "open");
        PanelStage stage;
        stage.panel->switchToAbout();
        Label *target = stage.label(label);
        QVERIFY(target);
        emit target->linkActivated(link);
        QCOMPARE(sink.opened, QList<QUrl>{opened});
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void theMetadataLicenceIsQts()
    {
        PanelStage stage;
        stage.panel->switchToAbout();
        const QString about = stage.label("Version:")->text();
        const int metadata = about.indexOf("Metadata:");
        QVERIFY(metadata > 0);
        QVERIFY(about.indexOf("href=\"liclgpl\"", metadata) > metadata);
    }

    void licenceFilesLieBesideTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"LGPL.txt", "LGPL_EXCEPTION.txt", "license-fi.txt", "license-cv.txt"})
            QTest::newRow(name) << name;
    }

    void licenceFilesLieBesideTheProgram()
    {
        QFETCH(QString, name);
        const QFileInfo file(qEnvironmentVariable("LUMO_BIN_DIR") + "/" + name);
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        QVERIFY(file.size() > 0);
    }

    void hintsUseTheSharedKeyNames()
    {
        PanelStage stage;
        stage.panel->switchToHints();
        const QString hints = stage.label("Folder Up")->text();
        QCOMPARE(hints.count("&#x2022; "), 5);
        QVERIFY(hints.contains("(" + KeyNames::control + "+Q," + KeyNames::control + "+W)"));
        QVERIFY(hints.contains("Press <b>" + KeyNames::alternate + "+" + KeyNames::up + "</b> to go one"));
        QVERIFY(hints.contains("an image into Lumovira to open it in a new window."));
    }
};

int main(int argc, char **argv)
{
    StandardApp app(argc, argv);
    TestLogoWidget test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logowidget.moc"
