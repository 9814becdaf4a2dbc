#include "background/BgOpts.h"

#include <QSettings>

namespace {

const BgOpts defaults;

// Values outside an enumeration's range would not be representable in it.
template <typename E>
E clampedEnum(int value, E last, E fallback)
{
    return value >= 0 && value <= int(last) ? E(value) : fallback;
}

BgOpts readOne(QSettings &s, const QString &group)
{
    BgOpts o;
    s.beginGroup(group);
    o.name = s.value("name", defaults.name).toString();
    const QColor col = s.value("bgcol", defaults.bgcol).value<QColor>();
    o.bgcol = col.isValid() ? col : defaults.bgcol;
    o.logotype =
        clampedEnum(s.value("logotype", int(defaults.logotype)).toInt(), LogoNone, defaults.logotype);
    o.imagepath = s.value("imagepath").toString();
    bool ok = false;
    const double trasp = s.value("trasp", defaults.trasp).toDouble(&ok);
    o.trasp = ok && trasp >= 0 && trasp <= 1 ? trasp : defaults.trasp;
    o.isgray = s.value("isgray", defaults.isgray).toBool();
    o.tileopts =
        clampedEnum(s.value("tileopts", int(defaults.tileopts)).toInt(), TileView, defaults.tileopts);
    const int anchor = s.value("anchor", int(defaults.anchor)).toInt(&ok);
    o.anchor = ok ? Qt::Alignment(anchor) : defaults.anchor;
    s.endGroup();
    return o;
}

void writeOne(QSettings &s, const QString &group, const BgOpts &o)
{
    s.beginGroup(group);
    s.setValue("name", o.name);
    s.setValue("bgcol", o.bgcol);
    s.setValue("logotype", int(o.logotype));
    s.setValue("imagepath", o.imagepath);
    s.setValue("trasp", o.trasp);
    s.setValue("isgray", o.isgray);
    s.setValue("tileopts", int(o.tileopts));
    s.setValue("anchor", int(o.anchor));
    s.endGroup();
}

} // namespace

bool BgOpts::operator==(const BgOpts &o) const
{
    return name == o.name && bgcol == o.bgcol && logotype == o.logotype && imagepath == o.imagepath &&
           trasp == o.trasp && isgray == o.isgray && tileopts == o.tileopts && anchor == o.anchor;
}

BgOptsPair loadBgOpts(QSettings &settings)
{
    settings.beginGroup("background");
    BgOptsPair pair(readOne(settings, "window"), readOne(settings, "fullscreen"));
    settings.endGroup();
    return pair;
}

void saveBgOpts(QSettings &settings, const BgOpts &window, const BgOpts &fullscreen)
{
    settings.beginGroup("background");
    writeOne(settings, "window", window);
    writeOne(settings, "fullscreen", fullscreen);
    settings.endGroup();
}

void registerBgOptsMetaTypes()
{
    qRegisterMetaType<BgOpts>("BgOpts");
    qRegisterMetaType<TileOpts>("TileOpts");
    qRegisterMetaType<LogoType>("LogoType");
    qRegisterMetaType<Qt::Alignment>("Qt::Alignment");
}
