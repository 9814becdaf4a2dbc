#pragma once
// The picture of the edit mode: it borrows the scene's image item and draws it turned and scaled
// with the crop rectangle as its own geometry, masked with the stencil buffer (full inside the
// crop, dimmed outside, canvas colour where the crop leaves the picture). The crop controller
// owns it, makes it the pan-and-zoom content while editing and binds its callbacks to the crop
// overlay. GUI thread only.
//
// CropRotateItemGL.cpp: construction, borrowing, layout, bounds, drawing, preview, fade, pointer.
// CropRotateItemCrop.cpp: setting, moving, aligning, reverting, accepting the crop; automatic crop.
// CropRotateItemEdges.cpp: edge, corner and draw drags with their constraints and snapping.
// CropRotateItemRotation.cpp: the angle, the quarter turn, precise and drag rotation.
#include "app/Fn.h"
#include "crop/Autocrop.h"
#include "crop/EditParams.h"
#include "gl/ColorItem.h"
#include "gl/SimpleItemGL.h"

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

class FImage;
class ImageItemGL;
class QPropertyAnimation;

class CropRotateItemGL : public SimpleItemGL
{
    Q_OBJECT
    Q_PROPERTY(qreal rotAnim MEMBER rotAnim WRITE setRotAnim)
    Q_PROPERTY(qreal fade MEMBER fade WRITE setFade)

public:
    explicit CropRotateItemGL(QObject *parent = nullptr);
    ~CropRotateItemGL() override;

    // Borrowing (CropRotateItemGL.cpp). The image item keeps its look and place on screen.
    void acquireImage(SimpleItemGL *item);
    void releaseImage();

    void setPos(qreal x, qreal y) override;
    using SimpleItemGL::setPos;
    void setScale(qreal scale) override;
    void setOpacity(qreal opacity) override;
    void init() override;
    void releaseGL() override;
    void draw(const QMatrix4x4 &projection) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hoverEnterEvent(QMouseEvent *event) override;
    void hoverLeaveEvent() override;

    // Places the canvas quad over the crop and reports the crop's scene rectangle.
    void updateCropQuad();
    // Bounding rectangle of the picture turned by angle at the current image scale; corners gets
    // the four turned corners (top-left, top-right, bottom-right, bottom-left of the image).
    QRect rotatedImageRect(double angle, QPointF *corners) const;
    void updateBounds();
    // A finished rotation bitmap and the edit it was made for (called by the rotation work).
    void setRotatedPreview(const EditParams &params, const FImage &bitmap);
    bool isPreviewCurrent() const;
    // The crop reaches outside the turned picture, so canvas colour shows.
    bool isBackgroundVisible() const;
    // A scene point on the rotation zone: just outside the crop, or on the picture's border.
    bool hitTest(QPoint scenePos) const;
    // 45-degree sector (0 to 7) of the pointer around the picture's centre.
    int rotateCursorIndex() const;

    // The crop frame and its idle fade.
    void setOverlayMode(bool on);
    void setFade(double value);
    void scheduleFadeOut();
    void cancelFadeOut();

    // Crop operations (CropRotateItemCrop.cpp); rectangles in edit space, inclusive corners.
    void setCropRect(const QRect &r);
    void updateCenterLines();
    // Crop state for a new image.
    void reset();
    void beginModifyCrop(bool fromCurrent, bool manual);
    void endModifyCrop();
    void beginDragCrop(const QPoint &scenePos, double ratio);
    void beginMoveCrop(const QPoint &scenePos, bool vertical);
    void dragCrop(QPoint scenePos);
    void moveCropTo(const QPoint &topLeft);
    // One mouse step of an edge, corner or draw drag; anchor is the side or corner that stays.
    void moveCropEdge(const QPoint &scenePos, Qt::Alignment anchor, bool uniform, bool keepRatio,
                      bool symmetric);
    // A rectangle typed into the overlay's boxes.
    void applyCropRect(const QRect &r);
    void alignCrop(Qt::Alignment alignment);
    // Qt::AlignAbsolute when the crop has no alignment.
    Qt::Alignment cropAlignment() const;
    void setCropPortrait(bool portrait);
    // One-step undo; a second call redoes.
    void revertCropChange();
    void restoreAccepted();
    void resetToOriginal();
    void setAutocrop(Autocrop mode);
    void setAutocropOn(bool on);
    void setBackgroundColor(const QColor &colour);
    void enterDrawCropMode();
    void exitDrawCropMode();
    // The automatic rectangle at angle for the current mode and orientation; *zoom gets the
    // picture's extra scale. Needs a borrowed image.
    QRect autocropRect(double angle, double *zoom) const;

    bool isCropModifiedFromBounds() const;
    bool isAutocropOn() const { return autocropOn; }
    bool isRatioEditable() const;
    bool isModifiedFromAccepted() const;
    bool isModifiedFromOriginal() const;
    bool isAcceptedModified() const;
    Autocrop autocrop() const { return autocropMode; }
    // (-1, -1) without a borrowed image.
    QSize imageSize() const;

    // Rotation (CropRotateItemRotation.cpp).
    // The animated turn's end angle while it runs, else the angle.
    double angle() const;
    void setAngle(double angle);
    // The animated quarter turn; fitScale gives the item scale that shows a crop of that size.
    void rotate90(bool counterClockwise, std::function<double(QSize)> fitScale);
    void setRotAnim(double value);
    void startRotation();
    void beginDragRotate(const QPoint &scenePos);
    void dragRotate(const QPoint &scenePos, bool snap);
    // The end of every rotation.
    void finishRotation();

    // Callbacks filled by the controller; the empty ones are tested before a call.
    std::function<void()> backgroundColorChanged;
    std::function<void(bool)> autocropActiveChanged;
    Fn<void()> flashCrop;
    std::function<void(const QRect &)> cropSceneRectChanged = [](const QRect &) {};
    std::function<void(const QRect &)> cropChanged = [](const QRect &) {};
    std::function<void(bool)> overlayVisibleChanged;
    std::function<void()> ratioUnlockRequested;
    std::function<void(bool)> hCenterLineChanged;
    std::function<void(bool)> vCenterLineChanged;
    std::function<void()> cropModifyStarted;
    std::function<void()> rotateStarted;
    std::function<void()> cropModifyFinished;
    std::function<void(double)> fadeChanged;
    std::function<void()> zoomChanged;
    Fn<bool()> isOverlayBusy;

    // The borrowed image item, null while none is borrowed.
    SimpleItemGL *image = nullptr;
    // Shows the rotation bitmap; the controller clears it when the file changes.
    ImageItemGL *previewItem;
    // Canvas-coloured quad over the crop and the stencil shape of the mask; the controller shows
    // it in the crop states and hides it otherwise.
    ColorItem cropQuad;
    // Snapped minus unsnapped left, top, right and bottom edge; written by the lossless fix-up.
    int losslessOffsets[4] = {0, 0, 0, 0};

    // State read by the controller, the save works and the tests; only the item writes it.
    QRect crop;
    QRect acceptedCrop;
    QRect revertCrop;
    QRect cropAtStart;
    QRect bounds;
    QPointF imageCorners[4];
    QPointF boundsCentre;
    QPointF imageCentre;
    QPointF origin;
    double targetAngle = 0;
    double startAngle = 0;
    double animEndAngle = 0;
    double acceptedAngle = 0;
    double restoreAngle = 0;
    double imageScale = 1.0;
    Autocrop autocropMode = Autocrop::None;
    bool autocropOn = true;
    bool portrait = false;
    // 0 none, 1 drawing a crop, 2 drag rotation, 3 precise rotation.
    int interaction = 0;
    bool drawCropMode = false;
    bool pressOnRotateZone = false;
    bool interactionCancelled = false;
    bool overlayMode = true;
    double fade = 1.0;
    double outsideOpacity = 0.4;
    int cursorIndex = -1;
    QSize lastImageSize = QSize(-1, -1);

signals:
    void currCropChange(QRect crop);
    void currCropRectModifedFromBounds();
    void rotationStarted();
    void liveInteractionStarted();
    void liveInteractionFinished();
    void accepted();
    void rejected();
    void modifiedFromOriginalChanged(bool modified);
    void backgroundIsNowVisible();

public slots:
    // Abandons the running drag or rotation; its release still ends it.
    void cancelLiveInteraction();
    void accept();
    void reject();
    void beginRotatePrecise();
    void rotatePrecise(qreal delta);
    void endRotatePrecise();
    // Swaps the angle with the one before the last rotation.
    void toggleRestoreAngle();

protected:
    void timerEvent(QTimerEvent *e) override;

private slots:
    void onanimAngleFinished();

private:
    // The borrowed image's model-view matrix: turned, scaled and shifted into the crop.
    QMatrix4x4 imageTransform(bool pixelUnits) const;
    // The crop's top-left becomes the item's origin and the item takes the crop's geometry.
    void relayout();
    void reportCropSceneRect();
    void placeCropQuad();
    void placePreview();
    void fadeOut();
    void fadeIn();
    void startFadeTimer();
    // Ends a running quarter turn at once and delivers what it posted to this item.
    void completeRotation();
    void switchAutocropOff();
    // The stored form of a raw angle of 0 or more, in [0, 360).
    double stickyAngle(double raw) const;
    // Applies a raw angle: stored by the angle rule, automatic crop follows.
    void applyAngle(double raw);
    // The automatic rectangle at angle; the picture takes its zoom.
    QRect autocropZoomed(double angle);
    // The crop is not the image rectangle, or the picture is turned.
    bool modifiedState() const;
    QRect imageRect() const;
    bool isRotationRunning() const;

    double rotAnim = 0;
    QPointF rotCentreScene;
    double rotStartScale = 1.0;
    double rotEndScale = 1.0;
    QPoint previewPos;
    QRect previewRect;
    double previewAngle = 0;
    QColor previewColor;
    double previewScale = 0;
    QPropertyAnimation *rotAnimation;
    QPropertyAnimation *fadeAnimation;
    QPoint pressPos;
    QPoint pressPoint;
    double dragRatio = 1.0;
    bool verticalMove = false;
    QVector<QCursor> rotateCursors;
    QBasicTimer fadeTimer;
    // Where the image item lived before it was borrowed; it goes back there.
    QPointer<QObject> imageParent;
};
