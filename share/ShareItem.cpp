// The album card's state, layout and painting; its input is in ShareItemInput.cpp.
#include "share/ShareItem.h"

#include "items/IconFactory.h"
#include "share/Message.h"
#include "share/ShareItemLayout.h"
#include "share/SharePalette.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

QIcon::Mode modeOf(unsigned flags)
{
    if (flags & ClickArea<QRect>::Disabled)
        return QIcon::Disabled;
    if ((flags & ClickArea<QRect>::Hovered) && (flags & ClickArea<QRect>::Pressed))
        return QIcon::Selected;
    if (flags & ClickArea<QRect>::Hovered)
        return QIcon::Active;
    return QIcon::Normal;
}

QPixmap pixmapOf(const QIcon &icon, unsigned flags)
{
    // The icon factory answers with the mask's own size, whatever is asked.
    return icon.pixmap(QSize(1, 1), modeOf(flags), QIcon::Off);
}

QPropertyAnimation *animation(QObject *target, const char *property, int duration, QEasingCurve easing)
{
    auto *a = new QPropertyAnimation(target, property, target);
    a->setDuration(duration);
    a->setEasingCurve(easing);
    return a;
}

QFont albumFont(QFont font, bool isDefault)
{
    if (isDefault)
        font.setItalic(true);
    return font;
}

const unsigned disabledFlag = ClickArea<QRect>::Disabled;

} // namespace

ShareItem::ShareItem(QWidget *parent, int cornerRadius, qreal margin)
    : QWidget(parent, Qt::FramelessWindowHint)
    , cornerRadius(cornerRadius)
    , margin(margin)
{
    editor = new Message(this);
    editor->hide();
    editor->adjustSize();
    connect(editor, &Message::confirm, this, &ShareItem::switchToFront);

    angleAnimation = animation(this, "angle", 875, QEasingCurve::OutCubic);
    hoverAnimation = animation(this, "hover", 250, QEasingCurve::Linear);
    hoverAnimation->setStartValue(0.0);
    hoverAnimation->setEndValue(1.0);
    scaleAnimation = animation(this, "scale", 500, QEasingCurve::OutCubic);
    scaleAnimation->setStartValue(0.0);
    scaleAnimation->setEndValue(1.0);
    connect(scaleAnimation, &QAbstractAnimation::stateChanged, this, &ShareItem::onAnimShowStateChanged);

    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setContentsMargins(0, 0, 0, 0);
    setPalette(SharePalette::palette());

    const QColor text = palette().color(QPalette::WindowText);
    sayEmptyIcon = IconFactory::icon(IconKind::Say, text);
    sayFullIcon = IconFactory::icon(IconKind::SayFull, text);
    menuArrowIcon = IconFactory::icon(IconKind::MenuDown, text);
    albumIcon = IconFactory::icon(IconKind::Album, text);
    sayIcon = sayEmptyIcon;
    sayButton.clicked = [this] { switchToBack(); };
}

ShareItem::~ShareItem()
{
    // The pop-in, stopped as a child in QObject's destructor, would report to a card that is gone.
    scaleAnimation->disconnect(this);
}

void ShareItem::setPixmap(const QPixmap &pixmap)
{
    preview = pixmap;
    renderFrontFace();
    update();
}

void ShareItem::setFileName(const QString &name)
{
    if (name == fileName)
        return;
    fileName = name;
    if (!fileName.isEmpty())
        layoutFileName();
    update();
}

void ShareItem::setAlbum(const QString &name)
{
    if (name == m_album)
        return;
    m_album = name;
    layoutAlbum();
    update();
}

QString ShareItem::message() const
{
    return editor->text();
}

void ShareItem::clearMessage()
{
    editor->clear();
    sayIcon = sayEmptyIcon;
}

void ShareItem::setControlsEnabled(bool enabled)
{
    controlsEnabled = enabled;
    const auto apply = [enabled](ClickArea<QRect> &button) {
        button.flags = enabled ? button.flags & ~disabledFlag : button.flags | disabledFlag;
    };
    apply(albumButton);
    apply(sayButton);
    editor->setEnabled(enabled);
    update();
}

void ShareItem::setAlbumsProvider(std::function<QList<QAction *>()> provider)
{
    albumsProvider = std::move(provider);
}

void ShareItem::setAlbumMenuClosedHandler(std::function<void()> handler)
{
    albumMenuClosed = std::move(handler);
}

void ShareItem::confirmMessage()
{
    switchToFront();
}

void ShareItem::setHover(qreal hover)
{
    m_hover = hover;
    update();
}

void ShareItem::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void ShareItem::setAngle(qreal angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    update();
    backFace = angle > 90;
    if (angle <= 90) {
        flipping = angle > 0;
    } else if (angle < 180) {
        flipping = true;
        if (editor->isVisible()) {
            editor->hide();
            editor->setEnabled(editor->isVisible());
        }
    } else {
        flipping = false;
        editor->show();
        editor->setEnabled(editor->isVisible());
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void ShareItem::snapshotEditor()
{
    editorSnapshot.fill(Qt::transparent);
    editor->render(&editorSnapshot);
}

void ShareItem::switchToBack()
{
    if (angleAnimation->state() == QAbstractAnimation::Running)
        return;
    editor->setEnabled(true);
    snapshotEditor();
    angleAnimation->setStartValue(m_angle);
    angleAnimation->setEndValue(180.0);
    angleAnimation->start();
}

void ShareItem::switchToFront()
{
    if (angleAnimation->state() == QAbstractAnimation::Running)
        return;
    snapshotEditor();
    sayIcon = editor->text().isEmpty() ? sayEmptyIcon : sayFullIcon;
    angleAnimation->setStartValue(m_angle);
    angleAnimation->setEndValue(0.0);
    angleAnimation->start();
}

void ShareItem::resizeEvent(QResizeEvent *e)
{
    editor->setGeometry(ShareItemLayout::editor(pictureRect, margin));
    editorSnapshot = QPixmap(editor->size());
    sayButton.region = ShareItemLayout::sayButton(pictureRect, margin);
    if (!fileName.isEmpty())
        layoutFileName();
    layoutAlbum();
    outline = QPainterPath();
    outline.addRoundedRect(ShareItemLayout::outline(pictureRect, margin), cornerRadius, cornerRadius);
    frontFace = QPixmap(e->size());
    renderFrontFace();
}

void ShareItem::layoutFileName()
{
    const QRect br =
        fontMetrics().boundingRect(QRect(0, 0, -1, -1), Qt::AlignLeft | Qt::TextSingleLine, fileName);
    const ShareItemLayout::FileName layout = ShareItemLayout::fileName(pictureRect, margin, br.size());
    fileNameRect = layout.text;
    fileNamePill = QPainterPath();
    if (layout.rounded)
        fileNamePill.addRoundedRect(layout.pill, layout.radius, layout.radius);
    else
        fileNamePill.addRect(layout.pill);
}

void ShareItem::layoutAlbum()
{
    const QString text = m_album.isEmpty() ? QStringLiteral("Default") : m_album;
    const QFontMetrics metrics(albumFont(font(), m_album.isEmpty()));
    const QRect br = metrics.boundingRect(QRect(0, 0, -1, -1), Qt::AlignLeft | Qt::TextSingleLine, text);
    const ShareItemLayout::Album layout =
        ShareItemLayout::album(pictureRect, margin, br.size(), sayButton.region.left());
    albumTextRect = layout.text;
    // A fresh button: no hover or press carried over; disabled stays with the controls.
    albumButton.region = layout.button;
    albumButton.flags = controlsEnabled ? 0 : disabledFlag;
    albumButtonPath = QPainterPath();
    albumButtonPath.addRoundedRect(QRectF(layout.button), 3, 3);
}

void ShareItem::renderFrontFace()
{
    if (frontFace.isNull())
        return;
    frontFace.fill(Qt::transparent);
    QPainter p(&frontFace);
    p.setClipPath(outline);
    p.fillRect(pictureRect, QColor(251, 205, 90, 128));
    const int x = pictureRect.left() + pictureRect.width() / 2 - preview.width() / 2;
    const int y = pictureRect.top() + pictureRect.height() / 2 - preview.height() / 2;
    p.drawPixmap(x, y, preview);
}

void ShareItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    QTransform transform;
    transform.translate(w / 2, h / 2);
    if (scaleAnimation->state() == QAbstractAnimation::Running)
        transform.scale(m_scale, m_scale);
    else
        transform.rotate(m_angle, Qt::YAxis);
    transform.translate(-(w / 2), -(h / 2));
    p.setTransform(transform);

    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 0, frontFace);
    if (backFace) {
        p.fillPath(outline, QColor::fromRgbF(1, 1, 1, 0.66));
        if (flipping) {
            // Mirrored back, so the editor's text reads the right way round during the turn.
            p.scale(-1, 1);
            p.translate(-w, 0);
            p.drawPixmap(editor->pos(), editorSnapshot);
        }
    } else {
        paintOverlay(p);
    }

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QBrush(QColor(251, 205, 90, 255)), isActiveWindow() ? margin : 3, Qt::SolidLine,
                  Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void ShareItem::paintOverlay(QPainter &p)
{
    p.setOpacity(m_hover);
    const QRect say = sayButton.region;
    const QPixmap sayPixmap = pixmapOf(sayIcon, sayButton.flags);
    p.drawPixmap(say.left() + say.width() / 2 - sayPixmap.width() / 2,
                 say.top() + say.height() / 2 - sayPixmap.height() / 2 - 1, sayPixmap);

    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().color(QPalette::Button));
    if (!fileName.isEmpty())
        p.drawPath(fileNamePill);
    p.drawPath(albumButtonPath);
    p.setBrush(Qt::NoBrush);

    QColor text = palette().color(QPalette::WindowText);
    if (albumButton.flags & ClickArea<QRect>::Disabled)
        text = text.darker(120);
    else if (albumButton.flags & ClickArea<QRect>::Hovered)
        text = text.lighter(120);
    p.setPen(text);
    const QFont font = p.font();
    p.setFont(albumFont(font, m_album.isEmpty()));
    p.drawText(albumTextRect, Qt::AlignLeft | Qt::TextSingleLine,
               m_album.isEmpty() ? QStringLiteral("Default") : m_album);
    p.setFont(font);
    if (!fileName.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText).darker(115));
        p.drawText(fileNameRect, Qt::AlignLeft | Qt::TextSingleLine, fileName);
    }

    const QRect button = albumButton.region;
    const QPixmap arrow = pixmapOf(menuArrowIcon, albumButton.flags);
    p.drawPixmap(button.right() - 5 - arrow.width(), button.top() + button.height() / 2 - arrow.height() / 2,
                 arrow);
    p.drawPixmap(button.left() + 4, button.top() + 4, pixmapOf(albumIcon, albumButton.flags));
    p.setOpacity(1);
}
