#include "app/Application.h"
#include "app/DecoderPool.h"
#include "app/ExitDeadline.h"
#include "app/LogCategories.h"
#include "app/ResourcePng.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "items/IconFactory.h"
#include "items/TooltipText.h"
#include "loading/EarlyLook.h"
#include "loading/ImageProvider.h"
#include "loading/StartDecode.h"
#include "options/FileAssociations.h"
#include "view/SceneView.h"

#include <QAction>
#include <QDBusConnection>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QPalette>
#include <QScreen>
#include <QtConcurrent>

#include <type_traits>

namespace {

// From the closed window to the end of the process, whatever still decodes or uploads.
constexpr int exitDeadlineMs = 700;

// The window's default-viewer check and association links over the desktop's
// default-application files.
Associations desktopAssociations()
{
    Associations assoc;
    assoc.isAppRegistered = isAppRegistered;
    assoc.currentBits = [](bool *ok) { return joinBitArrays(queryAssociations(nullptr, ok)); };
    assoc.compare = compareAssocBits;
    assoc.makeDefaultForAll = [] {
        bool ok = false;
        makeAppDefaultForAllFormats(&ok);
        return ok;
    };
    assoc.launchSelector = launchAssocSelector;
    return assoc;
}

void setTextSelectionColours()
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor("#fbcd5a"));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor("#c6b998"));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor("#000000"));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor("#000000"));
    // The text engine of rich-text items.
    QApplication::setPalette(palette, "QWidgetTextControl");
}

// The program's font is read on a thread of its own (the font database is thread-safe) while the
// start goes on: its registration takes several milliseconds.
QFuture<void> addFont()
{
    return QtConcurrent::run([] { QFontDatabase::addApplicationFont(QStringLiteral(":/DejaVuSans.ttf")); });
}

// The window's first show connects Qt's accessibility bridge to the session bus and waits for it
// (10 ms where no bus answers); connected here on a thread of its own, the show finds it made.
void connectSessionBus()
{
    QtConcurrent::run([] { QDBusConnection::sessionBus(); });
}

void setLook(QFuture<void> &fontAdded)
{
    QIcon icon;
    icon.addPixmap(ResourcePng::pixmap(QStringLiteral(":/lu16.png")));
    icon.addPixmap(ResourcePng::pixmap(QStringLiteral(":/lu32.png")));
    QApplication::setWindowIcon(icon);

    fontAdded.waitForFinished();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    // The font's engine, made while the driver sets up the display: the window's first texts
    // (the Browse bar's, as the window is polished) would make it, 2-3 ms.
    QFontMetrics(font).horizontalAdvance(QLatin1Char('x'));
}

QAction *makeOptionsAction(QObject *app)
{
    auto *action = new QAction(QApplication::translate("QApplication", "Options..."), app);
    action->setMenuRole(QAction::PreferencesRole);
    action->setShortcut(QKeySequence(Qt::ALT + Qt::Key_O));
    action->setAutoRepeat(false);
    action->setToolTip(
        TooltipText::withShortcut(QStringLiteral("Show <b>") + action->text() + QStringLiteral("</b>"),
                                  action->shortcut().toString(QKeySequence::NativeText), 24));
    action->setIcon(IconFactory::icon(IconKind::App, QColor("#ffffff")));
    QObject::connect(action, SIGNAL(triggered()), app, SLOT(showOptions()));
    return action;
}

// Least form for the window menu's Background... entry; the background options in the window replace it.
QAction *makeBackgroundAction(QObject *app)
{
    auto *action = new QAction(QApplication::translate("QApplication", "Background..."), app);
    action->setAutoRepeat(false);
    action->setToolTip(QStringLiteral("Edit <b>") + action->text() + QStringLiteral("</b>"));
    return action;
}

template <typename App>
int run(App *app, bool undecodable, QFuture<EarlyLook> look, Startup::X11Platform &platform,
        Startup::SoftwareGLTuning &glTuning, Startup::GLDriverPreload &glDriver)
{
    StartTrace::mark("application object");
    platform.restore();
    app->setStyleSheet(QStringLiteral("QMenu {font-size: 13px;}"));
    setTextSelectionColours();

    QString path = Startup::pathFromArguments(QApplication::arguments(), QDir::currentPath());
    // A name that is not valid UTF-8 decodes lossily: opened, it would show another file of its
    // folder. This window says so instead; a running one is not given the wrong name.
    QString refusal;
    if (undecodable && path.contains(QChar::ReplacementCharacter)) {
        refusal = Startup::undecodableNameText(path);
        qCWarning(lcApp).noquote() << refusal;
        path.clear();
    }
    ImageProvider *provider = ImageProvider::instance();
    app->openFile = [provider](const QString &file) { provider->loadPath(file); };

    if constexpr (std::is_same_v<App, SingleApp>) {
        if (app->isRunning()) {
            if (refusal.isEmpty() && app->sendMessage(path, 5000))
                return 0;
            // Losing the path would be worse than a second window.
            if (refusal.isEmpty())
                qCWarning(lcApp).noquote() << "The running viewer did not answer; opening" << path << "here";
        } else {
            QObject::connect(app, &SingleApp::messageReceived, provider, &ImageProvider::loadPath);
        }
    }

    StartTrace::mark("arguments parsed");
    // The driver sets up the display while the window is built, the font registered and the
    // picture's size read; the window's GL viewport waits for it.
    glDriver.setUpDisplay();
    QFuture<void> fontAdded = addFont();
    connectSessionBus();
    DecoderPool::start();
    // The window covers at most the screen.
    if (look.isCanceled())
        look = EarlyLook::start(path, QGuiApplication::primaryScreen()->size());
    provider->loadPath(path);
    StartTrace::mark("model asked to load");
    setLook(fontAdded);
    StartTrace::mark("look set");
    const QSize size = Startup::firstWindowSize(path);
    qCDebug(lcApp) << "First window size" << size;

    QAction *optionsAction = makeOptionsAction(app);
    QAction *bgAction = makeBackgroundAction(app);
    auto *view = new SceneView(provider, size.width(), size.height(), optionsAction, bgAction,
                               SceneView::ViewportLater{});
    QObject::connect(bgAction, &QAction::triggered, view, &SceneView::showBgOptions);
    view->setSpawner(Startup::spawnInstances);
    view->setAssociations(desktopAssociations());
    view->setEarlyLook(look);
    StartTrace::mark("window constructed");
    // The GL viewport waits for the driver's display set-up; a software driver's window need not.
    const auto makeViewport = [&glDriver, &glTuning] {
        glDriver.wait();
        QGLWidget *gl = SceneView::makeViewport();
        glTuning.restore(); // read when the viewport made its GL context
        StartTrace::mark("viewport made");
        return gl;
    };
    if (Startup::serverLacksDirectRendering())
        view->takeViewportAfterFirstFrame(makeViewport);
    else
        view->takeViewport(makeViewport());
    view->show();
    StartTrace::mark("window shown");
    if (!refusal.isEmpty())
        provider->showMessage(refusal);
    const int result = app->exec();
    ExitDeadline::arm(exitDeadlineMs, result != 0 ? 1 : 0);
    delete view;
    return result != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    StartTrace::mark("main");
    applyDebugVariable();
    const int answered = Startup::answerCommandLine(argc, argv);
    if (answered >= 0)
        return answered;
    Startup::X11Platform platform;
    if (!platform.ok())
        return 1;
    DecoderPool::takeHandedOver();
    Startup::SoftwareGLTuning glTuning;
    QCoreApplication::setApplicationName(QStringLiteral("Lumovira Image Viewer"));
    const bool single = Startup::isSingleInstance(argc, argv);
    const bool undecodable = Startup::hasUndecodableArgument(argc, argv);
    StartTrace::mark("settings read");
    // A window of its own decodes its file meanwhile (a path handed to a running one is not),
    // and its early look. Before the driver's thread: a thread started while the driver loads
    // waits for the loader.
    QFuture<EarlyLook> look; // none started
    if (!single && !undecodable) {
        // One for this decode; the early look and the window's read of the picture's size each
        // want one at once, and a decoder takes 5-6 ms to start.
        DecoderPool::start(3);
        const QString path =
            Startup::pathsFromArguments(Startup::argumentsOf(argc, argv), QDir::currentPath()).value(0);
        StartDecode::begin(path);
        look = EarlyLook::start(path, Startup::primaryScreenSize);
    }
    Startup::readFontConfig();
    Startup::GLDriverPreload glDriver;
    // A top-level window made through GLX waits for the driver's display set-up; the GL viewport
    // is a native window of its own and needs no GL parent.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    if (single) {
        SingleApp app(argc, argv);
        return run(&app, undecodable, look, platform, glTuning, glDriver);
    }
    StandardApp app(argc, argv);
    return run(&app, undecodable, look, platform, glTuning, glDriver);
}
