// A file or image for the share window from the clipboard, its context menu or a drop.
#include "share/ShareWidget.h"

#include "app/LogCategories.h"
#include "items/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr int longestPathText = 500;

// The file a clipboard text names, quotes stripped; empty when none exists.
QString pathFromText(QString text)
{
    if (text.endsWith('"'))
        text.chop(1);
    if (text.startsWith('"'))
        text.remove(0, 1);
    const QFileInfo info(text);
    return info.exists() ? info.absoluteFilePath() : QString();
}

// The copy action always: a source that proposes a move would delete the file after the drop.
void acceptAsCopy(QDropEvent *e)
{
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

} // namespace

void ShareWidget::paste()
{
    if (uploading)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    qCDebug(lcShareWin) << "paste: clipboard formats" << data->formats();
    QString path;
    if (data->hasUrls()) {
        path = data->urls().value(0).toLocalFile();
    } else if (data->hasText()) {
        const QString text = data->text();
        if (text.size() > longestPathText)
            return;
        path = pathFromText(text);
    } else if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (pasteImage)
            pasteImage(image);
    }
    if (canAccept && !canAccept(path))
        return;
    if (fileDropped)
        fileDropped(path);
}

bool ShareWidget::canPaste() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    QString path;
    if (data->hasUrls()) {
        path = data->urls().value(0).toLocalFile();
    } else if (data->hasText()) {
        const QString text = data->text();
        if (text.size() > longestPathText)
            return false;
        path = pathFromText(text);
    }
    return canAccept ? canAccept(path) : true;
}

bool ShareWidget::overControl() const
{
    return (closeButton.flags & ClickArea<QRect>::Hovered) ||
           (actionPart.flags & ClickArea<QPainterPath>::Hovered) ||
           (closePart.flags & ClickArea<QPainterPath>::Hovered) ||
           (avatarArea.flags & ClickArea<QRect>::Hovered);
}

void ShareWidget::contextMenuEvent(QContextMenuEvent *e)
{
    if (overControl())
        return;
    pasteAction->setEnabled(canPaste());
    QPointer<QAction> action(pasteAction);
    PopupMenu::execActions({pasteAction}, palette(), e->globalPos());
    // The shortcut stays available whatever the menu showed.
    if (action)
        action->setEnabled(true);
}

void ShareWidget::dragEnterEvent(QDragEnterEvent *e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    const bool refused =
        urls.isEmpty() || (urls.size() == 1 && canAccept && !canAccept(urls.first().toLocalFile()));
    if (refused) {
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
        return;
    }
    acceptAsCopy(e);
}

void ShareWidget::dragMoveEvent(QDragMoveEvent *e)
{
    acceptAsCopy(e);
}

void ShareWidget::dropEvent(QDropEvent *e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (!urls.isEmpty() && fileDropped)
        fileDropped(urls.first().toLocalFile());
    acceptAsCopy(e);
}
