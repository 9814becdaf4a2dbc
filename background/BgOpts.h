#pragma once
// One background setting of the scene and the two settings (window, full screen) kept in the
// settings file.
#include <QColor>
#include <QMetaType>
#include <QPair>
#include <QString>

class QSettings;

// Placement of the background image.
enum TileOpts {
    TileNone = 0,    // once, at its pixel size, at the anchor
    TileRepeat = 1,  // repeated at its pixel size, aligned at the anchor
    TileStretch = 2, // stretched over the viewport
    TileView = 3     // covers the screen; the window shows the part under it
};

// Appearance of the logo button.
enum LogoType {
    LogoLarge = 0,      // large logo on a rounded background
    LogoSmallInset = 1, // small logo on an inset rounded background
    LogoSmall = 2,      // small logo without background
    LogoNone = 3
};

struct BgOpts
{
    QString name = QStringLiteral("default");
    QColor bgcol = QColor(48, 48, 48, 255);
    LogoType logotype = LogoLarge;
    QString imagepath;
    double trasp = 0.8; // opacity factor of the image: 1 opaque, 0 invisible
    bool isgray = false;
    TileOpts tileopts = TileRepeat;
    Qt::Alignment anchor = Qt::AlignHCenter | Qt::AlignVCenter;

    bool operator==(const BgOpts &o) const;
    bool operator!=(const BgOpts &o) const { return !(*this == o); }
};

using BgOptsPair = QPair<BgOpts, BgOpts>; // (window, full screen)

// Reads the group "background"; missing groups and keys and a transparency outside 0 to 1 give
// the defaults above.
BgOptsPair loadBgOpts(QSettings &settings);
// Writes the pair into the group "background", subgroups "window" and "fullscreen".
void saveBgOpts(QSettings &settings, const BgOpts &window, const BgOpts &fullscreen);
// BgOpts, TileOpts, LogoType and Qt::Alignment by name, for queued connections; repeats are cheap.
void registerBgOptsMetaTypes();

Q_DECLARE_METATYPE(BgOpts)
Q_DECLARE_METATYPE(TileOpts)
Q_DECLARE_METATYPE(LogoType)
