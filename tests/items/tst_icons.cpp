#include "items/AlphaIconEngine.h"
#include "items/IconFactory.h"

#include <QPainter>
#include <QtTest/QtTest>

namespace {

const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled};
const QIcon::State states[] = {QIcon::Off, QIcon::On};

QImage coverage(const QString &path)
{
    const QImage mask = AlphaIconEngine::maskImage(path);
    return mask.hasAlphaChannel() ? mask.convertToFormat(QImage::Format_Alpha8)
                                  : mask.convertToFormat(QImage::Format_Grayscale8);
}

QImage argb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every fully covered mask pixel shows exactly the colour, every empty one is transparent.
void checkTinted(const QImage &image, const QImage &cover, const QColor &color, QPoint offset = {})
{
    int covered = 0;
    for (int y = 0; y < cover.height(); ++y) {
        for (int x = 0; x < cover.width(); ++x) {
            const int c = cover.constScanLine(y)[x];
            const QRgb px = image.pixel(x + offset.x(), y + offset.y());
            if (c == 255) {
                ++covered;
                QCOMPARE(QColor::fromRgba(px).name(QColor::HexArgb), color.name(QColor::HexArgb));
            } else if (c == 0 && offset.isNull()) {
                QCOMPARE(qAlpha(px), 0);
            }
        }
    }
    QVERIFY2(covered > 0, "the mask covers no pixel fully");
}

struct TintedKind
{
    int kind;
    const char *mask;
    QSize size;
    bool mirrored;
};

const TintedKind tintedKinds[] = {
    {IconKind::MenuOpt, ":/alphas/arrMenuOpt.png", {13, 13}, false},
    {IconKind::SaveSmall, ":/alphas/save-small-m.png", {12, 12}, false},
    {IconKind::SaveSmallOk, ":/alphas/save-small-ok-m.png", {12, 12}, false},
    {IconKind::BackMirrored, ":/alphas/arrBack.png", {12, 12}, true},
    {IconKind::NextMirrored, ":/alphas/arrNext.png", {9, 10}, true},
    {IconKind::MenuMirrored, ":/alphas/arrMenu.png", {7, 9}, true},
    {IconKind::Fit, ":/alphas/fit.png", {20, 18}, false},
    {IconKind::FitWindow, ":/alphas/fitWin-m.png", {20, 18}, false},
    {IconKind::Back, ":/alphas/arrBack.png", {12, 12}, false},
    {IconKind::Next, ":/alphas/arrNext.png", {9, 10}, false},
    {IconKind::Menu, ":/alphas/arrMenu.png", {7, 9}, false},
    {IconKind::MenuDown, ":/alphas/arrMenuDown.png", {7, 7}, false},
    {IconKind::UpDown, ":/alphas/arrUpdown.png", {7, 14}, false},
    {IconKind::Delete, ":/alphas/del.png", {20, 20}, false},
    {IconKind::CopyName, ":/alphas/copyName.png", {20, 20}, false},
    {IconKind::Reveal, ":/alphas/reveal.png", {21, 21}, false},
    {IconKind::Album, ":/alphas/album.png", {13, 13}, false},
    {IconKind::BgOpts, ":/alphas/bgopts-m.png", {20, 20}, false},
};

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void cachedPerKindSizeAndTint_data();
    void cachedPerKindSizeAndTint();
    void alphaIsPartOfTheKey();
    void closeIgnoresTheColour();
    void tintedWhereTheMaskIsOpaque_data();
    void tintedWhereTheMaskIsOpaque();
    void naturalSizeWhateverIsAsked();
    void shadowMasks_data();
    void shadowMasks();
    void megaphoneOutlineAndFull();
    void readyImagesAreNotTinted();
    void engineEdges();
    void greyLevelAndTranslucentTints();
    void unknownKinds();
};

void TestIcons::cachedPerKindSizeAndTint_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<QSize>("size");
    const QColor tints[] = {QColor(251, 205, 90), QColor(230, 230, 230), QColor(9, 9, 20, 130)};
    const QSize sizes[] = {{1, 1}, {16, 16}, {64, 64}};
    for (int kind = 0; kind < IconKind::Count; ++kind) {
        for (const QColor &tint : tints) {
            for (const QSize &size : sizes)
                QTest::addRow("kind %d %s %dpx", kind, qPrintable(tint.name(QColor::HexArgb)), size.width())
                    << kind << tint << size;
        }
    }
}

void TestIcons::cachedPerKindSizeAndTint()
{
    QFETCH(int, kind);
    QFETCH(QColor, tint);
    QFETCH(QSize, size);
    const QIcon first = IconFactory::icon(kind, tint);
    const QIcon second = IconFactory::icon(kind, QColor::fromRgba(tint.rgba()));
    QVERIFY(!first.isNull());
    QCOMPARE(second.cacheKey(), first.cacheKey());
    for (QIcon::Mode mode : modes) {
        const QPixmap a = first.pixmap(size, mode, QIcon::Off);
        QVERIFY2(!a.isNull(), "every kind draws every mode when off");
        QCOMPARE(second.pixmap(size, mode, QIcon::Off).cacheKey(), a.cacheKey());
        if (kind != IconKind::Close)
            QVERIFY2(!first.pixmap(size, mode, QIcon::On).isNull(), "checked look missing");
    }
}

void TestIcons::alphaIsPartOfTheKey()
{
    const QColor opaque(251, 205, 90, 255);
    const QColor faint(251, 205, 90, 254);
    QVERIFY(IconFactory::icon(IconKind::Fit, opaque).cacheKey() !=
            IconFactory::icon(IconKind::Fit, faint).cacheKey());
    QVERIFY(IconFactory::icon(IconKind::Fit, opaque).cacheKey() !=
            IconFactory::icon(IconKind::FitWindow, opaque).cacheKey());
}

void TestIcons::closeIgnoresTheColour()
{
    const QIcon red = IconFactory::icon(IconKind::Close, Qt::red);
    QCOMPARE(IconFactory::icon(IconKind::Close, Qt::blue).cacheKey(), red.cacheKey());
    const QImage cover = coverage(QStringLiteral(":/alphas/close.png"));
    QCOMPARE(cover.size(), QSize(10, 10));
    checkTinted(argb(red.pixmap(QSize(1, 1), QIcon::Normal)), cover, QColor(0xbb, 0xbb, 0xbb));
    checkTinted(argb(red.pixmap(QSize(1, 1), QIcon::Active)), cover, Qt::white);
    QColor disabled = Qt::white;
    disabled.setAlphaF(0.8);
    checkTinted(argb(red.pixmap(QSize(1, 1), QIcon::Disabled)), cover, disabled);
    QVERIFY2(red.pixmap(QSize(1, 1), QIcon::Normal, QIcon::On).isNull(), "no checked look");
}

void TestIcons::tintedWhereTheMaskIsOpaque_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("mirrored");
    for (const TintedKind &k : tintedKinds)
        QTest::newRow(k.mask + 9) << k.kind << QString::fromLatin1(k.mask) << k.size << k.mirrored;
}

void TestIcons::tintedWhereTheMaskIsOpaque()
{
    QFETCH(int, kind);
    QFETCH(QString, mask);
    QFETCH(QSize, size);
    QFETCH(bool, mirrored);
    QImage cover = coverage(mask);
    QCOMPARE(cover.size(), size);
    if (mirrored)
        cover = cover.mirrored(true, false);

    const QColor accent(251, 205, 90);
    const bool menu = kind >= IconKind::MenuOpt && kind <= IconKind::SaveSmallOk;
    const QColor shades[] = {accent, accent.lighter(135), menu ? accent.darker(120) : accent.lighter(140),
                             menu ? accent.darker(140) : accent.darker(135)};
    const QIcon icon = IconFactory::icon(kind, accent);
    for (int m = 0; m < 4; ++m) {
        for (QIcon::State state : states) {
            const QPixmap pixmap = icon.pixmap(QSize(1, 1), modes[m], state);
            QCOMPARE(pixmap.size(), size);
            checkTinted(argb(pixmap), cover, shades[m]);
        }
    }
    // Off and On of one mode render once; masks given as images share nothing.
    if (!mirrored)
        QCOMPARE(icon.pixmap(QSize(1, 1), QIcon::Active, QIcon::On).cacheKey(),
                 icon.pixmap(QSize(1, 1), QIcon::Active, QIcon::Off).cacheKey());
}

void TestIcons::naturalSizeWhateverIsAsked()
{
    const QIcon fit = IconFactory::icon(IconKind::Fit, QColor(251, 205, 90));
    QCOMPARE(fit.pixmap(QSize(64, 64)).size(), QSize(20, 18));
    QCOMPARE(fit.actualSize(QSize(64, 64)), QSize(20, 18));
    QCOMPARE(fit.availableSizes(), QList<QSize>{QSize(20, 18)});

    // The engine paints the whole pixmap scaled into the rectangle.
    QScopedPointer<AlphaIconEngine> engine(
        AlphaIconEngine::shadedFromPath(":/alphas/fit.png", QColor(251, 205, 90)));
    QImage canvas(40, 36, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    engine->paint(&p, QRect(0, 0, 40, 36), QIcon::Normal, QIcon::Off);
    p.end();
    const QImage cover = coverage(QStringLiteral(":/alphas/fit.png"));
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int c = cover.constScanLine(y)[x];
            if (c == 255 || c == 0)
                QCOMPARE(qAlpha(canvas.pixel(2 * x + 1, 2 * y + 1)), c);
        }
    }
}

void TestIcons::shadowMasks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("tint");
    const QColor accent(251, 205, 90);
    QTest::newRow("close") << int(IconKind::CloseShadow) << ":/alphas/close-m-d.png" << QSize(13, 13)
                           << accent;
    QTest::newRow("say") << int(IconKind::Say) << ":/alphas/say-m-d.png" << QSize(16, 17) << accent;
    QTest::newRow("sayfull") << int(IconKind::SayFull) << ":/alphas/sayfull-m-d.png" << QSize(16, 17)
                             << accent;
    // White saturates lighter(): Active and Selected get the same colour, yet differ in place.
    QTest::newRow("close white") << int(IconKind::CloseShadow) << ":/alphas/close-m-d.png" << QSize(13, 13)
                                 << QColor(Qt::white);
}

void TestIcons::shadowMasks()
{
    QFETCH(int, kind);
    QFETCH(QString, mask);
    QFETCH(QSize, size);
    QFETCH(QColor, tint);
    const QImage cover = coverage(mask);
    QCOMPARE(cover.size(), size);
    const QIcon icon = IconFactory::icon(kind, tint);
    const QColor shades[] = {tint, tint.lighter(135), tint.lighter(140), tint.darker(135)};
    auto cov = [&cover](int x, int y) {
        return x < 0 || y < 0 || x >= cover.width() || y >= cover.height()
                   ? 0.0
                   : cover.constScanLine(y)[x] / 255.0;
    };
    for (int m = 0; m < 4; ++m) {
        const QImage image = argb(icon.pixmap(QSize(64, 64), modes[m], QIcon::Off));
        QCOMPARE(image.size(), size + QSize(1, 1));
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, 0)), 0);
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(qAlpha(image.pixel(0, y)), 0);
        // A translucent black copy one pixel right and down, the glyph over it: in place
        // normally, on the shadow when pressed.
        const int s = modes[m] == QIcon::Selected ? 1 : 0;
        for (int y = 1; y < image.height(); ++y) {
            for (int x = 1; x < image.width(); ++x) {
                const double glyph = cov(x - s, y - s);
                const double shadow = 126 / 255.0 * cov(x - 1, y - 1);
                const double alpha = glyph + shadow * (1 - glyph);
                QVERIFY2(qAbs(qAlpha(image.pixel(x, y)) - 255 * alpha) <= 2.5,
                         qPrintable(QStringLiteral("mode %1 at %2,%3").arg(m).arg(x).arg(y)));
                if (cov(x - s, y - s) == 1.0)
                    QCOMPARE(QColor::fromRgba(image.pixel(x, y)).name(QColor::HexArgb),
                             shades[m].name(QColor::HexArgb));
            }
        }
    }
}

void TestIcons::megaphoneOutlineAndFull()
{
    const QColor c(230, 230, 230);
    const QIcon icon = IconFactory::icon(IconKind::Megaphone, c);
    const QImage outline = coverage(QStringLiteral(":/alphas/megaphone-outline.png"));
    const QImage full = coverage(QStringLiteral(":/alphas/megaphone.png"));
    QCOMPARE(outline.size(), QSize(14, 14));
    QCOMPARE(full.size(), QSize(14, 14));
    QVERIFY(outline != full);
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Normal, QIcon::Off)), outline, c);
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Normal, QIcon::On)), full, c.darker(120));
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Active, QIcon::Off)), full, c.lighter(110));
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Active, QIcon::On)), full, c.lighter(135));
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Disabled, QIcon::Off)), outline, c.darker(140));
    checkTinted(argb(icon.pixmap(QSize(1, 1), QIcon::Disabled, QIcon::On)), full, c.darker(140));
}

void TestIcons::readyImagesAreNotTinted()
{
    const QImage on(QStringLiteral(":/states/bool_on.png"));
    QCOMPARE(on.size(), QSize(16, 16));
    const QIcon red = IconFactory::icon(IconKind::CheckBox, Qt::red);
    const QIcon blue = IconFactory::icon(IconKind::CheckBox, Qt::blue);
    QVERIFY(red.cacheKey() != blue.cacheKey());
    // Compared as the pixmap stores it (premultiplied).
    const QImage expected = argb(QPixmap::fromImage(on));
    QCOMPARE(argb(red.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On)), expected);
    QCOMPARE(argb(blue.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On)), expected);
    QCOMPARE(QImage(QStringLiteral(":/states/radio-s_on.png")).size(), QSize(6, 6));
    QCOMPARE(QImage(QStringLiteral(":/close16.png")).size(), QSize(16, 16));
}

void TestIcons::engineEdges()
{
    AlphaIconEngine engine;
    QVERIFY2(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).isNull(), "pair never added");
    engine.addMask(QStringLiteral(":/alphas/no-such-mask.png"), Qt::red, QIcon::Normal, QIcon::Off);
    QVERIFY2(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).isNull(), "missing mask");

    QPixmap ready(5, 3);
    ready.fill(Qt::green);
    engine.addPixmap(ready, QIcon::Active, QIcon::On);
    QCOMPARE(engine.pixmap(QSize(64, 64), QIcon::Active, QIcon::On).cacheKey(), ready.cacheKey());

    // A mask given as an image never gets a shadow, whatever its source was called.
    const QImage shadowMask = AlphaIconEngine::maskImage(QStringLiteral(":/alphas/close-m-d.png"));
    const QIcon fromImage(AlphaIconEngine::fromImage(shadowMask, Qt::white));
    QCOMPARE(fromImage.pixmap(QSize(1, 1), QIcon::Selected).size(), QSize(13, 13));
    checkTinted(argb(fromImage.pixmap(QSize(1, 1), QIcon::Selected)),
                coverage(QStringLiteral(":/alphas/close-m-d.png")), Qt::white);
    const QIcon fromPath(AlphaIconEngine::fromPath(":/alphas/save-small-m.png", Qt::white));
    QCOMPARE(fromPath.pixmap(QSize(1, 1), QIcon::Selected).size(), QSize(12, 12));
}

void TestIcons::greyLevelAndTranslucentTints()
{
    // An opaque grey-level mask: white covered, black empty, grey in between.
    QImage grey(4, 1, QImage::Format_Grayscale8);
    const uchar levels[] = {0, 64, 128, 255};
    memcpy(grey.scanLine(0), levels, 4);
    const QColor tint(200, 100, 50, 128);
    const QImage tinted = argb(QIcon(AlphaIconEngine::fromImage(grey, tint)).pixmap(QSize(4, 1)));
    for (int x = 0; x < 4; ++x) {
        QCOMPARE(qAlpha(tinted.pixel(x, 0)), qRound(128 * levels[x] / 255.0));
    }
    // A translucent tint keeps its colour, not a darkened or overflowing one.
    const QRgb full = tinted.pixel(3, 0);
    QVERIFY(qAbs(qRed(full) - 200) <= 2 && qAbs(qGreen(full) - 100) <= 2 && qAbs(qBlue(full) - 50) <= 2);
}

void TestIcons::unknownKinds()
{
    QVERIFY(IconFactory::icon(-1, Qt::red).isNull());
    const QIcon beyond = IconFactory::icon(IconKind::Count, Qt::red);
    QVERIFY(!beyond.isNull());
    QVERIFY(beyond.pixmap(QSize(16, 16)).isNull());
    QCOMPARE(IconFactory::icon(IconKind::Count, Qt::red).cacheKey(), beyond.cacheKey());
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
