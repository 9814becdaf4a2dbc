#pragma once
// The album card in the middle of the share window: the picture on its front with a hover
// overlay (file name, album button and menu, say button), the caption editor on its back, a
// perspective turn between the two and a pop-in on the first show. The window hands in the
// preview, the file name and the album menu's actions and reads back the album and the caption;
// the card knows no upload service. GUI thread only.
#include "items/ClickArea.h"

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class Message;
class PopupMenu;
class QAction;
class QPropertyAnimation;

class ShareItem : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)
    Q_PROPERTY(qreal hover READ hover WRITE setHover)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

public:
    // Nothing is laid out until the window writes pictureRect and resizes the card.
    ShareItem(QWidget *parent, int cornerRadius, qreal margin);
    ~ShareItem() override;

    // Scaled by the caller to fit pictureRect; a null pixmap leaves the amber ground.
    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return preview; }
    void setFileName(const QString &name);
    // Empty is the service's default album, shown as "Default".
    void setAlbum(const QString &name);
    QString album() const { return m_album; }
    // The caption; empty while the editor shows its placeholder.
    QString message() const;
    void clearMessage();
    // False while an upload runs: the buttons and the editor stop taking input.
    void setControlsEnabled(bool enabled);
    void setAlbumsProvider(std::function<QList<QAction *>()> provider);
    void setAlbumMenuClosedHandler(std::function<void()> handler);
    // Turns the card to the picture, as the editor's confirm does.
    void confirmMessage();
    // Replaces the entries of the open album menu (the albums arrived while it showed a placeholder).
    void updateAlbumMenu(const QList<QAction *> &actions);

    qreal angle() const { return m_angle; }
    void setAngle(qreal angle);
    qreal hover() const { return m_hover; }
    void setHover(qreal hover);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    const int pictureInset = 17; // the picture starts this far below the card's top
    QRect pictureRect;           // written by the share window before it resizes the card

public slots:
    void switchToFront();
    void switchToBack();

private slots:
    void onAnimShowStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);
    void onAlbumMenuItemActivated(QAction *action);
    void onAlbumMenuClosed();

protected:
    // Event handlers, in ShareItemInput.cpp but painting and resizing.
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void layoutFileName();
    void layoutAlbum();
    void renderFrontFace();
    void paintOverlay(QPainter &p);
    void snapshotEditor();
    void openAlbumMenu(QPoint pos);
    QString sayToolTip() const;

    bool pressAccepted = false;
    int cornerRadius;
    qreal margin;
    QPainterPath outline;
    QString fileName;
    QRect fileNameRect;
    QPainterPath fileNamePill;
    QIcon albumIcon;
    QString m_album;
    QRect albumTextRect;
    ClickArea<QRect> albumButton;
    QPainterPath albumButtonPath;
    QIcon sayIcon;
    QIcon sayEmptyIcon;
    QIcon sayFullIcon;
    ClickArea<QRect> sayButton;
    QIcon menuArrowIcon;
    bool backFace = false;
    bool flipping = false;
    bool showPending = true;
    bool controlsEnabled = true;
    QPixmap preview;
    QPixmap frontFace;
    QPixmap editorSnapshot;
    Message *editor = nullptr;
    qreal m_angle = 0;
    QPropertyAnimation *angleAnimation = nullptr;
    qreal m_hover = 0;
    QPropertyAnimation *hoverAnimation = nullptr;
    QBasicTimer showTimer;
    QBasicTimer hideTimer;
    qreal m_scale = 0;
    QPropertyAnimation *scaleAnimation = nullptr;
    QPointer<PopupMenu> albumMenu;
    std::function<QList<QAction *>()> albumsProvider;
    std::function<void()> albumMenuClosed;
};
