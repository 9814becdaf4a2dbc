#pragma once
// The editor's modal questions over the window: frameless, translucent, white text on a dark
// rounded panel. Kind 0 tells that the edited image changed on disk and will reload (the image
// model shows it); kind 1 asks what to do when a save of the chosen path still runs; kind 2 asks
// about unsaved changes before edit mode is left. Results of exec(): see Kind. GUI thread only.
#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QDialogButtonBox;

class WarningWidget : public QDialog
{
    Q_OBJECT

public:
    // ReloadNotice: "Continue" 1. SaveRunning: "Confirm override" 1, "Save as..." -1, "Cancel" 0.
    // UnsavedChanges: "Save Changes" 1, "Save As..." -1, "Continue" -2, "Cancel" 0. Escape gives 0.
    enum Kind { ReloadNotice = 0, SaveRunning = 1, UnsavedChanges = 2 };

    explicit WarningWidget(int kind, QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private slots:
    void clicked(QAbstractButton *button);

private:
    void buildReloadNotice();
    void buildSaveRunning();
    void buildUnsavedChanges();

    QDialogButtonBox *buttonBox = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    int kind;
};
