#pragma once
// The product logo, centred in the scene, working as a button: dim while inactive, brighter
// while active, brightest under the mouse; a press and release inside it while active clicks.
#include "background/BgOpts.h"
#include "gl/GLTexture.h"
#include "gl/SimpleItemGL.h"

#include <QColor>
#include <QImage>
#include <QPropertyAnimation>
#include <QRectF>

class LogoItemGL : public SimpleItemGL
{
    Q_OBJECT
    Q_PROPERTY(qreal activeStrength READ activeStrength WRITE setActiveStrength)

public:
    LogoItemGL();

    // 0 off, 0.5 active, 1 active and under the mouse.
    qreal activeStrength() const { return strength; }
    void setActiveStrength(qreal value);
    // Stays set while a deactivation fades the logo out.
    bool isActive() const { return active; }
    // The highlight falls back to the active level, as when the mouse leaves, the cursor left
    // as it is; nothing while inactive.
    void animateToRest();
    // Sets the active flag alone, without the highlight's animation; false when it already was.
    bool setActiveFlag(bool on);

    void setVisible(bool v) override;
    void init() override;
    void releaseGL() override;
    void draw(const QMatrix4x4 &projection) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hoverEnterEvent(QMouseEvent *e) override;
    void hoverLeaveEvent() override;
    // The tooltip shows only while the logo is active.
    bool event(QEvent *e) override;

signals:
    void clicked();

public slots:
    // Centres the logo in a rectangle of r's size.
    void setTargetRect(const QRectF &r);
    void setActive(bool on);
    void setHidden(bool v);
    void setBgCol(const QColor &col);
    void setType(LogoType t);

private slots:
    void onAnimActiveFinished();

private:
    void activate();
    void deactivate();
    void loadImages();
    void paintBackground();
    void uploadBackground();
    // Runs the strength from its present value to end, forward.
    void animateForward(qreal end);
    // Runs the strength from its present value down to end, backward.
    void animateBackward(qreal end);
    bool runsBackward() const;
    void centreIn(const QSizeF &area);

    GLuint quadBuffer = 0;
    GLTools::Texture activeImage;
    GLTools::Texture logoImage;
    GLTools::Texture backgroundTexture;
    QImage background;
    QColor bgCol = Qt::red;
    bool backgroundDirty = true;
    qreal strength = 0;
    QPropertyAnimation activeAnimation;
    bool active = false;
    bool deactivating = false;
    LogoType type = LogoLarge;
    bool programFailureLogged = false;
};
