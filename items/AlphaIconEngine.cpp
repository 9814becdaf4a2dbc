#include "items/AlphaIconEngine.h"

#include "app/ResourcePng.h"

#include <QFileInfo>
#include <QPainter>

namespace {

const QIcon::Mode allModes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled};
const QIcon::State allStates[] = {QIcon::Off, QIcon::On};

// Masks may carry their coverage in the alpha channel (white on transparent) or, when opaque,
// in the grey level (white covered, black empty).
QImage coverageOf(const QImage &mask)
{
    if (mask.hasAlphaChannel())
        return mask.convertToFormat(QImage::Format_Alpha8);
    QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    grey.reinterpretAsFormat(QImage::Format_Alpha8);
    return grey;
}

bool isShadowMask(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).baseName().split(QLatin1Char('-')).last() == QLatin1String("d");
}

// A shadow mask draws its glyph one pixel further in the Selected mode, so equal colours alone
// do not make two rendered pixmaps interchangeable.
bool sameRendering(const AlphaIconEngine::Entry &a, const AlphaIconEngine::Entry &b)
{
    return a.color == b.color &&
           (!isShadowMask(a.path) || (a.mode == QIcon::Selected) == (b.mode == QIcon::Selected));
}

// One entry per mode and state; shades[i] is the colour of allModes[i].
template <typename Mask>
AlphaIconEngine *filled(const Mask &mask, const QColor (&shades)[4])
{
    auto *engine = new AlphaIconEngine;
    for (int m = 0; m < 4; ++m) {
        for (QIcon::State state : allStates)
            engine->addMask(mask, shades[m], allModes[m], state);
    }
    return engine;
}

void standardShades(const QColor &c, QColor (&shades)[4])
{
    shades[0] = c;
    shades[1] = c.lighter(135);
    shades[2] = c.lighter(140);
    shades[3] = c.darker(135);
}

} // namespace

QImage AlphaIconEngine::maskImage(const QString &path)
{
    static QHash<QString, QImage> cache;
    if (path.isEmpty())
        return QImage();
    auto it = cache.constFind(path);
    if (it == cache.constEnd())
        it = cache.insert(path, ResourcePng::read(path));
    return *it;
}

void AlphaIconEngine::addMask(const QString &path, const QColor &color, QIcon::Mode mode, QIcon::State state)
{
    Entry entry;
    entry.path = path;
    entry.color = color;
    entry.mode = mode;
    entry.state = state;
    // The mask, and a pixmap that renders the same, are shared from other entries when drawn.
    entries.insert(keyOf(mode, state), entry);
}

void AlphaIconEngine::addMask(const QImage &mask, const QColor &color, QIcon::Mode mode, QIcon::State state)
{
    Entry entry;
    entry.mask = mask;
    entry.color = color;
    entry.mode = mode;
    entry.state = state;
    entries.insert(keyOf(mode, state), entry);
}

void AlphaIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    Entry entry;
    entry.mode = mode;
    entry.state = state;
    entry.pixmap = pixmap;
    entries.insert(keyOf(mode, state), entry);
}

QPixmap AlphaIconEngine::pixmap(const QSize &, QIcon::Mode mode, QIcon::State state)
{
    Entry &entry = entries[keyOf(mode, state)];
    if (!entry.pixmap.isNull())
        return entry.pixmap;
    if (entry.mask.isNull()) {
        for (const Entry &other : qAsConst(entries)) {
            if (&other == &entry || other.path.isNull() || other.path != entry.path || other.mask.isNull())
                continue;
            entry.mask = other.mask;
            if (sameRendering(other, entry) && !other.pixmap.isNull()) {
                entry.pixmap = other.pixmap;
                break;
            }
        }
    }
    if (entry.pixmap.isNull())
        tint(entry);
    return entry.pixmap;
}

void AlphaIconEngine::tint(Entry &entry)
{
    if (entry.mask.isNull())
        entry.mask = maskImage(entry.path);
    if (entry.mask.isNull())
        return;

    const int w = entry.mask.width();
    const int h = entry.mask.height();
    QImage glyph(w, h, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(entry.color);
    glyph.setAlphaChannel(coverageOf(entry.mask));

    if (isShadowMask(entry.path)) {
        QImage shadowed(w + 1, h + 1, QImage::Format_ARGB32_Premultiplied);
        shadowed.fill(QColor(0, 0, 0, 126));
        QPainter p(&shadowed);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(1, 1, glyph);
        p.fillRect(QRect(0, 0, w + 1, 1), Qt::transparent);
        p.fillRect(QRect(0, 1, 1, h), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const int s = entry.mode == QIcon::Selected ? 1 : 0;
        p.drawImage(s, s, glyph);
        p.end();
        glyph = shadowed;
    }
    entry.pixmap = QPixmap::fromImage(glyph);
}

QSize AlphaIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return pixmap(size, mode, state).size();
}

void AlphaIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(QRectF(rect), pixmap(rect.size(), mode, state), QRectF());
}

QIconEngine *AlphaIconEngine::clone() const
{
    return new AlphaIconEngine(*this);
}

void AlphaIconEngine::virtual_hook(int id, void *data)
{
    // Every pixmap has the mask's own size; the other hooks keep the toolkit's defaults.
    if (id == QIconEngine::AvailableSizesHook) {
        auto &arg = *reinterpret_cast<QIconEngine::AvailableSizesArgument *>(data);
        arg.sizes = {pixmap(QSize(-1, -1), arg.mode, arg.state).size()};
        return;
    }
    QIconEngine::virtual_hook(id, data);
}

AlphaIconEngine *AlphaIconEngine::fromImage(const QImage &mask, const QColor &c)
{
    return filled(mask, {c, c, c, c});
}

AlphaIconEngine *AlphaIconEngine::fromPath(const char *path, const QColor &c)
{
    return filled(QString::fromLatin1(path), {c, c, c, c});
}

AlphaIconEngine *AlphaIconEngine::shadedFromImage(const QImage &mask, const QColor &c)
{
    QColor shades[4];
    standardShades(c, shades);
    return filled(mask, shades);
}

AlphaIconEngine *AlphaIconEngine::shadedFromPath(const QString &path, const QColor &c)
{
    QColor shades[4];
    standardShades(c, shades);
    return filled(path, shades);
}
