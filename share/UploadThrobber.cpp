#include "share/UploadThrobber.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

UploadThrobber::UploadThrobber(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    resize(26, 26);
    setVisible(false);
    disc.addEllipse(QRectF(0, 0, 26, 26));

    uploadAnimation = new QPropertyAnimation(this, "upladingAnim", this);
    uploadAnimation->setStartValue(0.0);
    uploadAnimation->setEndValue(1.0);
    uploadAnimation->setDuration(900);
    uploadAnimation->setLoopCount(-1);

    angleAnimation = new QPropertyAnimation(this, "angle", this);
    angleAnimation->setStartValue(360.0);
    angleAnimation->setEndValue(0.0);
    angleAnimation->setDuration(1700);
    angleAnimation->setLoopCount(-1);
}

void UploadThrobber::setUpladingAnim(qreal value)
{
    m_upladingAnim = value;
    update();
}

void UploadThrobber::setAngle(qreal value)
{
    m_angle = value;
    update();
}

void UploadThrobber::showError(const QString &message)
{
    if (m_state == Error)
        return;
    enter(Error, true, errorPixmap, QStringLiteral(":/uploadererr.png"), message);
}

void UploadThrobber::showUploading()
{
    if (m_state == Uploading)
        return;
    enter(Uploading, true, readyPixmap, QStringLiteral(":/up.png"),
          tr("<b>Uploading...</b><br><i>Click to cancel</i>."));
    uploadAnimation->start();
}

void UploadThrobber::showBusy()
{
    ++m_busyCount;
    if (m_state == Busy)
        return;
    enter(Busy, false, busyPixmap, QStringLiteral(":/throb.png"), QString());
    angleAnimation->start();
}

void UploadThrobber::showSuccess()
{
    if (m_state == Success)
        return;
    enter(Success, true, successPixmap, QStringLiteral(":/uploadersuccess.png"),
          tr("Upload <b>Successful</b>."));
}

void UploadThrobber::showClear()
{
    if (m_state == Clear)
        return;
    m_state = Clear;
    QWidget::setVisible(false);
    resetAnimations();
}

void UploadThrobber::showReady()
{
    if (m_state == Ready)
        return;
    m_busyCount = qMax(0, m_busyCount - 1);
    if (m_busyCount > 0)
        return;
    enter(Ready, false, readyPixmap, QStringLiteral(":/up.png"), QString());
}

void UploadThrobber::setVisible(bool visible)
{
    if (visible && m_state == Clear)
        return;
    QWidget::setVisible(visible);
}

void UploadThrobber::enter(State state, bool enabled, QPixmap &image, const QString &imagePath,
                           const QString &tip)
{
    m_state = state;
    setVisible(true);
    setEnabled(enabled);
    resetAnimations();
    if (image.isNull())
        image.load(imagePath);
    currentPixmap = image;
    setToolTip(tip);
    update();
}

void UploadThrobber::resetAnimations()
{
    uploadAnimation->stop();
    uploadAnimation->setCurrentTime(uploadAnimation->duration());
    angleAnimation->stop();
}

bool UploadThrobber::pointerOnDisc() const
{
    return testAttribute(Qt::WA_UnderMouse) && disc.contains(QPointF(mapFromGlobal(QCursor::pos())));
}

void UploadThrobber::mousePressEvent(QMouseEvent *)
{
    if (uploadAnimation->state() == QAbstractAnimation::Running)
        uploadAnimation->pause();
}

void UploadThrobber::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && disc.contains(QPointF(e->pos()))) {
        emit canceled();
        showReady();
    } else if (uploadAnimation->state() == QAbstractAnimation::Paused) {
        uploadAnimation->resume();
    }
}

void UploadThrobber::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void UploadThrobber::leaveEvent(QEvent *)
{
    update();
}

const QPixmap &UploadThrobber::closeMark()
{
    if (closePixmap.isNull()) {
        const QImage alpha(QStringLiteral(":/alphas/close.png"));
        QImage mark(alpha.size(), QImage::Format_ARGB32);
        mark.fill(Qt::black);
        mark.setAlphaChannel(alpha.convertToFormat(QImage::Format_Alpha8));
        closePixmap = QPixmap::fromImage(mark);
    }
    return closePixmap;
}

void UploadThrobber::paintArrows(QPainter &p, QPoint middle)
{
    struct Copy
    {
        int offset; // -4 top, 0 middle, 4 bottom
        qreal away; // opacity with the pointer off the disc
        qreal on;   // and on it
    };
    static const Copy phases[4][3] = {
        {{0, 0.15, 0.015}, {-4, 0.25, 0.025}, {4, 1.0, 0.2}},
        {{4, 0.4, 0.04}, {-4, 0.15, 0.015}, {0, 1.0, 0.2}},
        {{4, 0.25, 0.025}, {0, 0.45, 0.045}, {-4, 1.0, 0.2}},
        {{4, 0.15, 0.015}, {0, 0.25, 0.025}, {-4, 0.4, 0.04}},
    };
    const qreal phase = m_upladingAnim;
    const int row = phase < 0.25 ? 0 : phase < 0.5 ? 1 : phase < 0.75 ? 2 : 3;
    const bool onDisc = pointerOnDisc();
    for (const Copy &copy : phases[row]) {
        p.setOpacity(onDisc ? copy.on : copy.away);
        p.drawPixmap(middle + QPoint(0, copy.offset), currentPixmap);
    }
    if (onDisc) {
        const QPixmap &mark = closeMark();
        p.setOpacity(1);
        p.drawPixmap(width() / 2 - mark.width() / 2, height() / 2 - mark.height() / 2, mark);
    }
}

void UploadThrobber::paintEvent(QPaintEvent *)
{
    if (m_state == Clear)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    static const QColor discColours[] = {QColor(),
                                         QColor(255, 255, 255, 30),
                                         QColor(242, 46, 82, 128),
                                         QColor(255, 255, 255, 168),
                                         QColor(255, 255, 255, 30),
                                         QColor(89, 242, 34, 128)};
    p.fillPath(disc, discColours[m_state]);
    const QSize image = currentPixmap.size();
    const QPoint origin(width() / 2 - image.width() / 2, height() / 2 - image.height() / 2);
    switch (m_state) {
    case Success:
    case Error:
        p.drawPixmap(origin, currentPixmap);
        break;
    case Busy: {
        const QPointF centre(origin.x() + image.width() / 2, origin.y() + image.height() / 2);
        p.translate(centre);
        p.rotate(m_angle);
        p.translate(-centre);
        p.setOpacity(0.2);
        p.drawPixmap(origin, currentPixmap);
        break;
    }
    case Ready:
        p.setOpacity(0.35);
        p.drawPixmap(origin + QPoint(0, -4), currentPixmap);
        p.setOpacity(7.0 / 30);
        p.drawPixmap(origin, currentPixmap);
        p.setOpacity(7.0 / 60);
        p.drawPixmap(origin + QPoint(0, 4), currentPixmap);
        break;
    case Uploading:
        paintArrows(p, origin);
        break;
    case Clear:
        break;
    }
}
