#pragma once
// The edit mode's controller: started by the crop and rotate commands, it lends the scene's
// image item to its crop item, makes that the pan-and-zoom content, sets the window's
// shortcuts, peeks and movie controls aside, and steps through rotating, drawing, adjusting and
// the accepted preview on keys, buttons and drags; at the end it gives the image item back. In
// lossless mode a JPEG's crop snaps to the block grid on a thread of its own. The window makes
// one on first use and keeps it. GUI thread only.
//
// CropHelper.cpp: construction, the states and transitions, entry and exit, keys, timers.
// CropHelperLossless.cpp: lossless mode and the fix-up requests.
// CropHelperSave.cpp: the save action's state, what can be saved, the lossless orientation.
// CropHelperOverlay.cpp: the crop overlay's set-up and bindings, panels, arrow keys, Space pan.
// CropHelperSaving.cpp: the target proposal, the questions, queueing a save and its outcome.
#include "app/FImage.h"
#include "app/Fn.h"
#include "crop/EditParams.h"

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class CropButton;
class CropHelperWorker;
class CropRotateItemGL;
class ITask;
class ICropView;
class IEdit;
class IExif;
class ISimpleProvider;
class ImageItemGL;
class OverlayItem;
class PanZoom;
class QAction;
class QKeyEvent;
class QFinalState;
class QState;
class QStateMachine;
class RotButton;
class RotateWork;
class SaveWork;
class SavingQueue;
class WarningWidget;
class QWidget;

class CropHelper : public QObject
{
    Q_OBJECT

public:
    CropHelper(ICropView *view, ISimpleProvider *provider, ImageItemGL *imageItem, PanZoom *panZoom,
               CropButton *cropButton, RotButton *rotButton, const IExif &exif, const IEdit &edit,
               QAction *saveAction);
    ~CropHelper() override;

    // Starts edit mode, in the crop overlay when asked or when the file was edited before;
    // returns once the first state is entered. Nothing while edit mode runs.
    void activate(bool startInOverlay);
    // Ends edit mode; nothing when it does not run.
    void deactivate();
    bool isRunning() const;
    // A quarter turn, counter-clockwise when direction is true; it waits for the centring.
    void rotate90(bool direction);
    bool isOverlayVisible() const;
    // The arrow keys while the overlay shows: move the crop, with Alt resize it at the right or
    // bottom edge; Shift steps by 10 (CropHelperOverlay.cpp).
    void moveCropByKey(QKeyEvent *e);
    // The crop overlay; null until the crop states are first entered.
    OverlayItem *overlayItem() const { return overlay; }
    // Announces the current file; a new one resets the per-file state.
    void setFilePath(const QString &path);

    // How the window routes its input while edit mode runs.
    bool routesSpaceKey() const { return spaceKeyRouted; }
    bool drawingCrop() const { return drawing; }
    bool inOverlayCrop() const { return overlayCrop; }
    bool capturesPanClicks() const { return panClicksCaptured; }

    CropRotateItemGL *item() const { return cropItem; }
    // The image has an alpha channel; null in all-frames mode. Set at each start.
    QVariant hasAlpha() const { return alpha; }

    // Lossless mode (CropHelperLossless.cpp).
    bool isLosslessPossible() const;
    bool isLosslessActive() const { return losslessActive; }
    void setLosslessActive(bool on);
    // The user's "Use Lossless Jpeg" choice.
    void onLosslessToggled(bool on);
    // Posts a fix-up of the user's rectangle; false when lossless mode cannot snap now.
    bool requestFixup();
    // A snapped rectangle relative to the bounds, right and bottom exclusive.
    void applyFixup(const QRect &r);
    void stopFixupWorker();

    // Saving (CropHelperSave.cpp).
    // Whether an edit of a file of the FreeImage format can be saved in it; reason gets the
    // save action's tooltip.
    bool canSave(int format, QString &reason) const;
    // Once per file, at the start of edit mode: the file's type and the save action's state.
    void updateSaveAction();
    // The EXIF orientation code (1, 3, 6 or 8) that the lossless operations get for the image
    // turned further by angle.
    static int makeFixupTransform(const FImage &image, double angle);

    // Saving edits (CropHelperSaving.cpp).
    // Before edit mode is left: asks about an unsaved edit and saves it when asked to, waiting
    // for that save. True when the mode may be left (nothing unsaved, saved, or dropped).
    bool askSaveChanges();
    // Queues the save of the current edit to path, in order after earlier saves of that path,
    // and keeps the edit as the saved one.
    void saveToFilepath(const QString &path);
    // The unsaved-changes question, made on first use and kept.
    WarningWidget *warningDialog();
    // Seams for the tests (the defaults show the real dialogs): the file dialog as
    // QFileDialog::getSaveFileName takes it, and running a warning dialog.
    std::function<QString(QWidget *parent, const QString &caption, const QString &path, const QString &filter,
                          QString *selectedFilter)>
        saveFileDialog;
    std::function<int(WarningWidget &dialog)> execWarning;

    // The rotated preview of the current edit: a matching finished work's bitmap goes to the
    // item, a matching running one delivers by itself, else a new work starts on the pool.
    void updateRotatedPreview();
    // A rotation work for the current edit, not started; withPreview shows its result in the item.
    std::shared_ptr<RotateWork> makeRotateWork(bool withPreview);
    // Rotation works started for the preview; the tests read it.
    int previewRequests = 0;

signals:
    void deactivateRequest();
    void activateComplete();
    void deactivateComplete();
    // A click on the content while the overlay shows; ManualIdle lets go of the overlay when it
    // lies far outside.
    void deactivateOverlayRequest(QObject *overlay, QPointF scenePos);
    void releaseInteractiveCrop();
    void gotoPreview();
    void modifiedFromOriginalChanged(bool modified);
    // A save wrote nothing: "Could not save <name>: <reason>". The original stays as it was.
    void saveFailed(const QString &message);

public slots:
    // The save action's slot: over the current file while the action's "override" property is
    // set (Shift held), else to the target the file dialog gives. True when a save was queued.
    bool saveAs();

private slots:
    void onenter();
    void onexit();
    void onPanClicked(QGraphicsSceneMouseEvent *e);
    void onSimpleRotateEntered();
    void onOverlayCropEntered();
    void onOverlayCropExited();
    void onDrawCropEntered();
    void onDrawCropExited();
    void onManualCropEntered();
    void onManualCropExited();
    void onCropKeyPress();
    void onCropKeyRelease();
    // The Space-key pan while drawing: the overlay steps under the pan item.
    void onSpaceKeyPress();
    void onSpaceKeyRelease();
    void onPanEnded();
    void onAcceptOrReject();
    void onPreviewCropEntered();
    // The overlay's presets menu, for a right click on the content in ManualCrop.
    void execContextMenu();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    class State;
    class DeactivateOverlayTransition;

    void buildStates();
    void installItemCallbacks();
    // Steps of the start that must run before the machine enters its first state.
    void borrowImage();
    // Brings back the edit the last exit left on this file, when the image is still its size.
    void resumeEdit();
    void afterCropChange();
    void schedulePreview();
    bool previewWanted() const;
    bool hasImage() const;
    bool isRightAngle() const;
    // The crop is not the whole image, or the picture is turned.
    bool isModified() const;
    // Dims the edge panels that cover the crop's edges or the control bar; the Edit panel is
    // newly dimmed only when allowEditPanel is set.
    void checkPanelOverlap(bool allowEditPanel);
    // Cancels the preview work unless a save shares it.
    void cancelPreviewWork();
    void restorePanels();
    // The rest of the exit, once the content is centred.
    void finishExit();
    // The turn itself, once the content is centred.
    void turn90(bool direction);
    // Makes the overlay on the first call, then places, colours and activates it.
    void enterOverlay();
    void makeOverlay();
    void addOverlayTransitions();
    void onOverlayActivated(bool on);
    // The crop quad's rectangle in scene coordinates, inclusive corners.
    QRect cropSceneRect() const;
    // hasAlpha holds true.
    bool holdsAlpha() const;
    // The edit as a save takes it: the whole crop rectangle.
    EditParams currentEdit() const;
    // The current edit is the one last handed to the save queue.
    bool isEditSaved() const;
    bool saveOverCurrent();
    // The normal save of the current edit to path, not started.
    void fillSaveWork(SaveWork &work, const QString &path);
    // The done callback of a normal save: its outcome, then its turn becomes the preview.
    void onSaveWorkFinished(const SaveWork *work);
    // A finished save of target, in the GUI thread.
    void onSaveEnded(const ITask *work, const QString &target, bool written, const QString &reason);
    // Runs the queue until the newest save of path has ended; true when it wrote the file.
    bool waitForSave(const QString &path);
    SavingQueue *savingQueue() const;

    QStateMachine *machine;
    State *simpleRotateState = nullptr;
    QState *overlayCropState = nullptr;
    CropRotateItemGL *cropItem;
    ICropView *view;
    ISimpleProvider *provider;
    ImageItemGL *imageItem;
    PanZoom *panZoom;
    CropButton *cropButton;
    RotButton *rotButton;
    bool overlayCrop = false;
    bool panClicksCaptured = false;
    bool spaceKeyRouted = false;
    bool drawing = false;
    QBasicTimer cropKeyTimer;
    QState *manualCropState = nullptr;
    QState *drawCropState = nullptr;
    QState *manualIdleState = nullptr;
    QState *manualLiveState = nullptr;
    QState *drawIdleState = nullptr;
    QState *drawLiveState = nullptr;
    QState *activeState = nullptr;
    QState *previewCropState = nullptr;
    QFinalState *finalState = nullptr;
    QString filePath;
    bool isJpeg = false;
    bool isGif = false;
    QVariant alpha;
    bool losslessActive = false;
    bool losslessWanted = true;
    bool formatPending = true;
    QBasicTimer fixupTimer;
    QBasicTimer previewTimer;
    CropHelperWorker *fixupWorker = nullptr;
    bool startInOverlay = false;
    // activate's nested loop runs; a second activate meanwhile does nothing.
    bool activating = false;
    // The machine has stopped and the image item comes back once the centring has settled.
    bool exitPending = false;
    QAction *saveAction;
    const IExif *exif;
    const IEdit *edit;
    std::shared_ptr<RotateWork> previewWork;
    int savedAutocrop = 0;
    // The edit the last exit left; an invalid size when none (cleared by a new file or a save).
    QSize resumeSize;
    QRect resumeCrop;
    double resumeAngle = 0;
    OverlayItem *overlay = nullptr;
    QColor canvasColorAlpha = QColor(255, 255, 255, 0);
    QColor canvasColorOpaque = QColor(255, 255, 255);
    bool overlayJustActivated = false;
    QCursor savedCursor;
    // The last save handed to the queue until it ends, and its edit; a failed save clears the
    // edit.
    const ITask *pendingSave = nullptr;
    QRect savedCrop;
    double savedAngle = 0;
    QColor savedCanvasColor;
    double savedScale = 1.0;
    // The folder of the last target chosen, for the whole run; the last name, for this file.
    QString saveDir;
    QString saveName;
    WarningWidget *warning = nullptr;
    // The save askSaveChanges waits for, and whether it wrote its file.
    const ITask *awaitedSave = nullptr;
    bool awaitedWritten = false;
    // The receiver of the snapped rectangles, bound to applyFixup.
    Fn<void(const QRect &)> fixupReceiver;
};
