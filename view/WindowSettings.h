#pragma once
// The main window's state kept in the settings file between runs.
class QSettings;

struct WindowSettings
{
    int screenId = -1; // screen under the window centre; -1 is the primary screen
    bool fullscreen = false;
    bool leftClosed = false;  // the View panel was not open
    bool rightClosed = false; // the Edit panel was not open
    bool alwaysFit = false;

    static WindowSettings read(const QSettings &settings);
    // Opens the settings file for just this read.
    static WindowSettings read();
    void write(QSettings &settings) const;
};

// The stored autoplay state, off when missing.
bool readAutoplay(const QSettings &settings);
// Writes the autoplay state only when it differs from the stored one (default off), so a run
// that never touched it leaves the file alone. True when it wrote.
bool storeAutoplay(QSettings &settings, bool autoplay);
