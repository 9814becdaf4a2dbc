#pragma once
// The one scene of the main view. Its drawBackground paints the whole GL layer of a frame: the
// background colour and image, then every GL item in list order; Qt paints the HUD on top.
#include <GL/glew.h>

#include "app/FImage.h"
#include "background/BgOpts.h"
#include "gl/BgImageLoader.h"
#include "gl/GLPrograms.h"
#include "gl/GLTexture.h"

#include <QGraphicsScene>
#include <QList>
#include <QMatrix4x4>
#include <QPointer>
#include <QRectF>

#include <functional>

class QGraphicsView;
class QSettings;
class SimpleItemGL;
class ToolTipEvent;

class GraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphicsScene(QObject *parent = nullptr);
    ~GraphicsScene() override;

    // Once, with the context current, after the OpenGL check. GL items added before the view had
    // its GL viewport are set up here.
    void initGL(QSettings &settings);
    bool hasFastMipmaps() const { return fastMipmaps; }
    // Remembers for this graphics card that mipmapped uploads are slow.
    void disableFastMipmaps();
    // GL_RENDERER " from " GL_VENDOR; needs a current context.
    static QString videoName();

    // Draws the background into the current GL target.
    void drawBackgroundGL(const QMatrix4x4 &projection, QPointF offset, float shiftY);
    // The whole GL layer through painter (the background, then the GL items), without the HUD.
    void paintGLLayer(QPainter *painter);

    // The scene does not own its GL items.
    void addItemGL(SimpleItemGL *item);
    void addItemGLAtBottom(SimpleItemGL *item);
    void removeItemGL(SimpleItemGL *item);
    const QList<SimpleItemGL *> &itemsGL() const { return glItems; }

    void updateView();
    void updateBgProgram();
    const BgOpts &bgOpts() const { return opts; }
    // The colour the background is cleared to while no picture of its own is drawn over it;
    // invalid when one is.
    QColor plainBackground() const { return bgProgram && bgTexture.id ? QColor() : opts.bgcol; }
    // Makes the GL context of the first view's viewport current; false without one.
    bool makeCurrent();
    // Device pixels per scene pixel of the viewport the frame is drawn into; 1 without a view.
    qreal devicePixelRatio() const;

public slots:
    void setBgOpts(const BgOpts &opts);
    void setBgCol(const QColor &col);
    void setBgImage(const QString &imagepath);
    void setBgTileOpts(TileOpts tile);
    void setBgTransp(qreal val);
    void setBgGray(bool g);
    void setBgAnchor(Qt::Alignment anchor);

signals:
    // A double click that no graphics item and no GL item took.
    void backgroundDoubleClicked();

protected slots:
    bool focusNextPrevChild(bool next);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;

    // Graphics items get input first; what they leave goes to the GL items, topmost first.
    bool event(QEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

public:
    bool continueHover = false;
    bool keepGlHover = false;
    GLTools::ProgramManager programManager;
    bool suppressItemUpdates = false;
    QRectF screenRect = QRectF(0, 0, 0, 0);
    bool keyAccepted = false;

private:
    QGraphicsView *firstView() const;
    // The size of the viewport that the frame is drawn into.
    QSize viewportSize() const;
    void insertItemGL(int index, SimpleItemGL *item);
    // The graphics items' own tooltips first, then the GL items', topmost first.
    bool toolTipEvent(ToolTipEvent *event);
    // Hover enter, move and leave of the GL items under the pointer.
    void trackGlHover(QGraphicsSceneMouseEvent *event);
    // Offers event to the enabled graphics items under scenePos, topmost first, each after
    // placePos has put the item's own position into the event; true when one accepted it.
    bool offerToGraphicsItems(QEvent *event, const QPointF &scenePos,
                              const std::function<void(QGraphicsItem *)> &placePos);
    void uploadBgImage(const FImage &image);

    QList<SimpleItemGL *> glItems;
    QList<SimpleItemGL *> itemsAwaitingGL; // added without a GL viewport: initGL sets them up
    QPointer<SimpleItemGL> hoveredItem;
    QPointer<SimpleItemGL> grabberItem;
    GLuint quadVbo = 0;
    GLTools::Texture bgTexture;
    GLTools::ProgramManager::BasicProgram *bgProgram = nullptr;
    bool fastMipmaps = true;
    BgOpts opts;
    BgImageLoader bgLoader;
};
