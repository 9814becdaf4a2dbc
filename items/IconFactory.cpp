#include "items/IconFactory.h"

#include "app/ResourcePng.h"
#include "items/AlphaIconEngine.h"

#include <QHash>
#include <QTransform>

namespace {

const QIcon::Mode allModes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled};

// The files of a ready (untinted) image per mode and state: Normal, Active and Selected,
// Disabled, for Off and then On.
struct StateImages
{
    const char *offNormal, *offHover, *offDisabled, *onNormal, *onHover, *onDisabled;
};

QIcon readyImages(const StateImages &f)
{
    QIcon icon;
    auto add = [&icon](const char *file, QIcon::Mode mode, QIcon::State state) {
        icon.addPixmap(ResourcePng::pixmap(QString::fromLatin1(file)), mode, state);
    };
    add(f.offNormal, QIcon::Normal, QIcon::Off);
    add(f.offHover, QIcon::Active, QIcon::Off);
    add(f.offHover, QIcon::Selected, QIcon::Off);
    add(f.offDisabled, QIcon::Disabled, QIcon::Off);
    add(f.onNormal, QIcon::Normal, QIcon::On);
    add(f.onHover, QIcon::Active, QIcon::On);
    add(f.onHover, QIcon::Selected, QIcon::On);
    add(f.onDisabled, QIcon::Disabled, QIcon::On);
    return icon;
}

QIcon sameFileEverywhere(const char *file)
{
    QIcon icon;
    const QPixmap pixmap = ResourcePng::pixmap(QString::fromLatin1(file));
    for (QIcon::Mode mode : allModes) {
        icon.addPixmap(pixmap, mode, QIcon::Off);
        icon.addPixmap(pixmap, mode, QIcon::On);
    }
    return icon;
}

// Menu shades: pressed rows darken rather than brighten.
QIcon menuShaded(const char *path, const QColor &c)
{
    const QString p = QString::fromLatin1(path);
    const QColor shades[] = {c, c.lighter(135), c.darker(120), c.darker(140)};
    auto *engine = new AlphaIconEngine;
    for (int m = 0; m < 4; ++m) {
        engine->addMask(p, shades[m], allModes[m], QIcon::Off);
        engine->addMask(p, shades[m], allModes[m], QIcon::On);
    }
    return QIcon(engine);
}

QIcon mirrored(const char *path, const QColor &c)
{
    const QImage mask = AlphaIconEngine::maskImage(QString::fromLatin1(path))
                            .transformed(QTransform::fromScale(-1, 1), Qt::FastTransformation);
    return QIcon(AlphaIconEngine::shadedFromImage(mask, c));
}

QIcon shaded(const char *path, const QColor &c)
{
    return QIcon(AlphaIconEngine::shadedFromPath(path, c));
}

QIcon closeIcon()
{
    const QString p = QStringLiteral(":/alphas/close.png");
    QColor disabled = Qt::white;
    disabled.setAlphaF(0.8);
    auto *engine = new AlphaIconEngine;
    engine->addMask(p, QColor(0xbb, 0xbb, 0xbb), QIcon::Normal, QIcon::Off);
    engine->addMask(p, Qt::white, QIcon::Active, QIcon::Off);
    engine->addMask(p, QColor(0xcc, 0xcc, 0xcc), QIcon::Selected, QIcon::Off);
    engine->addMask(p, disabled, QIcon::Disabled, QIcon::Off);
    return QIcon(engine);
}

QIcon megaphone(const QColor &c)
{
    const QString full = QStringLiteral(":/alphas/megaphone.png");
    const QString outline = QStringLiteral(":/alphas/megaphone-outline.png");
    auto *engine = new AlphaIconEngine;
    engine->addMask(outline, c, QIcon::Normal, QIcon::Off);
    engine->addMask(full, c.darker(120), QIcon::Normal, QIcon::On);
    engine->addMask(full, c.lighter(110), QIcon::Active, QIcon::Off);
    engine->addMask(full, c.lighter(135), QIcon::Active, QIcon::On);
    engine->addMask(full, c.darker(120), QIcon::Selected, QIcon::Off);
    engine->addMask(full, c.darker(120), QIcon::Selected, QIcon::On);
    engine->addMask(outline, c.darker(140), QIcon::Disabled, QIcon::Off);
    engine->addMask(full, c.darker(140), QIcon::Disabled, QIcon::On);
    return QIcon(engine);
}

QIcon build(int kind, const QColor &c)
{
    using namespace IconKind;
    switch (kind) {
    case App:
        return sameFileEverywhere(":/lu20.png");
    case Close16:
        return sameFileEverywhere(":/close16.png");
    case CheckBox:
        return readyImages({":/states/bool_off.png", ":/states/bool_off_h.png", ":/states/bool_d.png",
                            ":/states/bool_on.png", ":/states/bool_on_h.png", ":/states/bool_d.png"});
    case Radio:
        return readyImages({":/states/radio_off.png", ":/states/radio_off_h.png", ":/states/radio_d.png",
                            ":/states/radio_on.png", ":/states/radio_on_h.png", ":/states/radio_on_d.png"});
    case SmallRadio:
        return readyImages({":/states/radio-s_off.png", ":/states/radio-s_off_h.png",
                            ":/states/radio-s_off.png", ":/states/radio-s_on.png",
                            ":/states/radio-s_on_h.png", ":/states/radio-s_on.png"});
    case SmallCheckBox:
        return readyImages({":/states/bool-s_off.png", ":/states/bool-s_off_h.png", ":/states/bool-s_off.png",
                            ":/states/bool-s_on.png", ":/states/bool-s_on_h.png", ":/states/bool-s_on.png"});
    case Close:
        return closeIcon();
    case MenuOpt:
        return menuShaded(":/alphas/arrMenuOpt.png", c);
    case SaveSmall:
        return menuShaded(":/alphas/save-small-m.png", c);
    case SaveSmallOk:
        return menuShaded(":/alphas/save-small-ok-m.png", c);
    case BackMirrored:
        return mirrored(":/alphas/arrBack.png", c);
    case NextMirrored:
        return mirrored(":/alphas/arrNext.png", c);
    case MenuMirrored:
        return mirrored(":/alphas/arrMenu.png", c);
    case Megaphone:
        return megaphone(c);
    case Fit:
        return shaded(":/alphas/fit.png", c);
    case FitWindow:
        return shaded(":/alphas/fitWin-m.png", c);
    case Back:
        return shaded(":/alphas/arrBack.png", c);
    case Next:
        return shaded(":/alphas/arrNext.png", c);
    case Menu:
        return shaded(":/alphas/arrMenu.png", c);
    case MenuDown:
        return shaded(":/alphas/arrMenuDown.png", c);
    case UpDown:
        return shaded(":/alphas/arrUpdown.png", c);
    case Delete:
        return shaded(":/alphas/del.png", c);
    case CopyName:
        return shaded(":/alphas/copyName.png", c);
    case Reveal:
        return shaded(":/alphas/reveal.png", c);
    case Album:
        return shaded(":/alphas/album.png", c);
    case BgOpts:
        return shaded(":/alphas/bgopts-m.png", c);
    case CloseShadow:
        return shaded(":/alphas/close-m-d.png", c);
    case Say:
        return shaded(":/alphas/say-m-d.png", c);
    case SayFull:
        return shaded(":/alphas/sayfull-m-d.png", c);
    default:
        return kind < 0 ? QIcon() : QIcon(new AlphaIconEngine);
    }
}

} // namespace

QIcon IconFactory::icon(int kind, QColor color)
{
    static QHash<QPair<int, QRgb>, QIcon> cache;
    if (kind == IconKind::Close)
        color = QColor(255, 255, 255, 255);
    const QPair<int, QRgb> key(kind, color.rgba());
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, build(kind, color));
    return *it;
}
