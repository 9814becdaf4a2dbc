#pragma once
// Button behaviour for one region of a widget or item, with no item of its own: the owner keeps
// it as a member, forwards its mouse events and paints the region by the flags. Checkable
// exactly when toggled is set. Callbacks run synchronously inside the call that changed the
// flags. Used with QRect and QPainterPath regions; GUI thread only.
#include <QMouseEvent>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <functional>
#include <utility>

class QGraphicsSceneMouseEvent;

template <typename Region>
class ClickArea
{
public:
    enum Flag : unsigned {
        Hovered = 0x2,
        Pressed = 0x4,
        Disabled = 0x8,
        Checked = 0x10,
        Hidden = 0x20,
    };

    ClickArea() = default;
    ClickArea(ClickArea &&other) { *this = std::move(other); }
    // Takes region and flags; the source's callbacks move here and the source's become empty.
    ClickArea &operator=(ClickArea &&other);

    // A press inside an enabled, shown region: true while it holds the left button pressed.
    bool mousePress(QMouseEvent *event);
    // For an item's press: as above at the position rounded by itemPoint, but hovered is left to
    // the owner's hover handling.
    bool mousePress(QGraphicsSceneMouseEvent *event);
    // A click when the press was held and still hovered; hidden does not stop a release.
    void mouseRelease(QPoint pos);
    void mouseMove(QPoint pos) { setHovered(contains(pos)); }
    void setChecked(bool checked);
    void setHovered(bool hovered);
    // Replaces every flag; reports changed even when nothing changed.
    void setFlags(unsigned value);

    bool contains(QPoint pos) const;
    // An item event's position as the whole point the area tests: halves round up, toward the
    // bottom right.
    static QPoint itemPoint(QPointF pos);

    Region region;      // in the owner's coordinates; set by the owner
    unsigned flags = 0; // read by the owner's paint
    std::function<void(bool)> toggled;
    std::function<void()> clicked;
    std::function<void()> changed;

private:
    bool press(QPoint pos, Qt::MouseButton button, bool hover);
    void notify() const
    {
        if (changed)
            changed();
    }
};

template <typename Region>
ClickArea<Region> &ClickArea<Region>::operator=(ClickArea &&other)
{
    region = std::move(other.region);
    flags = other.flags;
    toggled = std::exchange(other.toggled, nullptr);
    clicked = std::exchange(other.clicked, nullptr);
    changed = std::exchange(other.changed, nullptr);
    return *this;
}

template <typename Region>
bool ClickArea<Region>::press(QPoint pos, Qt::MouseButton button, bool hover)
{
    if (flags & (Disabled | Hidden))
        return false;
    if (!contains(pos))
        return false;
    if (hover && !(flags & Hovered)) {
        flags |= Hovered;
        notify();
    }
    const bool left = button == Qt::LeftButton;
    if (left == bool(flags & Pressed))
        return left;
    flags = left ? flags | Pressed : flags & ~Pressed;
    notify();
    return left;
}

template <typename Region>
bool ClickArea<Region>::mousePress(QMouseEvent *event)
{
    return press(event->pos(), event->button(), true);
}

template <typename Region>
QPoint ClickArea<Region>::itemPoint(QPointF pos)
{
    return QPoint(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5)));
}

template <typename Region>
void ClickArea<Region>::mouseRelease(QPoint pos)
{
    const unsigned old = flags;
    flags &= ~Pressed;
    if (!contains(pos))
        flags &= ~Hovered;
    if ((old & (Pressed | Hovered)) == (Pressed | Hovered) && !(old & Disabled)) {
        if (toggled) {
            flags ^= Checked;
            toggled(flags & Checked);
            notify();
        }
        if (clicked)
            clicked();
    }
    if (flags != old)
        notify();
}

template <typename Region>
void ClickArea<Region>::setChecked(bool checked)
{
    if (checked == bool(flags & Checked))
        return;
    flags ^= Checked;
    if (toggled)
        toggled(checked);
    notify();
}

template <typename Region>
void ClickArea<Region>::setHovered(bool hovered)
{
    if (hovered == bool(flags & Hovered))
        return;
    flags ^= Hovered;
    notify();
}

template <typename Region>
void ClickArea<Region>::setFlags(unsigned value)
{
    flags = value;
    notify();
}

template <>
inline bool ClickArea<QRect>::contains(QPoint pos) const
{
    return region.contains(pos);
}

template <>
inline bool ClickArea<QPainterPath>::contains(QPoint pos) const
{
    return region.contains(QPointF(pos));
}

template <>
bool ClickArea<QRect>::mousePress(QGraphicsSceneMouseEvent *event);
template <>
bool ClickArea<QPainterPath>::mousePress(QGraphicsSceneMouseEvent *event);
