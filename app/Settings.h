#pragma once
// The one settings file of the program. Every reader and writer opens it anew.
#include <QSettings>
#include <QString>

// Documents/Lumovira Image Viewer/UserSettings.ini, rebuilt on each call.
QString settingsFilePath();
QSettings::Format settingsFormat();

// A QSettings on the settings file; create it on the stack, read or write, and let it go.
class SettingsClass : public QSettings
{
public:
    SettingsClass();
};
