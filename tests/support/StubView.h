#pragma once
// A main view for tests of the application object: counts what the application forwards to the
// active view by name (guarded Escape in popups, the Options and About commands). List this
// header among the test's sources, so that it is moc'ed.
#include <QWidget>

class StubView : public QWidget
{
    Q_OBJECT
public:
    int escapes = 0;
    int options = 0;
    int abouts = 0;
public slots:
    void escPopup(bool guarded)
    {
        if (guarded)
            ++escapes;
    }
    void showOptions() { ++options; }
    void showAbout() { ++abouts; }
};
