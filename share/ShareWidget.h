#pragma once
// The frameless share window: a dark card with the album card, the upload disc, the provider's
// icon, the profile picture, a close cross and the Post|Close pill. It keeps only what it shows
// (whether an upload runs, the action text); the upload controller fills it, listens to its
// signals and reports an upload's progress back. A file or image also arrives by paste or drop
// (ShareWidgetPaste.cpp). GUI thread only.
#include "items/ClickArea.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class ShareItem;
class UploadThrobber;

class ShareWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ShareWidget(QWidget *parent = nullptr);

    void setServiceIcon(const QPixmap &icon);
    void setProfilePicture(const QPixmap &picture);
    bool hasProfilePicture() const { return !profilePicture.isNull(); }
    void setUserName(const QString &name);
    bool hasUserName() const { return !userName.isEmpty(); }
    // Lays the pill out again; the current text changes nothing.
    void setButtonText(const QString &text);
    QString actionText() const { return buttonText; }

    // The upload's progress, from the controller.
    void uploadStarted();
    void uploadSucceeded();
    void uploadFailed(const QString &message);
    // These two are ignored while an upload runs.
    void resetState();
    void showBusy();
    bool isUploading() const { return uploading; }
    bool isShowingSuccess() const;

    // The album card; made again when somebody deleted it, as are the calls that need it.
    ShareItem *item();
    UploadThrobber *uploadThrobber() const { return throbber; }
    QSize previewSize();
    void setPreview(const QPixmap &preview);
    bool isPreviewEmpty() const;
    void setFileName(const QString &name);
    void setAlbumName(const QString &name);
    QString albumName() const;
    QString message() const;
    void clearCaption();
    void setAlbumsProvider(std::function<QList<QAction *>()> provider);
    void setAlbumMenuClosedHandler(std::function<void()> handler);
    void setAlbums(const QList<QAction *> &actions);

    // Written by the upload controller; empty callbacks are skipped.
    QString serviceName;                              // in the action half's tooltip
    std::function<bool(const QString &)> canAccept;   // may a dropped or pasted file be taken
    std::function<void(const QString &)> fileDropped; // a dropped or pasted file
    std::function<void(const QImage &)> pasteImage;   // an image from the clipboard
    QAction *pasteAction = nullptr;

public slots:
    // Back to ready, whatever the state, with canceled().
    void cancel();
    // Ends caption editing; the Ctrl+Enter keys while the editor holds them too.
    void confirmItemMessage();
    void paste();

signals:
    void postClicked();
    void canceled();
    void closed();
    void shown();

private slots:
    void post();

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // In ShareWidgetPaste.cpp.
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void makeItem();
    void actionClicked();
    void enterReady();
    bool canPaste() const;
    bool overControl() const;
    QString toolTipText() const;
    void paintSquare(QPainter &p, const QRect &square, qreal radius, const QPixmap &picture);

    QPoint dragPoint{-1, -1}; // where a left press began that may move the window
    QRectF cardRect;
    QIcon closeIcon;
    ClickArea<QRect> closeButton;
    QRect closeTextRect;
    QRect buttonTextRect;
    ClickArea<QPainterPath> closePart;
    ClickArea<QPainterPath> actionPart;
    QString buttonText;
    QPixmap serviceIcon;
    QString userName;
    ClickArea<QRect> avatarArea; // disabled: it only reports hovering
    QPixmap profilePicture;
    QPointer<ShareItem> m_item;
    UploadThrobber *throbber = nullptr;
    bool uploading = false;
};
