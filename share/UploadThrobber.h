#pragma once
// The share window's small state disc: ready to post, busy loading the account, uploading (then
// it is the cancel button), succeeded, or failed with its message as the tooltip. The window
// drives it through the slots; it changes state by itself only when clicked. GUI thread only.
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

class UploadThrobber : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal upladingAnim READ upladingAnim WRITE setUpladingAnim)
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)

public:
    enum State { Clear, Ready, Error, Uploading, Busy, Success };

    explicit UploadThrobber(QWidget *parent);

    State state() const { return m_state; }
    // How many busy periods are open; read by tests.
    int busyCount() const { return m_busyCount; }

    qreal upladingAnim() const { return m_upladingAnim; }
    void setUpladingAnim(qreal value);
    qreal angle() const { return m_angle; }
    void setAngle(qreal value);

public slots:
    // Keeps the first message while an error already shows.
    void showError(const QString &message);
    void showUploading();
    // Counted: every call needs its own showReady.
    void showBusy();
    void showSuccess();
    void showClear();
    void showReady();
    // A request to show is ignored while the state is Clear.
    void setVisible(bool visible) override;

signals:
    void canceled();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // Stores the state, shows the disc and sets what every shown state sets.
    void enter(State state, bool enabled, QPixmap &image, const QString &imagePath, const QString &tip);
    void resetAnimations();
    bool pointerOnDisc() const;
    void paintArrows(QPainter &p, QPoint middle);
    const QPixmap &closeMark();

    State m_state = Clear;
    QPixmap readyPixmap;
    QPixmap busyPixmap;
    QPixmap successPixmap;
    QPixmap errorPixmap;
    QPixmap currentPixmap;
    QPixmap closePixmap;
    qreal m_upladingAnim = 0;
    qreal m_angle = 0;
    QPropertyAnimation *uploadAnimation = nullptr;
    QPropertyAnimation *angleAnimation = nullptr;
    QPainterPath disc;
    int m_busyCount = 0;
};
