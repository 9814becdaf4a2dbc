// The panel's controls: where each one sits, how presses, moves and hovers reach them, and how
// they look in the HUD palette.
#include "background/BgOptions.h"

#include "items/IconFactory.h"

#include <QFileInfo>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int panelWidth = 400;
constexpr int panelHeight = 334;
constexpr int margin = 12;
constexpr int labelWidth = 110;
constexpr int controlLeft = 130;
constexpr int rowHeight = 24;
constexpr int cellStep = 64; // a choice's cells, 60 wide
constexpr int anchorStep = 16;

// Rows of the field controls, top edges.
constexpr int colourRow = 44;
constexpr int imageRow = 76;
constexpr int tileRow = 108;
constexpr int anchorRow = 140;
constexpr int opacityRow = 194;
constexpr int grayRow = 226;
constexpr int logoRow = 258;
constexpr int bottomRow = 298;

// The scene's own anchor values, as its background drawing tells them apart.
const Qt::Alignment anchors[9] = {
    Qt::AlignTop | Qt::AlignLeft,
    Qt::AlignTop,
    Qt::AlignTop | Qt::AlignRight,
    Qt::AlignLeft,
    Qt::AlignCenter,
    Qt::AlignRight,
    Qt::AlignBottom | Qt::AlignLeft,
    Qt::AlignBottom,
    Qt::AlignBottom | Qt::AlignRight,
};

const char *const tileTexts[4] = {"None", "Tile", "Stretch", "View"};
const char *const logoTexts[4] = {"Large", "Inset", "Small", "None"};

QPoint roundedPos(const QPointF &p)
{
    return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

int cellCount(BgOptions::Control control)
{
    switch (control) {
    case BgOptions::TileChoice:
    case BgOptions::LogoChoice:
        return 4;
    case BgOptions::AnchorChoice:
        return 9;
    default:
        return 1;
    }
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

} // namespace

QSize BgOptions::panelSize()
{
    return QSize(panelWidth, panelHeight);
}

Qt::Alignment BgOptions::anchorAt(int index)
{
    return index >= 0 && index < 9 ? anchors[index] : Qt::AlignCenter;
}

QRect BgOptions::controlRect(Control control, int index)
{
    switch (control) {
    case CloseButton:
        return QRect(panelWidth - margin - 20, margin, 20, 20);
    case ColourButton:
        return QRect(controlLeft, colourRow, 60, rowHeight);
    case ImageButton:
        return QRect(controlLeft, imageRow, 218, rowHeight);
    case ClearImageButton:
        return QRect(panelWidth - margin - 32, imageRow, 32, rowHeight);
    case TileChoice:
        return QRect(controlLeft + cellStep * index, tileRow, 60, rowHeight);
    case AnchorChoice:
        return QRect(controlLeft + anchorStep * (index % 3), anchorRow + anchorStep * (index / 3), 14, 14);
    case OpacitySlider:
        return QRect(controlLeft, opacityRow, 201, rowHeight); // two pixels per percent
    case GrayCheck:
        return QRect(controlLeft, grayRow, 180, rowHeight);
    case LogoChoice:
        return QRect(controlLeft + cellStep * index, logoRow, 60, rowHeight);
    case LinkedCheck:
        return QRect(margin, bottomRow, 120, rowHeight);
    case CopyButton:
        return QRect(panelWidth - margin - 168, bottomRow, 168, rowHeight);
    }
    return QRect();
}

void BgOptions::buildAreas()
{
    const Control clickable[] = {CloseButton,  ColourButton, ImageButton, ClearImageButton, TileChoice,
                                 AnchorChoice, GrayCheck,    LogoChoice,  LinkedCheck,      CopyButton};
    for (Control control : clickable) {
        for (int i = 0; i < cellCount(control); ++i) {
            Area area{control, i, {}};
            area.click.region = controlRect(control, i);
            area.click.clicked = [this, control, i] { activate(control, i); };
            area.click.changed = [this] { update(); };
            areas.push_back(std::move(area));
        }
    }
}

void BgOptions::onPress(QGraphicsSceneMouseEvent *event)
{
    const QPoint pos = roundedPos(event->pos());
    if (controlRect(OpacitySlider).contains(pos)) {
        sliding = true;
        slideTo(event->pos().x());
        return;
    }
    hoverAt(pos);
    for (Area &area : areas)
        area.click.mousePress(event);
}

void BgOptions::onRelease(QGraphicsSceneMouseEvent *event)
{
    if (sliding) {
        sliding = false;
        return;
    }
    // A click may only close the panel or queue a dialog, so the areas stay.
    const QPoint pos = roundedPos(event->pos());
    for (Area &area : areas)
        area.click.mouseRelease(pos);
}

void BgOptions::onMoveInside(QGraphicsSceneMouseEvent *event)
{
    if (sliding)
        slideTo(event->pos().x());
    else
        hoverAt(roundedPos(event->pos()));
}

void BgOptions::onMoveOutside(QGraphicsSceneMouseEvent *event)
{
    onMoveInside(event);
}

void BgOptions::onHoverInside(QGraphicsSceneHoverEvent *event)
{
    flags |= Hovered;
    hoverAt(roundedPos(event->pos()));
}

void BgOptions::onHoverLeave(QGraphicsSceneHoverEvent *)
{
    flags &= ~Hovered;
    for (Area &area : areas)
        area.click.setHovered(false);
}

void BgOptions::slideTo(qreal x)
{
    setOpacityPercent(qRound((x - controlRect(OpacitySlider).left()) / 2));
}

void BgOptions::hoverAt(QPoint pos)
{
    for (Area &area : areas)
        area.click.mouseMove(pos);
}

bool BgOptions::isChecked(Control control, int index) const
{
    switch (control) {
    case TileChoice:
        return edited.tileopts == index;
    case AnchorChoice:
        return edited.anchor == anchorAt(index);
    case LogoChoice:
        return edited.logotype == index;
    case GrayCheck:
        return edited.isgray;
    case LinkedCheck:
        return linked;
    default:
        return false;
    }
}

void BgOptions::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPalette &pal = palette();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(withAlpha(pal.color(QPalette::Window), 160), 1));
    painter->setBrush(pal.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::WindowText));
    painter->drawText(QRect(margin, margin - 2, 300, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      fullscreen ? tr("Full screen background") : tr("Window background"));
    painter->setFont(font());
    const QPair<int, const char *> labels[] = {{colourRow, "Colour"},   {imageRow, "Image"},
                                               {tileRow, "Tiling"},     {anchorRow, "Anchor"},
                                               {opacityRow, "Opacity"}, {logoRow, "Logo"}};
    for (const auto &label : labels)
        painter->drawText(QRect(margin, label.first, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          tr(label.second));

    for (const Area &area : areas) {
        const QRect r = area.click.region;
        switch (area.control) {
        case CloseButton: {
            const QIcon icon = IconFactory::icon(IconKind::Close, pal.color(QPalette::WindowText));
            const QIcon::Mode mode =
                area.click.flags & ClickArea<QRect>::Hovered ? QIcon::Active : QIcon::Normal;
            icon.paint(painter, r, Qt::AlignCenter, mode);
            break;
        }
        case ColourButton: {
            // Squares under the colour show its alpha.
            painter->setPen(Qt::NoPen);
            for (int x = 0; x < r.width(); x += 6) {
                for (int y = 0; y < r.height(); y += 6) {
                    painter->setBrush((x + y) / 6 % 2 ? QColor(200, 200, 200) : QColor(120, 120, 120));
                    painter->drawRect(QRect(r.left() + x, r.top() + y, 6, 6).intersected(r));
                }
            }
            painter->setBrush(edited.bgcol);
            const bool hovered = area.click.flags & ClickArea<QRect>::Hovered;
            painter->setPen(QPen(hovered ? pal.color(QPalette::WindowText) : pal.color(QPalette::Window), 1));
            painter->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        }
        case ImageButton: {
            const QString name =
                edited.imagepath.isEmpty() ? tr("No image") : QFileInfo(edited.imagepath).fileName();
            paintButton(painter, area,
                        painter->fontMetrics().elidedText(name, Qt::ElideMiddle, r.width() - 10));
            break;
        }
        case ClearImageButton: {
            paintButton(painter, area, QString());
            const QIcon icon = IconFactory::icon(IconKind::Close16, pal.color(QPalette::WindowText));
            icon.paint(painter, r, Qt::AlignCenter,
                       edited.imagepath.isEmpty() ? QIcon::Disabled : QIcon::Normal);
            break;
        }
        case TileChoice:
            paintButton(painter, area, tr(tileTexts[area.index]));
            break;
        case AnchorChoice:
            paintButton(painter, area, QString());
            break;
        case OpacitySlider:
            break;
        case GrayCheck:
            paintCheck(painter, area, tr("Show in grey"));
            break;
        case LogoChoice:
            paintButton(painter, area, tr(logoTexts[area.index]));
            break;
        case LinkedCheck:
            paintCheck(painter, area, tr("Linked"));
            break;
        case CopyButton:
            paintButton(painter, area, tr("Copy to other mode"));
            break;
        }
    }
    paintSlider(painter);
}

void BgOptions::paintButton(QPainter *painter, const Area &area, const QString &text) const
{
    const QPalette &pal = palette();
    const QColor accent = pal.color(QPalette::Window);
    const unsigned f = area.click.flags;
    const bool checked = isChecked(area.control, area.index);
    QColor fill = pal.color(QPalette::Button);
    if (checked)
        fill = accent;
    else if (f & ClickArea<QRect>::Pressed)
        fill = accent.darker(150);
    else if (f & ClickArea<QRect>::Hovered)
        fill = withAlpha(accent, 90);
    painter->setPen(QPen(withAlpha(accent, 150), 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(area.click.region).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (text.isEmpty())
        return;
    // Dark text on the accent of a checked cell.
    painter->setPen(checked ? withAlpha(pal.color(QPalette::Base), 255) : pal.color(QPalette::WindowText));
    painter->drawText(area.click.region, Qt::AlignCenter, text);
}

void BgOptions::paintCheck(QPainter *painter, const Area &area, const QString &text) const
{
    const QRect r = area.click.region;
    const QIcon icon = IconFactory::icon(IconKind::CheckBox, palette().color(QPalette::Window));
    const QIcon::Mode mode = area.click.flags & ClickArea<QRect>::Hovered ? QIcon::Active : QIcon::Normal;
    const QIcon::State state = isChecked(area.control, area.index) ? QIcon::On : QIcon::Off;
    const QRect box(r.left(), r.top() + (r.height() - 16) / 2, 16, 16);
    icon.paint(painter, box, Qt::AlignCenter, mode, state);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(r.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void BgOptions::paintSlider(QPainter *painter) const
{
    const QPalette &pal = palette();
    const QRect track = controlRect(OpacitySlider);
    const int y = track.center().y();
    const int at = track.left() + qRound(edited.trasp * 200);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.color(QPalette::Button).lighter(300));
    painter->drawRoundedRect(QRectF(track.left(), y - 2, track.width(), 4), 2, 2);
    painter->setBrush(pal.color(QPalette::Window));
    painter->drawRoundedRect(QRectF(track.left(), y - 2, at - track.left(), 4), 2, 2);
    painter->drawEllipse(QPointF(at + 0.5, y + 0.5), 6, 6);
    painter->setPen(pal.color(QPalette::WindowText));
    painter->drawText(
        QRect(track.right() + 8, track.top(), panelWidth - margin - track.right() - 8, rowHeight),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(qRound(edited.trasp * 100)));
}
