#include "items/ToolTipWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>

namespace {
constexpr int hideDelay = 350;
const QColor bubbleColor(170, 170, 170);

QRect screenOf(const QPoint &p)
{
    QScreen *screen = QGuiApplication::screenAt(p);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
} // namespace

ToolTipWidget::ToolTipWidget()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MacNoShadow);
    setStyleSheet(
        QStringLiteral("QLabel {font-size: 13px;padding-top: 4px;padding-bottom: 6px;padding-left: 6px;"
                       "padding-right: 6px;background-color: transparent;}"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, &ToolTipWidget::onLinkActivated);
    connect(this, &QLabel::linkHovered, this, &ToolTipWidget::onLinkHovered);
}

ToolTipWidget *ToolTipWidget::instance()
{
    // Lives for the run; top-level widgets must not outlive the application object, so it is
    // never destroyed by a static destructor.
    static ToolTipWidget *tip = new ToolTipWidget;
    return tip;
}

bool ToolTipWidget::isShown()
{
    return instance()->isVisible();
}

void ToolTipWidget::showText(const QString &html, QPoint globalPos)
{
    ToolTipWidget *tip = instance();
    if (tip->isVisible() && tip->text() == html)
        return;
    tip->hide();
    const QPoint cursor = QCursor::pos();
    if (globalPos.isNull())
        globalPos = cursor + QPoint(5, 21);
    tip->move(globalPos);
    tip->setText(html);
    const QSize hint = tip->sizeHint();
    tip->resize(hint);
    const QRect screen = screenOf(globalPos);
    QPoint p = globalPos;
    if (!screen.isNull()) {
        p.setX(qMin(p.x(), screen.right() - hint.width()));
        if (p.y() > screen.bottom() - hint.height())
            p.setY(cursor.y() - hint.height() - 2);
    }
    tip->move(p);
    tip->show();
}

void ToolTipWidget::hideText()
{
    instance()->hide();
}

void ToolTipWidget::hideLater()
{
    instance()->hideTimer.start(hideDelay, instance());
}

void ToolTipWidget::stopHideTimer()
{
    instance()->hideTimer.stop();
}

void ToolTipWidget::stopShowTimer()
{
    instance()->showTimer.stop();
}

void ToolTipWidget::leaveLater()
{
    stopShowTimer();
    hideLater();
}

QSize ToolTipWidget::sizeHint() const
{
    return QLabel::sizeHint() + QSize(2, 2);
}

void ToolTipWidget::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != hideTimer.timerId())
        return;
    hideTimer.stop();
    hide();
}

void ToolTipWidget::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    const int w = width();
    const int h = height();
    auto band = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); };
    QRegion mask;
    mask += band(0, -1, w - 8, 0);
    mask += band(0, 1, w - 6, 1);
    mask += band(0, 2, w - 5, 2);
    mask += band(0, 3, w - 4, 4);
    mask += band(0, 5, w - 3, h - 8);
    mask += band(1, h - 7, w - 4, h - 6);
    mask += band(2, h - 5, w - 5, h - 5);
    mask += band(3, h - 4, w - 6, h - 4);
    mask += band(5, h - 3, w - 8, h - 3);
    setMask(mask);

    QPainterPath path;
    path.moveTo(0, 0);
    path.arcTo(QRectF(w - 17, 0, 14, 14), -270, -90);
    path.arcTo(QRectF(w - 17, h - 17, 14, 14), 0, -90);
    path.arcTo(QRectF(0, h - 17, 14, 14), -90, -90);
    path.closeSubpath();
    borderPath = path;
}

void ToolTipWidget::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.fillRect(rect(), bubbleColor);
        p.setBrush(Qt::NoBrush);
        QLinearGradient gradient(0, 0, width() - 1, height() - 1);
        gradient.setColorAt(0, bubbleColor.lighter(140));
        gradient.setColorAt(1, Qt::transparent);
        p.setPen(QPen(QBrush(gradient), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawPath(borderPath.translated(0.5, 0.5));
    }
    QLabel::paintEvent(e);
}

void ToolTipWidget::onLinkActivated(const QString &link)
{
    QApplication::restoreOverrideCursor();
    hide();
    const QUrl url(link);
    if (!url.isValid())
        return;
    if (!url.scheme().isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString(), tr("Comming soon!"));
    box.exec();
}

void ToolTipWidget::onLinkHovered(const QString &link)
{
    if (!link.isEmpty())
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::restoreOverrideCursor();
}
