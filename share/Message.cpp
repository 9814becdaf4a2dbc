#include "share/Message.h"

#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedPointer>
#include <QShortcut>

namespace {
const QString placeholder = QStringLiteral("Say something nice...");
const QString placeholderStyle = QStringLiteral(
    "QTextEdit {background-color: transparent;padding: 10px 0px 5px 0px;font-style: italic;color: gray;"
    "selection-color: black;selection-background-color: #fbcd5a;}");
const QString editingStyle =
    QStringLiteral("QTextEdit {background-color: transparent;padding: 10px 0px 5px 0px;font-style: italic;"
                   "selection-color: black;selection-background-color: #fbcd5a;}");

QShortcut *confirmShortcut(const QKeySequence &keys, Message *editor, bool ambiguousToo)
{
    auto *shortcut = new QShortcut(keys, editor, nullptr, nullptr, Qt::WidgetShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, editor, &Message::confirm);
    // The share window binds the Ctrl keys too; either way the writing ends.
    if (ambiguousToo)
        QObject::connect(shortcut, &QShortcut::activatedAmbiguously, editor, &Message::confirm);
    return shortcut;
}
} // namespace

Message::Message(QWidget *parent)
    : QTextEdit(parent)
{
    showPlaceholder();
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAttribute(Qt::WA_MouseTracking);

    confirmShortcut(QKeySequence(Qt::CTRL + Qt::Key_Return), this, true);
    confirmShortcut(QKeySequence(Qt::CTRL + Qt::Key_Enter), this, true);
    confirmShortcut(QKeySequence(Qt::Key_Escape), this, false);
}

QString Message::text() const
{
    return placeholderShown ? QString() : document()->toPlainText();
}

void Message::removePlaceholder()
{
    if (!placeholderShown)
        return;
    placeholderShown = false;
    setPlainText(QString());
    setStyleSheet(editingStyle);
}

void Message::clear()
{
    showPlaceholder();
}

void Message::showPlaceholder()
{
    placeholderShown = true;
    setPlainText(placeholder);
    setStyleSheet(placeholderStyle);
}

void Message::keyPressEvent(QKeyEvent *e)
{
    removePlaceholder();
    QTextEdit::keyPressEvent(e);
}

void Message::contextMenuEvent(QContextMenuEvent *e)
{
    if (doneHovered)
        return;
    removePlaceholder();
    QScopedPointer<QMenu> menu(createStandardContextMenu(e->globalPos()));
    menu->exec(e->globalPos());
}

void Message::paintEvent(QPaintEvent *e)
{
    QTextEdit::paintEvent(e);
    if (!testAttribute(Qt::WA_UnderMouse))
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor colour(QStringLiteral("#bbbbbb"));
    if (doneHovered)
        colour = donePressed ? colour.darker(150) : colour.lighter(120);
    p.setOpacity(0.8);
    p.setBrush(colour);
    const int radius = doneRect.height() / 2;
    p.drawRoundedRect(QRectF(doneRect), radius, radius);
    p.setOpacity(1);
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setStyle(QFont::StyleNormal);
    p.setFont(font);
    p.drawText(
        QRectF(doneRect.left() + doneRect.height(), doneRect.top(), doneRect.width(), doneRect.height()),
        QStringLiteral("Done"), QTextOption());
}

void Message::resizeEvent(QResizeEvent *e)
{
    QTextEdit::resizeEvent(e);
    // From the viewport's size: the style sheet's padding makes it shorter than the editor, and
    // a button placed by the editor's size would hang below it, cut off.
    doneRect.moveBottomRight(QPoint(viewport()->width() - 5, viewport()->height() - 5));
}

void Message::enterEvent(QEvent *)
{
    update();
}

void Message::leaveEvent(QEvent *)
{
    update();
}

bool Message::viewportEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseMove: {
        doneHovered = doneRect.contains(static_cast<QMouseEvent *>(e)->pos());
        const Qt::CursorShape shape = viewport()->cursor().shape();
        if (!doneHovered && shape == Qt::ArrowCursor)
            viewport()->setCursor(Qt::IBeamCursor);
        else if (doneHovered && shape == Qt::IBeamCursor)
            viewport()->setCursor(Qt::ArrowCursor);
        update();
        if (doneHovered)
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        donePressed = static_cast<QMouseEvent *>(e)->buttons() & Qt::LeftButton;
        if (e->type() == QEvent::MouseButtonRelease && doneHovered)
            emit confirm();
        update();
        if (doneHovered)
            return true;
        removePlaceholder();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (doneHovered)
            return true;
        break;
    case QEvent::Polish: {
        const QRect text = fontMetrics().boundingRect(QStringLiteral("Done"));
        doneRect.setSize(QSize(text.width() + 2 * text.height(), text.height()));
        break;
    }
    default:
        if (e->type() == ToolTipEvent::eventType()) {
            const QString keys = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText) + ',' +
                                 QKeySequence(Qt::CTRL + Qt::Key_Enter).toString(QKeySequence::NativeText);
            viewport()->setToolTip(
                doneHovered ? TooltipText::withShortcut(
                                  QStringLiteral("<i>Finish writing and return to image</i>"), keys, 24)
                            : QString());
        }
        break;
    }
    return QTextEdit::viewportEvent(e);
}
