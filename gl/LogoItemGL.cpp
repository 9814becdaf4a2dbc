#include "gl/LogoItemGL.h"

#include "app/LogCategories.h"

#include "app/EventTypes.h"
#include "app/ImageFormats.h"
#include "gl/GraphicsScene.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The item is this much larger than a small logo, so the logo sits inside its background.
const int smallLogoMargin = 18;

// The image's size, or (0, 0) when it could not be read.
QSize upload(GLTools::Texture &texture, const QString &resource)
{
    const FImage image = loadFImage(resource);
    texture.setImage(image, false, false);
    return QSize(int(image.width()), int(image.height()));
}

} // namespace

LogoItemGL::LogoItemGL()
{
    activeAnimation.setParent(this);
    activeAnimation.setTargetObject(this);
    activeAnimation.setPropertyName("activeStrength");
    activeAnimation.setDuration(150);
    connect(&activeAnimation, &QPropertyAnimation::finished, this, &LogoItemGL::onAnimActiveFinished);
}

void LogoItemGL::setActiveStrength(qreal value)
{
    if (value == strength)
        return;
    strength = value;
    update();
}

void LogoItemGL::setTargetRect(const QRectF &r)
{
    centreIn(r.size());
}

void LogoItemGL::setActive(bool on)
{
    if (on)
        activate();
    else
        deactivate();
}

void LogoItemGL::setHidden(bool v)
{
    setVisible(!v);
}

void LogoItemGL::setBgCol(const QColor &col)
{
    if (col == bgCol)
        return;
    bgCol = col;
    backgroundDirty = true;
    updateViewport();
}

void LogoItemGL::setType(LogoType t)
{
    if (t == type)
        return;
    type = t;
    if (type == LogoNone) {
        setVisible(false);
    } else {
        backgroundDirty = true;
        // Before init there is no context; init loads the images then.
        if (scene && scene->makeCurrent())
            loadImages();
    }
    updateViewport();
}

void LogoItemGL::setVisible(bool v)
{
    if (v && type == LogoNone)
        return;
    SimpleItemGL::setVisible(v);
}

void LogoItemGL::init()
{
    if (!quadBuffer)
        quadBuffer = GLTools::createQuadVBO(GL_STATIC_DRAW);
    loadImages();
}

void LogoItemGL::releaseGL()
{
    glDeleteBuffers(1, &quadBuffer);
    quadBuffer = 0;
    activeImage.release();
    logoImage.release();
    backgroundTexture.release();
    backgroundDirty = true;
}

void LogoItemGL::draw(const QMatrix4x4 &projection)
{
    if (!scene)
        return;
    if (backgroundDirty)
        uploadBackground();
    using Program = GLTools::ProgramManager::BasicProgram;
    Program *program = scene->programManager.getProgram<Program>(0, nullptr, 0, nullptr);
    if (!program) {
        // Drawn every frame: one line in the log is enough.
        if (!programFailureLogged)
            qCWarning(lcGl, "LogoItemGL: failed to create shader; the logo is not drawn");
        programFailureLogged = true;
        return;
    }

    glUseProgram(program->program);
    program->setCoordTrans(0, 0, 1, 1);
    program->bindBuffer(quadBuffer);
    program->setPosPointer(0, 0);
    program->setCoordPointer(0, 0);
    program->setP(projection.constData());
    auto drawTexture = [&](const GLTools::Texture &texture, qreal alpha) {
        if (!texture.id)
            return;
        program->setAlpha(float(alpha));
        program->setTexture(texture.id);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    };

    program->setMV(modelView(false));
    drawTexture(backgroundTexture, opacity);

    QMatrix4x4 logo;
    logo.translate(float(pos.x() + size.width() * 0.5 - activeImage.size.width() / 2),
                   float(pos.y() + size.height() * 0.5 - activeImage.size.height() / 2));
    logo.scale(float(logoImage.size.width()), float(logoImage.size.height()));
    program->setMV(logo.constData());
    drawTexture(logoImage, opacity * 0.5 * (1 - strength));
    if (strength > 0)
        drawTexture(activeImage, strength * opacity);
    program->unbindBuffer();
}

void LogoItemGL::mousePressEvent(QMouseEvent *e)
{
    // An inactive logo leaves the press to what lies below it.
    e->setAccepted(active);
}

void LogoItemGL::mouseReleaseEvent(QMouseEvent *e)
{
    if (active && contains(e->localPos()))
        emit clicked();
}

void LogoItemGL::hoverEnterEvent(QMouseEvent *)
{
    // While fading out or back to rest the hover does not count.
    if (!active || runsBackward())
        return;
    setCursorShape(Qt::PointingHandCursor);
    animateForward(1.0);
}

void LogoItemGL::hoverLeaveEvent()
{
    if (!active)
        return;
    unsetCursor();
    animateToRest();
}

void LogoItemGL::animateToRest()
{
    if (active && !runsBackward())
        animateBackward(0.5);
}

bool LogoItemGL::setActiveFlag(bool on)
{
    if (active == on)
        return false;
    // A fade-out still running no longer decides the flag.
    deactivating = false;
    active = on;
    update();
    return true;
}

bool LogoItemGL::event(QEvent *e)
{
    if (e->type() == EventTypes::toolTip())
        return active;
    return SimpleItemGL::event(e);
}

void LogoItemGL::onAnimActiveFinished()
{
    if (!deactivating)
        return;
    deactivating = false;
    active = false;
    update();
}

void LogoItemGL::activate()
{
    // A deactivation still fading out turns round instead of ending inactive.
    if (active && !deactivating)
        return;
    active = true;
    deactivating = false;
    update();
    animateForward(isUnderMouse() ? 1.0 : 0.5);
}

void LogoItemGL::deactivate()
{
    if (!active || deactivating)
        return;
    deactivating = true;
    animateBackward(0.0);
}

void LogoItemGL::loadImages()
{
    QSize itemSize(-1, -1);
    if (type == LogoLarge) {
        upload(activeImage, QStringLiteral(":/lumoOn.png"));
        itemSize = upload(logoImage, QStringLiteral(":/lumo.png"));
    } else if (type == LogoSmallInset || type == LogoSmall) {
        upload(activeImage, QStringLiteral(":/lu32.png"));
        itemSize =
            upload(logoImage, QStringLiteral(":/lu32-logo.png")) + QSize(smallLogoMargin, smallLogoMargin);
    }
    background = QImage(itemSize, QImage::Format_ARGB32);
    setSize(itemSize);
    if (scene)
        centreIn(scene->sceneRect().size());
}

void LogoItemGL::paintBackground()
{
    if (background.isNull())
        return;
    background.fill(Qt::transparent);
    if (type != LogoLarge && type != LogoSmallInset)
        return;
    const int w = background.width();
    const int h = background.height();
    QPainter painter(&background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bgCol);
    // Texture rows run bottom-up: paint the picture upside down.
    painter.translate(0, h);
    painter.scale(1, -1);
    const QRectF shape = type == LogoLarge ? QRectF(0, 0, w, h) : QRectF(4, 5, w - 7, h - 8);
    painter.drawRoundedRect(shape, 5, 5, Qt::AbsoluteSize);
}

void LogoItemGL::uploadBackground()
{
    paintBackground();
    backgroundTexture.setImage(background, false, true);
    backgroundDirty = false;
}

void LogoItemGL::animateForward(qreal end)
{
    activeAnimation.stop();
    activeAnimation.setDirection(QAbstractAnimation::Forward);
    activeAnimation.setStartValue(strength);
    activeAnimation.setEndValue(end);
    activeAnimation.start();
}

void LogoItemGL::animateBackward(qreal end)
{
    // Backward runs start at the end value, which is the present strength: no jump.
    activeAnimation.stop();
    activeAnimation.setDirection(QAbstractAnimation::Backward);
    activeAnimation.setStartValue(end);
    activeAnimation.setEndValue(strength);
    activeAnimation.start();
}

bool LogoItemGL::runsBackward() const
{
    return activeAnimation.state() == QAbstractAnimation::Running &&
           activeAnimation.direction() == QAbstractAnimation::Backward;
}

void LogoItemGL::centreIn(const QSizeF &area)
{
    setPos(int(area.width() * 0.5 - size.width() * 0.5), int(area.height() * 0.5 - size.height() * 0.5));
}
