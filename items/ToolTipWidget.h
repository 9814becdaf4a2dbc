#pragma once
// The one rich tooltip window of the program: a frameless translucent label with a rounded
// outline. Its text may hold links, so it stays up while the pointer is over it. The show delay
// is run by the application object with showTimer; the window itself runs the delayed hide.
#include <QBasicTimer>
#include <QLabel>
#include <QPainterPath>

class ToolTipWidget : public QLabel
{
    Q_OBJECT

public:
    static ToolTipWidget *instance();
    static QWidget *widget() { return instance(); }
    static bool isShown();
    // globalPos (0, 0) places the tip next to the pointer.
    static void showText(const QString &html, QPoint globalPos = QPoint());
    static void hideText();
    static void hideLater();
    static void stopHideTimer();
    static void stopShowTimer();

    QSize sizeHint() const override;

public slots:
    // Stops a pending show and hides after the delay: the pointer left a window whose buttons
    // have tips. Windows below the HUD kit call it by name.
    void leaveLater();

public:
    QBasicTimer hideTimer;
    QBasicTimer showTimer;

protected:
    void timerEvent(QTimerEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private slots:
    void onLinkActivated(const QString &link);
    void onLinkHovered(const QString &link);

private:
    ToolTipWidget();

    QPainterPath borderPath;
};
