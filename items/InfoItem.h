#pragma once
// The in-scene message box: a translucent rounded box with a short HTML message with links and
// a close button. Messages that come while one is shown wait, the newest first; a link or the
// close button ends the shown message and reports the link (or the message's key) as a URL. A
// message about a file goes when its file's are withdrawn.
// The box neither places nor shows itself: the window binds stateChanged to its layout.
// GUI thread only.
#include <QBasicTimer>
#include <QGraphicsObject>
#include <QGraphicsTextItem>
#include <QUrl>
#include <QVector>

#include <functional>

template <typename T>
class ClickSprite;
class QPropertyAnimation;

// The box's text: links, no selection look, no context menu.
class TextItem : public QGraphicsTextItem
{
public:
    explicit TextItem(QGraphicsItem *parent);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    // The scene hands item events to sceneEvent, so the context menu is stopped here.
    bool sceneEvent(QEvent *event) override;
};

class InfoItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(qreal hoverStr READ hoverStr WRITE setHoverStr)

public:
    enum State { Shown = 0, NeverShown = 1, Closed = 2 };

    // The one box of the run; made anew when the scene that owned the last one deleted it.
    static InfoItem *instance();
    // Shows the message at once while the box is hidden; otherwise queues it, unless the same
    // pair is shown or queued. The key is reported as a link when the message is closed; file is
    // the path the message is about, empty for none.
    static void showInfo(const QString &html, const QString &key = QString(),
                         const QString &file = QString());
    // The messages about file go: queued ones are dropped, a shown one gives way to the next
    // without reporting its key.
    static void withdrawAbout(const QString &file);
    // The same for the messages about any file.
    static void withdrawAboutFiles();

    QString html() const { return shownHtml; }
    qreal hoverStr() const { return hoverLevel; }
    void setHoverStr(qreal value);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    std::function<void()> stateChanged; // set by the window: called after every change of state
    int state = NeverShown;             // Shown, NeverShown (also: settled, written by the window), Closed

signals:
    void linkActivated(const QUrl &link);

public slots:
    void onLinkHovered(const QString &link);
    void onLinkActivated(const QString &link);
    void closeClicked();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *) override {}

private:
    InfoItem();

    void prepare();
    struct Message
    {
        QString html;
        QString key;
        QString file; // the path the message is about, empty for none
    };

    void showMessage(const Message &message);
    void showNext();
    void withdraw(const std::function<bool(const QString &file)> &about);
    void setState(int value);
    void unsetViewCursor();

    TextItem *const textItem;
    QVector<Message> queue; // the last shown next
    QString shownHtml;
    QString messageKey;
    QString messageFile;
    ClickSprite<InfoItem> *const closeSprite;
    const qreal margin = 6;
    qreal hoverLevel = 0;
    QPropertyAnimation *const hoverAnimation;
    QBasicTimer hoverTimer;
    bool prepared = false;
    bool hovered = false;
};
