#include "gl/GraphicsScene.h"

#include "app/LogCategories.h"

#include "app/Settings.h"
#include "gl/GLInfo.h"
#include "gl/SimpleItemGL.h"

#include <QDebug>
#include <QGLWidget>
#include <QGraphicsView>
#include <QPainter>
#include <QSettings>

#include <cmath>
#include <utility>

namespace {

enum class Side { Start, Centre, End };

// The nine anchors the background editor offers; false for any other value.
bool anchorSides(Qt::Alignment anchor, Side *h, Side *v)
{
    switch (int(anchor)) {
    case Qt::AlignTop | Qt::AlignLeft:
        *h = Side::Start;
        *v = Side::Start;
        return true;
    case Qt::AlignTop:
        *h = Side::Centre;
        *v = Side::Start;
        return true;
    case Qt::AlignTop | Qt::AlignRight:
        *h = Side::End;
        *v = Side::Start;
        return true;
    case Qt::AlignLeft:
        *h = Side::Start;
        *v = Side::Centre;
        return true;
    case Qt::AlignHCenter | Qt::AlignVCenter:
        *h = Side::Centre;
        *v = Side::Centre;
        return true;
    case Qt::AlignRight:
        *h = Side::End;
        *v = Side::Centre;
        return true;
    case Qt::AlignBottom | Qt::AlignLeft:
        *h = Side::Start;
        *v = Side::End;
        return true;
    case Qt::AlignBottom:
        *h = Side::Centre;
        *v = Side::End;
        return true;
    case Qt::AlignBottom | Qt::AlignRight:
        *h = Side::End;
        *v = Side::End;
        return true;
    default:
        return false;
    }
}

} // namespace

GraphicsScene::GraphicsScene(QObject *parent)
    : QGraphicsScene(parent)
    , bgLoader([this](const FImage &image) {
        uploadBgImage(image);
        update();
    })
{}

GraphicsScene::~GraphicsScene()
{
    if (bgTexture.id && makeCurrent())
        bgTexture.release();
}

void GraphicsScene::initGL(QSettings &settings)
{
    if (!quadVbo)
        quadVbo = GLTools::createQuadVBO(GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (SimpleItemGL *item : std::exchange(itemsAwaitingGL, {}))
        item->init();

    fastMipmaps = true;
    const QString name = videoName();
    const int n = settings.beginReadArray("videos");
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        if (settings.value("videoName", QString()).toString() == name) {
            fastMipmaps = settings.value("hasFastMipmaps", true).toBool();
            break;
        }
    }
    settings.endArray();
}

void GraphicsScene::disableFastMipmaps()
{
    fastMipmaps = false;
    const QString name = videoName();
    QSettings settings(settingsFilePath(), settingsFormat());
    const int n = settings.beginReadArray("videos");
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        settings.setArrayIndex(i);
        if (settings.value("videoName", QString()).toString() == name) {
            settings.setValue("hasFastMipmaps", false);
            found = true;
        }
    }
    settings.endArray();
    if (found)
        return;
    settings.beginWriteArray("videos");
    settings.setArrayIndex(n);
    settings.setValue("videoName", name);
    settings.setValue("hasFastMipmaps", false);
    settings.endArray();
}

QString GraphicsScene::videoName()
{
    return GLTools::rendererString() + QStringLiteral(" from ") + GLTools::vendorString();
}

void GraphicsScene::drawBackgroundGL(const QMatrix4x4 &projection, QPointF offset, float shiftY)
{
    const QColor &col = opts.bgcol;
    glClearColor(float(col.redF()), float(col.greenF()), float(col.blueF()), float(col.alphaF()));
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // An image that never arrived would sample as opaque black over the colour.
    if (!bgProgram || !bgTexture.id)
        return;

    glUseProgram(bgProgram->program);
    bgProgram->setAlpha(float(opts.trasp));
    bgProgram->bindBuffer(quadVbo);
    bgProgram->setPosPointer(8, 0);
    bgProgram->setCoordPointer(8, 0);
    bgProgram->setTexture(bgTexture.id);

    switch (opts.tileopts) {
    case TileNone: {
        static const GLfloat transparent[4] = {0, 0, 0, 0};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, transparent);
        break;
    }
    case TileStretch:
    case TileView:
        if (!bgTexture.mipmapped) {
            bgTexture.generateMipmaps();
            glBindTexture(GL_TEXTURE_2D, bgTexture.id);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        break;
    default:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        break;
    }

    const QSize viewport = viewportSize();
    const double W = viewport.width();
    const double H = viewport.height();
    const double tw = bgTexture.size.width();
    const double th = bgTexture.size.height();
    const double dy = shiftY;
    QSizeF quad(W, H);

    if (opts.tileopts == TileNone || opts.tileopts == TileRepeat) {
        // Even sides keep a centred image on whole pixels.
        const double W2 = double(int(W) & ~1);
        const double H2 = double(int(H) & ~1);
        quad = QSizeF(W2, H2);
        double x = 0;
        double y = 0;
        Side h = Side::Start;
        Side v = Side::Start;
        if (anchorSides(opts.anchor, &h, &v)) {
            x = h == Side::Start ? 0 : h == Side::End ? 1 - W2 / tw : (1 - W2 / tw) * 0.5;
            y = v == Side::Start ? 1 - H2 / th - dy / th
                : v == Side::End ? -dy / th
                                 : (1 - H2 / th) * 0.5 - dy / th;
        } else {
            const QGraphicsView *view = firstView();
            const double top = view ? view->viewport()->y() : 0;
            y = 1 - (H + top) / th - dy / th;
        }
        bgProgram->setCoordTrans(float(x), float(y), float(W2 / tw), float(H2 / th));
    } else if (opts.tileopts == TileStretch) {
        bgProgram->setCoordTrans(0, float(-dy / H), 1, 1);
    } else if (opts.tileopts == TileView) {
        const double sx = screenRect.x();
        const double sy = screenRect.y();
        const double sw = screenRect.width();
        const double sh = screenRect.height();
        const QGraphicsView *view = firstView();
        const QWidget *window = qobject_cast<const QWidget *>(parent());
        const QPointF windowPos = window ? QPointF(window->pos()) : QPointF();
        const double VW = view ? view->width() : W;
        const double VH = view ? view->height() : H;
        const double r = tw / th;
        double iw = 0;
        double ih = 0;
        double topEdge = 0;
        if (r >= 1) {
            if (sw / sh <= r) {
                iw = std::trunc(r * sh);
                ih = std::trunc(sh);
            } else {
                iw = std::trunc(sw);
                ih = std::trunc(sw / r);
            }
            topEdge = sy + sh - ih;
        } else {
            if (sw / sh > r) {
                iw = std::trunc(sw);
                ih = std::trunc(sw / r);
            } else {
                iw = std::trunc(r * sh);
                ih = std::trunc(sh);
            }
            topEdge = sy;
        }
        const double left = sx + (sw - iw) * 0.5;
        bgProgram->setCoordTrans(float((windowPos.x() - left) / iw),
                                 float(1 - ((VH + windowPos.y()) - topEdge + dy) / ih), float(VW / iw),
                                 float(VH / ih));
    }

    QMatrix4x4 mv;
    mv.translate(float(offset.x()), float(offset.y()));
    mv.scale(float(quad.width()), float(quad.height()), 1);
    bgProgram->setMV(mv.constData());
    bgProgram->setP(projection.constData());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    bgProgram->unbindBuffer();
}

void GraphicsScene::drawBackground(QPainter *painter, const QRectF &)
{
    paintGLLayer(painter);
}

void GraphicsScene::paintGLLayer(QPainter *painter)
{
    painter->beginNativePainting();
    makeCurrent();
    const QSize viewport = viewportSize();
    QMatrix4x4 projection;
    projection.ortho(0, viewport.width(), viewport.height(), 0, -1, 1);
    drawBackgroundGL(projection, QPointF(0, 0), 0);
    const QList<SimpleItemGL *> items = glItems;
    for (SimpleItemGL *item : items) {
        if (item->visible && item->opacity > 0)
            item->draw(projection);
    }
    painter->endNativePainting();
}

void GraphicsScene::addItemGL(SimpleItemGL *item)
{
    insertItemGL(glItems.size(), item);
}

void GraphicsScene::addItemGLAtBottom(SimpleItemGL *item)
{
    insertItemGL(0, item);
}

void GraphicsScene::insertItemGL(int index, SimpleItemGL *item)
{
    item->scene = this;
    if (makeCurrent())
        item->init();
    else
        itemsAwaitingGL.append(item); // the view's GL viewport comes later
    glItems.insert(index, item);
    updateView();
}

void GraphicsScene::removeItemGL(SimpleItemGL *item)
{
    glItems.removeOne(item);
    itemsAwaitingGL.removeOne(item);
    updateView();
}

void GraphicsScene::updateView()
{
    if (QGraphicsView *view = firstView())
        view->update();
}

void GraphicsScene::updateBgProgram()
{
    if (opts.imagepath.isEmpty()) {
        bgProgram = nullptr;
        return;
    }
    const int pixelShader = bgTexture.format == GL_RED ? 1 : opts.isgray ? 7 : 0;
    bgProgram =
        programManager.getProgram<GLTools::ProgramManager::BasicProgram>(0, nullptr, pixelShader, nullptr);
}

bool GraphicsScene::makeCurrent()
{
    const QGraphicsView *view = firstView();
    auto *gl = view ? qobject_cast<QGLWidget *>(view->viewport()) : nullptr;
    if (!gl)
        return false;
    gl->makeCurrent();
    return true;
}

void GraphicsScene::setBgOpts(const BgOpts &o)
{
    const bool bothEmpty = opts.imagepath.isEmpty() && o.imagepath.isEmpty();
    const bool unchanged =
        opts.imagepath.isEmpty() == o.imagepath.isEmpty() && opts.name == o.name && opts.bgcol == o.bgcol &&
        opts.logotype == o.logotype && opts.imagepath == o.imagepath &&
        (bothEmpty || (std::abs(opts.trasp - o.trasp) <= 0.001 && opts.isgray == o.isgray &&
                       opts.tileopts == o.tileopts && opts.anchor == o.anchor));
    if (unchanged)
        return;
    opts = o;
    setBgImage(opts.imagepath);
    // An unchanged picture keeps its program; a new grey flag still has to reach it.
    if (bgProgram)
        updateBgProgram();
    updateView();
}

void GraphicsScene::setBgCol(const QColor &col)
{
    if (col == opts.bgcol)
        return;
    opts.bgcol = col;
    updateView();
}

void GraphicsScene::setBgImage(const QString &imagepath)
{
    // The setting's path decides whether the image layer is drawn; a path that only came here
    // (the background panel's image choice) would otherwise never show.
    opts.imagepath = imagepath;
    if (imagepath.isEmpty()) {
        bgProgram = nullptr;
        updateView();
        return;
    }
    // Until a new picture is ready the previous one stays on screen.
    FImage image;
    switch (bgLoader.load(imagepath, &image)) {
    case BgImageLoader::Current:
        if (bgProgram)
            return;
        updateBgProgram();
        break;
    case BgImageLoader::Failed:
        updateBgProgram();
        break;
    case BgImageLoader::Decoded:
        uploadBgImage(image);
        break;
    case BgImageLoader::Pending:
        break;
    }
    updateView();
}

void GraphicsScene::uploadBgImage(const FImage &image)
{
    makeCurrent();
    const bool mipmaps = opts.tileopts == TileStretch || opts.tileopts == TileView;
    bgTexture.setImage(image, mipmaps, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    updateBgProgram();
    updateView();
}

void GraphicsScene::setBgTileOpts(TileOpts tile)
{
    if (tile == opts.tileopts)
        return;
    opts.tileopts = tile;
    updateView();
}

void GraphicsScene::setBgTransp(qreal val)
{
    if (val == opts.trasp)
        return;
    opts.trasp = val;
    updateView();
}

void GraphicsScene::setBgGray(bool g)
{
    if (g == opts.isgray)
        return;
    opts.isgray = g;
    updateBgProgram();
    updateView();
}

void GraphicsScene::setBgAnchor(Qt::Alignment anchor)
{
    if (anchor == opts.anchor)
        return;
    opts.anchor = anchor;
    updateView();
}

bool GraphicsScene::focusNextPrevChild(bool next)
{
    const bool result = QGraphicsScene::focusNextPrevChild(next);
    qCDebug(lcGl) << "bool GraphicsScene::focusNextPrevChild(bool)" << result;
    return result;
}

QGraphicsView *GraphicsScene::firstView() const
{
    const QList<QGraphicsView *> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

qreal GraphicsScene::devicePixelRatio() const
{
    const auto *parentView = qobject_cast<const QGraphicsView *>(parent());
    const QGraphicsView *view = parentView ? parentView : firstView();
    return view ? view->viewport()->devicePixelRatioF() : 1.0;
}

QSize GraphicsScene::viewportSize() const
{
    const auto *parentView = qobject_cast<const QGraphicsView *>(parent());
    const QGraphicsView *view = parentView ? parentView : firstView();
    return view ? view->viewport()->size() : QSize();
}
