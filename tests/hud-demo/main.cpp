// hud-demo: the HUD pieces on pages of their own over a dark scene.
//   hud-demo [--page NAME] [--shot FILE]
// --shot renders the page offscreen into a PNG and exits.
#include "tests/hud-demo/DemoPages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    // The HUD draws its icons at their natural size: no high-DPI scaling.
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    bool shot = false;
    for (int i = 1; i < argc; ++i)
        shot = shot || QByteArray(argv[i]) == "--shot";
    if (shot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QStringList names;
    for (const DemoPage &page : demoPages())
        names << QLatin1String(page.name);
    parser.addOption({"page", "The page to show: " + names.join(", ") + ".", "name", "base"});
    parser.addOption({"shot", "Renders the page into a PNG file and exits.", "file"});
    parser.process(app);

    const DemoPage *page = findDemoPage(parser.value("page"));
    if (!page) {
        std::fprintf(stderr, "hud-demo: no page \"%s\"; pages: %s\n", qPrintable(parser.value("page")),
                     qPrintable(names.join(", ")));
        return 2;
    }
    const int font = QFontDatabase::addApplicationFont(QStringLiteral(":/DejaVuSans.ttf"));
    if (font >= 0) {
        QFont f(QFontDatabase::applicationFontFamilies(font).value(0));
        f.setPixelSize(15);
        QApplication::setFont(f);
    }

    QGraphicsScene scene(0, 0, page->size.width(), page->size.height());
    scene.setBackgroundBrush(QColor(24, 24, 28));
    page->build(&scene, demoPalette());

    if (parser.isSet("shot")) {
        QImage image(page->size, QImage::Format_RGB32);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
        painter.end();
        if (!image.save(parser.value("shot"), "PNG")) {
            std::fprintf(stderr, "hud-demo: cannot write %s\n", qPrintable(parser.value("shot")));
            return 1;
        }
        return 0;
    }
    QGraphicsView view(&scene);
    view.setWindowTitle(QStringLiteral("hud-demo: ") + QLatin1String(page->name));
    view.show();
    return app.exec();
}
