// The share window's layout, states, painting, mouse, keys and tooltips.
#include "share/ShareWidget.h"

#include "items/IconFactory.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "share/ShareItem.h"
#include "share/ShareWidgetLayout.h"
#include "share/SharePalette.h"
#include "share/UploadThrobber.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

namespace {

// Read by the application object on the window's Close event, which then tells the main view
// that a popup was closed with Escape.
const char *const closedByEscapeProperty = "closedByEscape";

QString nativeText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

QIcon::Mode modeOf(unsigned flags)
{
    if (flags & ClickArea<QRect>::Disabled)
        return QIcon::Disabled;
    if (flags & ClickArea<QRect>::Hovered)
        return (flags & ClickArea<QRect>::Pressed) ? QIcon::Selected : QIcon::Active;
    return QIcon::Normal;
}

QColor byState(QColor colour, unsigned flags, int darker, int lighter)
{
    if (!(flags & ClickArea<QRect>::Hovered))
        return colour;
    return (flags & ClickArea<QRect>::Pressed) ? colour.darker(darker) : colour.lighter(lighter);
}

QRect textBounds(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, text);
}

} // namespace

ShareWidget::ShareWidget(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , cardRect(ShareWidgetLayout::cardRect())
    , closeIcon(IconFactory::icon(IconKind::Close, QColor(QStringLiteral("#ffffff"))))
{
    makeItem();
    throbber = new UploadThrobber(this);
    pasteAction = new QAction(QStringLiteral("Paste image"), this);

    resize(qRound(ShareWidgetLayout::windowWidth), qRound(ShareWidgetLayout::windowHeight));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    setPalette(SharePalette::palette());

    closeButton.clicked = [this] { close(); };
    closeButton.region = ShareWidgetLayout::closeButton();
    throbber->move(ShareWidgetLayout::throbberPos(throbber->size(), m_item->pictureInset));
    avatarArea.region = ShareWidgetLayout::avatarRect(m_item->pictureInset);
    avatarArea.flags = ClickArea<QRect>::Disabled;
    setButtonText(QStringLiteral("Post"));
    actionPart.clicked = [this] { actionClicked(); };
    closePart.clicked = [this] { close(); };
    enterReady();
    connect(throbber, &UploadThrobber::canceled, this, &ShareWidget::cancel);

    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL + Qt::Key_Return), QKeySequence(Qt::CTRL + Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, &ShareWidget::post);
        // The caption editor holds the same keys: then they only end the editing.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, &ShareWidget::confirmItemMessage);
    }

    pasteAction->setAutoRepeat(false);
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setToolTip(QStringLiteral("Paste image from Clipboard"));
    addAction(pasteAction);
    connect(pasteAction, &QAction::triggered, this, &ShareWidget::paste);
}

void ShareWidget::makeItem()
{
    m_item = new ShareItem(this, ShareWidgetLayout::cornerRadius, ShareWidgetLayout::margin);
    m_item->pictureRect = ShareWidgetLayout::pictureRect(m_item->pictureInset);
    m_item->setGeometry(ShareWidgetLayout::itemGeometry(m_item->pictureInset));
    m_item->setControlsEnabled(!uploading);
    if (isVisible())
        m_item->show();
}

ShareItem *ShareWidget::item()
{
    if (!m_item)
        makeItem();
    return m_item;
}

void ShareWidget::setServiceIcon(const QPixmap &icon)
{
    serviceIcon = icon;
    update();
}

void ShareWidget::setProfilePicture(const QPixmap &picture)
{
    profilePicture = picture;
    update();
}

void ShareWidget::setUserName(const QString &name)
{
    userName = name;
}

void ShareWidget::setButtonText(const QString &text)
{
    if (text == buttonText)
        return;
    buttonText = text;
    const QFontMetrics metrics = fontMetrics();
    ShareWidgetLayout::Pill pill = ShareWidgetLayout::pill(textBounds(metrics, buttonText),
                                                           textBounds(metrics, QStringLiteral("Close")));
    buttonTextRect = pill.actionText;
    closeTextRect = pill.closeText;
    actionPart.region = pill.action;
    closePart.region = pill.close;
    update();
}

void ShareWidget::uploadStarted()
{
    if (!m_item)
        return;
    m_item->setControlsEnabled(false);
    uploading = true;
    throbber->showUploading();
    setButtonText(QStringLiteral("Cancel"));
}

void ShareWidget::uploadSucceeded()
{
    if (m_item)
        m_item->setControlsEnabled(true);
    uploading = false;
    throbber->showSuccess();
    setButtonText(QStringLiteral("Post"));
}

void ShareWidget::uploadFailed(const QString &message)
{
    if (m_item)
        m_item->setControlsEnabled(true);
    uploading = false;
    throbber->showError(message);
    setButtonText(QStringLiteral("Post"));
}

void ShareWidget::resetState()
{
    if (uploading)
        return;
    enterReady();
}

void ShareWidget::enterReady()
{
    if (m_item)
        m_item->setControlsEnabled(true);
    throbber->showReady();
    setButtonText(QStringLiteral("Post"));
}

void ShareWidget::showBusy()
{
    if (!uploading)
        throbber->showBusy();
}

bool ShareWidget::isShowingSuccess() const
{
    return throbber->state() == UploadThrobber::Success;
}

QSize ShareWidget::previewSize()
{
    return item()->pictureRect.size();
}

void ShareWidget::setPreview(const QPixmap &preview)
{
    item()->setPixmap(preview);
}

bool ShareWidget::isPreviewEmpty() const
{
    return !m_item || m_item->pixmap().isNull();
}

void ShareWidget::setFileName(const QString &name)
{
    item()->setFileName(name);
}

void ShareWidget::setAlbumName(const QString &name)
{
    item()->setAlbum(name);
}

QString ShareWidget::albumName() const
{
    return m_item ? m_item->album() : QString();
}

QString ShareWidget::message() const
{
    return m_item ? m_item->message() : QString();
}

void ShareWidget::clearCaption()
{
    if (m_item)
        m_item->clearMessage();
}

void ShareWidget::setAlbumsProvider(std::function<QList<QAction *>()> provider)
{
    if (m_item)
        m_item->setAlbumsProvider(std::move(provider));
}

void ShareWidget::setAlbumMenuClosedHandler(std::function<void()> handler)
{
    if (m_item)
        m_item->setAlbumMenuClosedHandler(std::move(handler));
}

void ShareWidget::setAlbums(const QList<QAction *> &actions)
{
    if (m_item)
        m_item->updateAlbumMenu(actions);
}

void ShareWidget::post()
{
    if (uploading)
        return;
    uploadStarted();
    emit postClicked();
}

void ShareWidget::cancel()
{
    uploading = false;
    enterReady();
    emit canceled();
}

void ShareWidget::confirmItemMessage()
{
    if (m_item)
        m_item->confirmMessage();
}

void ShareWidget::actionClicked()
{
    if (uploading)
        cancel();
    else
        post();
}

QString ShareWidget::toolTipText() const
{
    if (actionPart.flags & ClickArea<QPainterPath>::Hovered) {
        if (uploading)
            return TooltipText::withShortcut(QStringLiteral("Cancel Upload"),
                                             nativeText(QKeySequence(Qt::Key_Escape)), 24);
        return TooltipText::withShortcut(QStringLiteral("Post image to ") + serviceName.toHtmlEscaped(),
                                         nativeText(QKeySequence(Qt::CTRL + Qt::Key_Enter)), 24);
    }
    if (closePart.flags & ClickArea<QPainterPath>::Hovered)
        return QStringLiteral("Close this window");
    if ((avatarArea.flags & ClickArea<QRect>::Hovered) && !userName.isEmpty())
        return QStringLiteral("Post as <b>%1</b>").arg(userName.toHtmlEscaped());
    return QString();
}

bool ShareWidget::event(QEvent *e)
{
    if (e->type() == ToolTipEvent::eventType())
        setToolTip(toolTipText());
    return QWidget::event(e);
}

void ShareWidget::mousePressEvent(QMouseEvent *e)
{
    update();
    if (closeButton.mousePress(e))
        return;
    if (actionPart.mousePress(e) || closePart.mousePress(e) || avatarArea.mousePress(e))
        return;
    QWidget::mousePressEvent(e);
    dragPoint = e->pos();
}

void ShareWidget::mouseMoveEvent(QMouseEvent *e)
{
    update();
    closeButton.mouseMove(e->pos());
    actionPart.mouseMove(e->pos());
    closePart.mouseMove(e->pos());
    avatarArea.mouseMove(e->pos());
    if ((e->buttons() & Qt::LeftButton) && dragPoint != QPoint(-1, -1))
        move(pos() + e->pos() - dragPoint);
}

void ShareWidget::mouseReleaseEvent(QMouseEvent *e)
{
    update();
    // A click may close the window or change its state; the areas take the release first.
    closeButton.mouseRelease(e->pos());
    actionPart.mouseRelease(e->pos());
    closePart.mouseRelease(e->pos());
    avatarArea.mouseRelease(e->pos());
    dragPoint = QPoint(-1, -1);
    QWidget::mouseReleaseEvent(e);
}

void ShareWidget::leaveEvent(QEvent *)
{
    closeButton.setHovered(false);
    actionPart.setHovered(false);
    closePart.setHovered(false);
    update();
}

void ShareWidget::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Escape)
        return;
    if (uploading) {
        cancel();
        return;
    }
    setProperty(closedByEscapeProperty, true);
    close();
}

void ShareWidget::closeEvent(QCloseEvent *e)
{
    emit closed();
    e->accept();
}

void ShareWidget::showEvent(QShowEvent *)
{
    setProperty(closedByEscapeProperty, false);
    emit shown();
}

void ShareWidget::paintSquare(QPainter &p, const QRect &square, qreal radius, const QPixmap &picture)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(square), radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(Qt::gray), 1.25, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (picture.isNull()) {
        p.drawPath(path.translated(0.5, 0.5));
        return;
    }
    p.setClipPath(path);
    p.drawPixmap(square.topLeft(), picture);
    p.setClipping(false);
}

void ShareWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = ShareWidgetLayout::cornerRadius;

    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.3));
    p.drawRoundedRect(cardRect.translated(1, 1), radius, radius);
    p.drawRoundedRect(cardRect.translated(3, 3), radius, radius);
    const QColor card = QColor(QStringLiteral("#4d4d4d")).lighter(isActiveWindow() ? 120 : 108);
    p.setBrush(card);
    p.drawRoundedRect(cardRect, radius, radius);
    p.drawEllipse(ShareWidgetLayout::disc());

    const QPixmap cross = closeIcon.pixmap(QSize(1, 1), modeOf(closeButton.flags), QIcon::Off);
    const QRect c = closeButton.region;
    p.drawPixmap(c.left() + c.width() / 2 - cross.width() / 2, c.top() + c.height() / 2 - cross.height() / 2,
                 cross);

    p.setBrush(byState(QColor(QStringLiteral("#bbbbbb")), actionPart.flags, 115, 115));
    p.drawPath(actionPart.region.translated(-1, 0));
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(closePart.region.translated(1, 0));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawText(buttonTextRect, Qt::AlignLeft | Qt::TextSingleLine, buttonText);
    p.setPen(byState(QColor(237, 237, 237), closePart.flags, 120, 125));
    p.drawText(closeTextRect, Qt::AlignLeft | Qt::TextSingleLine, QStringLiteral("Close"));

    const int inset = m_item ? m_item->pictureInset : 17;
    paintSquare(p, ShareWidgetLayout::serviceIconRect(inset), 3.5, serviceIcon);
    paintSquare(p, ShareWidgetLayout::avatarRect(inset), 4, profilePicture);
}
