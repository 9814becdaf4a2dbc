#pragma once
// The editor's modal notices over the window: frameless, translucent, white text on a dark
// panel. Kind 0 tells that the edited image changed on disk and will reload.
#include <QDialog>

class WarningWidget : public QDialog
{
    Q_OBJECT

public:
    enum Kind { ReloadNotice = 0 };

    explicit WarningWidget(int kind, QWidget *parent = nullptr);
};
