#include "view/WindowSettings.h"

#include "app/Settings.h"

namespace {
const QString screenIdKey = QStringLiteral("screenId");
const QString fullscreenKey = QStringLiteral("fullscreen");
const QString leftClosedKey = QStringLiteral("leftClosed");
const QString rightClosedKey = QStringLiteral("rightClosed");
const QString alwaysFitKey = QStringLiteral("doAwaysFit");
const QString autoplayKey = QStringLiteral("doAutoplay");
} // namespace

WindowSettings WindowSettings::read(const QSettings &settings)
{
    WindowSettings s;
    bool ok = false;
    const int screen = settings.value(screenIdKey, -1).toInt(&ok);
    s.screenId = ok && screen >= 0 ? screen : -1; // a hand-edited value must not pick a screen
    s.fullscreen = settings.value(fullscreenKey, false).toBool();
    s.leftClosed = settings.value(leftClosedKey, false).toBool();
    s.rightClosed = settings.value(rightClosedKey, false).toBool();
    s.alwaysFit = settings.value(alwaysFitKey, false).toBool();
    return s;
}

WindowSettings WindowSettings::read()
{
    return read(SettingsClass());
}

void WindowSettings::write(QSettings &settings) const
{
    settings.setValue(screenIdKey, screenId);
    settings.setValue(fullscreenKey, fullscreen);
    settings.setValue(leftClosedKey, leftClosed);
    settings.setValue(rightClosedKey, rightClosed);
    settings.setValue(alwaysFitKey, alwaysFit);
}

bool readAutoplay(const QSettings &settings)
{
    return settings.value(autoplayKey, false).toBool();
}

bool storeAutoplay(QSettings &settings, bool autoplay)
{
    if (readAutoplay(settings) == autoplay)
        return false;
    settings.setValue(autoplayKey, autoplay);
    return true;
}
