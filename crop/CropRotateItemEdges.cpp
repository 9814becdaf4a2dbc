// The crop item's edge, corner and draw drags: one mouse step becomes a new crop rectangle under
// the ratio, uniform and symmetric constraints, snapped to the turned picture's outline, to its
// bounds and to their centre lines.
#include "crop/CropRotateItemGL.h"

#include <QLineF>
#include <QPropertyAnimation>

#include <cmath>

namespace {

double cross(QPointF p, QPointF a, QPointF b)
{
    return (p.y() - a.y()) * (b.x() - a.x()) - (p.x() - a.x()) * (b.y() - a.y());
}

bool insideEdge(QPointF p, QPointF a, QPointF b)
{
    return std::trunc(cross(p, a, b)) >= 0;
}

double squared(QPointF d)
{
    return d.x() * d.x() + d.y() * d.y();
}

// Where the polygon edge ab meets the guide line: within the guide, or beyond it but within the
// edge's extent.
bool meets(const QLineF &edge, const QLineF &guide, QPointF *at)
{
    const QLineF::IntersectType kind = edge.intersects(guide, at);
    if (kind == QLineF::BoundedIntersection)
        return true;
    if (kind != QLineF::UnboundedIntersection)
        return false;
    const double length = squared(edge.p2() - edge.p1());
    return squared(*at - edge.p1()) <= length && squared(*at - edge.p2()) <= length;
}

QPointF nearestOnSegment(QPointF m, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length = squared(ab);
    if (length == 0)
        return a;
    const double t = QPointF::dotProduct(m - a, ab) / length;
    if (t < 0)
        return a;
    if (t > 1)
        return b;
    return a + t * ab;
}

bool withinTolerance(double a, double b, int tol)
{
    return std::abs(a - b) <= tol;
}

// The working rectangle of one drag step, inclusive corners, with which edges move and snap.
struct Edges
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool movesX1 = false, movesX2 = false, movesY1 = false, movesY2 = false;
    bool snapX1 = false, snapX2 = false, snapY1 = false, snapY2 = false;
    bool flipX = false, flipY = false;

    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    bool movesX() const { return movesX1 || movesX2; }
    bool movesY() const { return movesY1 || movesY2; }
    void normalise()
    {
        if (x2 < x1 - 1) {
            std::swap(x1, x2);
            ++x1;
            --x2;
            std::swap(movesX1, movesX2);
            flipX = true;
        }
        if (y2 < y1 - 1) {
            std::swap(y1, y2);
            ++y1;
            --y2;
            std::swap(movesY1, movesY2);
            flipY = true;
        }
    }
};

} // namespace

void CropRotateItemGL::moveCropEdge(const QPoint &scenePos, Qt::Alignment anchor, bool uniform,
                                    bool keepRatio, bool symmetric)
{
    const QRect start = cropAtStart;
    const int ws = start.width();
    const int hs = start.height();
    const double ratio = dragRatio;
    const bool drawing = interaction == 1;
    const bool resizing = !drawing;
    const int tol = int(5.0 / scale);
    const QPointF local = mapFromScene(scenePos);
    Edges e;
    double ax = 0;
    double ay = 0;
    double cx = 0;
    double cy = 0;
    bool widthDrives = true;

    // 1. The raw move.
    if (resizing) {
        int dx = qRound(local.x()) - pressPoint.x();
        int dy = qRound(local.y()) - pressPoint.y();
        if (symmetric) {
            dx *= 2;
            dy *= 2;
        }
        e.x1 = start.left();
        e.y1 = start.top();
        e.x2 = start.right();
        e.y2 = start.bottom();
        const bool left = anchor & Qt::AlignLeft;
        const bool right = anchor & Qt::AlignRight;
        const bool top = anchor & Qt::AlignTop;
        const bool bottom = anchor & Qt::AlignBottom;
        if (left && !right) {
            e.x2 += dx;
            e.movesX2 = true;
            ax = start.left();
        } else if (right && !left) {
            e.x1 += dx;
            e.movesX1 = true;
            ax = start.right() + 1;
        }
        if (top && !bottom) {
            e.y2 += dy;
            e.movesY2 = true;
            ay = start.top();
        } else if (bottom && !top) {
            e.y1 += dy;
            e.movesY1 = true;
            ay = start.bottom() + 1;
        }
        cx = start.left() + ws * 0.5;
        cy = start.top() + hs * 0.5;
        widthDrives = (uniform && ratio < 1) || (keepRatio && ratio > 1);
    } else {
        e.x1 = pressPoint.x() + qRound(origin.x());
        e.y1 = pressPoint.y() + qRound(origin.y());
        e.x2 = qRound(local.x() + origin.x()) - 1;
        e.y2 = qRound(local.y() + origin.y()) - 1;
        ax = cx = pressPoint.x() + origin.x();
        ay = cy = pressPoint.y() + origin.y();
        e.movesX2 = e.movesY2 = true;
        if (symmetric) {
            const int width = qRound(2.0 * e.width());
            const int height = qRound(2.0 * e.height());
            e.x2 = e.x1 + width - 1;
            e.y2 = e.y1 + height - 1;
        }
    }

    // 2. Normalise; a flipped axis moves its other edge.
    e.normalise();
    if (resizing || symmetric) {
        e.snapX1 = e.movesX1;
        e.snapX2 = e.movesX2;
        e.snapY1 = e.movesY1;
        e.snapY2 = e.movesY2;
    } else {
        e.snapX1 = e.snapX2 = e.snapY1 = e.snapY2 = true;
    }
    const double fx =
        symmetric ? (e.movesX1 ? cx - ws * 0.5 : cx + ws * 0.5) : (e.movesX1 ? ax - ws : ax + ws);
    const double fy =
        symmetric ? (e.movesY1 ? cy - hs * 0.5 : cy + hs * 0.5) : (e.movesY1 ? ay - hs : ay + hs);

    // 3. Symmetric: centred on the centre.
    const auto centre = [&e, cx, cy] {
        const int w = e.width();
        const int h = e.height();
        e.x1 = qRound(cx - w * 0.5);
        e.y1 = qRound(cy - h * 0.5);
        e.x2 = e.x1 + w - 1;
        e.y2 = e.y1 + h - 1;
    };
    if (symmetric)
        centre();

    // 4. The ratio or uniform constraint.
    const auto constrain = [&] {
        if (!keepRatio && !uniform)
            return;
        if (drawing) {
            const int height = int(1.0 * e.width());
            if (!e.flipY) {
                e.y1 = int(ay);
                e.y2 = e.y1 + height - 1;
            } else {
                e.y2 = int(ay) - 1;
                e.y1 = e.y2 - height + 1;
            }
            if (symmetric)
                centre();
            return;
        }
        const int k = symmetric ? 1 : 2;
        if (e.movesY() && !e.movesX()) {
            const int width = uniform ? std::max(1, ws + (e.height() - hs) * k) : int(ratio * e.height());
            e.x1 = qRound(cx - width * 0.5);
            e.x2 = e.x1 + width - 1;
        } else if (e.movesX() && !e.movesY()) {
            const int height = uniform ? std::max(1, hs + (e.width() - ws) * k) : int(e.width() / ratio);
            e.y1 = qRound(cy - height * 0.5);
            e.y2 = e.y1 + height - 1;
        } else if (e.movesX() && e.movesY()) {
            if (widthDrives) {
                const int height = uniform ? hs + (e.width() - ws) : int(e.width() / ratio);
                if (e.movesY2) {
                    e.y1 = int(ay);
                    e.y2 = e.y1 + height - 1;
                } else {
                    e.y2 = int(ay) - 1;
                    e.y1 = e.y2 - height + 1;
                }
            } else {
                const int width = uniform ? ws + (e.height() - hs) : int(e.height() * ratio);
                if (e.movesX2) {
                    e.x1 = int(ax);
                    e.x2 = e.x1 + width - 1;
                } else {
                    e.x2 = int(ax) - 1;
                    e.x1 = e.x2 - width + 1;
                }
            }
            if (symmetric)
                centre();
        }
    };
    constrain();

    bool snapped = false;

    // 5. Snap to the turned outline, away from right angles.
    const double shown = rotAnimation->state() == QAbstractAnimation::Running ? animEndAngle : targetAngle;
    const int whole = int(shown);
    if (whole != 0 && whole != 90 && whole != 180 && whole != 270 && (e.movesX() || e.movesY())) {
        const bool corner = e.movesX() && e.movesY();
        const QPointF m(e.movesX1 ? e.x1 : e.x2 + 1, e.movesY1 ? e.y1 : e.y2 + 1);
        const QPointF t = drawing ? m : QPointF(fx, fy);
        QPointF q = symmetric    ? QPointF(cx, cy)
                    : corner     ? QPointF(ax, ay)
                    : e.movesY() ? QPointF(cx, ay)
                                 : QPointF(ax, cy);
        bool found = false;
        QPointF hit;
        QPointF towards = m; // the moving point the winner is measured from
        int winner = -1;
        if (corner && !keepRatio && !uniform) {
            double best = 0;
            for (int i = 0; i < 4; ++i) {
                const QPointF a = imageCorners[i];
                const QPointF b = imageCorners[(i + 1) % 4];
                if (!insideEdge(q, a, b))
                    continue;
                const QPointF candidate = nearestOnSegment(m, a, b);
                const double d = squared(candidate - m);
                if (!found || d < best) {
                    found = true;
                    best = d;
                    hit = candidate;
                    winner = i;
                }
            }
        } else if (corner) {
            QPointF from = q;
            if (uniform) {
                const double f = symmetric ? 0.5 : 1.0;
                from.setX(e.movesX1 ? fx + hs * f : fx - hs * f);
            }
            const QLineF guide(from, t);
            for (int i = 0; i < 4 && !found; ++i) {
                const QPointF a = imageCorners[i];
                const QPointF b = imageCorners[(i + 1) % 4];
                QPointF at;
                if (!insideEdge(q, a, b) || !meets(QLineF(a, b), guide, &at))
                    continue;
                const bool sideX = e.movesX1 ? at.x() <= q.x() : at.x() >= q.x();
                const bool sideY = e.movesY1 ? at.y() <= q.y() : at.y() >= q.y();
                if (sideX && sideY) {
                    found = true;
                    hit = at;
                    winner = i;
                }
            }
        } else {
            // Two guides, one to each end of the moving edge.
            const bool vertical = e.movesY();
            QPointF ends[2];
            QPointF starts[2];
            if (vertical) {
                const double my = m.y();
                ends[0] = QPointF(e.x1, my);
                ends[1] = QPointF(e.x2 + 1, my);
                if (uniform) {
                    const QPointF s(cx, e.movesY1 ? fy + ws * 0.5 : fy - ws * 0.5);
                    starts[0] = starts[1] = s;
                } else if (keepRatio) {
                    starts[0] = starts[1] = QPointF(cx, q.y());
                } else {
                    starts[0] = QPointF(start.left(), q.y());
                    starts[1] = QPointF(start.right() + 1, q.y());
                }
            } else {
                const double mx = m.x();
                ends[0] = QPointF(mx, e.y1);
                ends[1] = QPointF(mx, e.y2 + 1);
                if (uniform) {
                    const QPointF s(e.movesX1 ? fx + hs * 0.5 : fx - hs * 0.5, cy);
                    starts[0] = starts[1] = s;
                } else if (keepRatio) {
                    starts[0] = starts[1] = QPointF(q.x(), cy);
                } else {
                    starts[0] = QPointF(q.x(), start.top());
                    starts[1] = QPointF(q.x(), start.bottom() + 1);
                }
            }
            int hits = 0;
            double best = 0;
            for (int i = 0; i < 4 && hits < 2; ++i) {
                const QPointF a = imageCorners[i];
                const QPointF b = imageCorners[(i + 1) % 4];
                if (!insideEdge(starts[0], a, b) || !insideEdge(starts[1], a, b))
                    continue;
                for (int line = 0; line < 2 && hits < 2; ++line) {
                    QPointF at;
                    if (!meets(QLineF(a, b), QLineF(starts[line], ends[line]), &at))
                        continue;
                    bool counts;
                    if (vertical) {
                        counts = (e.movesY1 ? at.y() <= q.y() : at.y() >= q.y()) &&
                                 (line == 0 ? at.x() <= q.x() : at.x() >= q.x());
                    } else {
                        counts = (e.movesX1 ? at.x() <= q.x() : at.x() >= q.x()) &&
                                 (line == 0 ? at.y() <= q.y() : at.y() >= q.y());
                    }
                    if (!counts)
                        continue;
                    ++hits;
                    const double d = squared(at - ends[line]);
                    if (!found || d < best) {
                        found = true;
                        best = d;
                        hit = at;
                        towards = ends[line];
                        winner = i;
                    }
                }
            }
        }
        if (found) {
            const QPointF a = imageCorners[winner];
            const QPointF b = imageCorners[(winner + 1) % 4];
            QPoint r(qRound(hit.x()), qRound(hit.y()));
            if (std::trunc(cross(QPointF(r), a, b)) < 0) {
                // Rounded outside the picture: one unit inward along the edge's normal.
                const QPointF normal(a.y() - b.y(), b.x() - a.x());
                const QPointF inward = hit + normal / std::sqrt(squared(normal));
                r = QPoint(qRound(inward.x()), qRound(inward.y()));
            }
            const int distance = int(std::sqrt(squared(QPointF(r) - towards)));
            bool applies = distance <= tol;
            if (applies && resizing) {
                // The edge that started on the outline leaves it freely.
                if (corner) {
                    applies = !(std::abs(qRound(t.x()) - r.x()) <= 1 && std::abs(qRound(t.y()) - r.y()) <= 1);
                } else if (e.movesY()) {
                    applies = std::abs(int(t.y()) - r.y()) > 1;
                } else {
                    applies = std::abs(int(t.x()) - r.x()) > 1;
                }
            }
            if (applies) {
                snapped = true;
                if (e.movesX1) {
                    e.x1 = r.x();
                    if (symmetric) {
                        const int width = qRound(2 * (cx - r.x()));
                        e.x2 = r.x() + width - 1;
                    }
                } else if (e.movesX2) {
                    e.x2 = r.x() - 1;
                    if (symmetric) {
                        const int width = qRound(2 * (r.x() - cx));
                        e.x1 = r.x() - width;
                    }
                }
                if (e.movesY1) {
                    e.y1 = r.y();
                    if (symmetric) {
                        const int height = qRound(2 * (cy - r.y()));
                        e.y2 = r.y() + height - 1;
                    }
                } else if (e.movesY2) {
                    e.y2 = r.y() - 1;
                    if (symmetric) {
                        const int height = qRound(2 * (r.y() - cy));
                        e.y1 = r.y() - height;
                    }
                }
                if (e.movesX())
                    e.snapX1 = e.snapX2 = false;
                if (e.movesY())
                    e.snapY1 = e.snapY2 = false;
            }
        }
    }

    // 6. Snap to the bounds and their centre lines; an edge that started there is not held.
    const double cbx = bounds.left() + bounds.width() * 0.5;
    const double cby = bounds.top() + bounds.height() * 0.5;
    if (e.snapX1) {
        bool here = false;
        if (!(resizing && start.left() == bounds.left()) && withinTolerance(e.x1, bounds.left(), tol)) {
            e.x1 = bounds.left();
            here = true;
        } else if (!(resizing && start.left() == qRound(cbx)) &&
                   withinTolerance(e.x1, std::trunc(cbx), tol)) {
            e.x1 = qRound(cbx);
            here = true;
        }
        if (here) {
            snapped = widthDrives = true;
            if (symmetric)
                e.x2 = e.x1 + qRound(2 * (cx - e.x1)) - 1;
        }
    }
    if (e.snapY1) {
        bool here = false;
        if (!(resizing && start.top() == bounds.top()) && withinTolerance(e.y1, bounds.top(), tol)) {
            e.y1 = bounds.top();
            here = true;
        } else if (!(resizing && start.top() == qRound(cby)) && withinTolerance(e.y1, std::trunc(cby), tol)) {
            e.y1 = qRound(cby);
            here = true;
        }
        if (here) {
            snapped = true;
            widthDrives = false;
            if (symmetric)
                e.y2 = e.y1 + qRound(2 * (cy - e.y1)) - 1;
        }
    }
    if (e.snapX2) {
        if (!(resizing && start.right() == bounds.right()) && withinTolerance(e.x2, bounds.right(), tol)) {
            e.x2 = bounds.right();
            snapped = widthDrives = true;
            if (symmetric)
                e.x1 = e.x2 - qRound(2 * ((bounds.right() + 1) - cx)) + 1;
        } else if (!(resizing && start.right() == qRound(cbx)) &&
                   withinTolerance(e.x2, std::trunc(cbx), tol)) {
            e.x2 = qRound(cbx) - 1;
            snapped = widthDrives = true;
            if (symmetric)
                e.x1 = e.x2 - qRound(2 * (cbx - qRound(cx))) + 1;
        }
    }
    if (e.snapY2) {
        if (!(resizing && start.bottom() == bounds.bottom()) && withinTolerance(e.y2, bounds.bottom(), tol)) {
            e.y2 = bounds.bottom();
            snapped = true;
            widthDrives = false;
            if (symmetric)
                e.y1 = e.y2 - qRound(2 * ((bounds.bottom() + 1) - cy)) + 1;
        } else if (!(resizing && start.bottom() == qRound(cby)) &&
                   withinTolerance(e.y2, std::trunc(cby), tol)) {
            e.y2 = qRound(cby) - 1;
            snapped = true;
            widthDrives = false;
            if (symmetric)
                e.y1 = e.y2 - qRound(2 * (cby - qRound(cy))) + 1;
        }
    }

    // 7. A snapped edge drives the constraint once more.
    if (snapped)
        constrain();

    // 8. Never below 1 x 1.
    if (e.width() < 1)
        e.x2 = e.x1;
    if (e.height() < 1)
        e.y2 = e.y1;

    setCropRect(QRect(QPoint(e.x1, e.y1), QPoint(e.x2, e.y2)));
}
