#pragma once
// The crop overlay's control bar: width, height and position boxes, the ratio lock, the portrait
// switch, Quick Align, the canvas colour, accept, discard, reset and restore, "Use Lossless
// Jpeg" and the presets button. The overlay embeds it and relays its edits; the crop controller
// fills its callback members. GUI thread only.
#include "app/Fn.h"
#include "crop/Autocrop.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>

class QCheckBox;
class QMenu;
class QSpinBox;
class QToolButton;

class OverlayControls : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayControls(const QPalette &palette, QWidget *parent = nullptr);

    // The crop shown in the boxes, inclusive corners.
    void setCropRect(const QRect &r);
    // The locked width over height; 0 while the ratio lock is off.
    double ratio() const;
    void unlockRatio();
    // A box is being typed into.
    bool isEditing() const { return editing; }
    // Drops the typing; the boxes show the crop again.
    void endEditing();
    // Tooltips, enabled states and the option rows from the callbacks; canvas per needsCanvas.
    void refresh(bool needsCanvas, bool cropModified);
    void setAutocropActive(bool on);
    // Shift held during a handle drag flips the lock's look.
    void setShiftHeld(bool held);
    void setBackgroundColor(const QColor &colour);
    QColor backgroundColor() const { return canvas; }
    void setBackgroundColorChanged(std::function<void(const QColor &)> callback);
    // The presets menu's rows: the Auto-crop row with the item's mode and on-state.
    void fillPresetsMenu(QMenu *menu);

    // Callbacks filled by the crop controller; the empty ones are tested before a call.
    std::function<QSize()> imageSize;
    // The rectangle typed crops stay in, with the crop itself: the turned picture's bounds. An
    // empty one bounds nothing.
    std::function<QRect()> cropLimit;
    std::function<void(Autocrop)> autocropModeChosen;
    std::function<void(bool)> autocropToggled;
    std::function<bool()> isAutocropOn;
    std::function<Autocrop()> autocropMode;
    std::function<bool()> isRatioEditable;
    std::function<void(bool)> portraitChosen;
    std::function<bool()> isModifiedFromAccepted;
    std::function<bool()> isModifiedFromOriginal;
    std::function<bool()> isAcceptedModified;
    std::function<void()> restoreRequested;
    std::function<void()> resetRequested;
    std::function<void()> acceptRequested;
    std::function<void()> discardRequested;
    Fn<bool()> isLosslessPossible;
    Fn<bool()> isLosslessActive;
    std::function<void(bool)> losslessToggled;

    // Filled by the overlay: a typed rectangle, the presets and align buttons, typing begun or ended.
    std::function<void(const QRect &)> rectEdited;
    std::function<void()> presetsRequested;
    std::function<void()> alignRequested;
    std::function<void(bool)> editingChanged;
    // Asks for a canvas colour; tests replace it.
    std::function<QColor(const QColor &initial, QWidget *parent)> askColour;

    QSpinBox *widthBox;
    QSpinBox *heightBox;
    QSpinBox *xBox;
    QSpinBox *yBox;
    QToolButton *lockButton;
    QToolButton *portraitButton;
    QToolButton *alignButton;
    QToolButton *canvasButton;
    QToolButton *acceptButton;
    QToolButton *discardButton;
    QToolButton *resetButton;
    QToolButton *restoreButton;
    QToolButton *presetsButton;
    QCheckBox *losslessBox;

private:
    QSpinBox *makeBox(int minimum, const QString &toolTip);
    QToolButton *makeButton(const char *icon, const QString &toolTip);
    void setEditing(bool on);
    void onBoxEdited(QSpinBox *box);
    void onLockToggled(bool on);
    void pickCanvasColour();
    void showCanvasColour();

    QRect crop;
    QColor canvas = QColor(0, 0, 0, 0);
    std::function<void(const QColor &)> canvasChanged;
    double lockedRatio = 0;
    bool editing = false;
    // Typed boxes are written back without reporting.
    bool filling = false;
};
