#include "app/Settings.h"

#include <QStandardPaths>

QString settingsFilePath()
{
    // A fixed folder name: it must not follow the application name.
    return QStringLiteral("%1/%2/%3")
        .arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
             QStringLiteral("Lumovira Image Viewer"), QStringLiteral("UserSettings.ini"));
}

QSettings::Format settingsFormat()
{
    return QSettings::IniFormat;
}

SettingsClass::SettingsClass()
    : QSettings(settingsFilePath(), settingsFormat())
{}
