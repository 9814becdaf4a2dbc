#pragma once
// An icon engine that colours coverage masks at run time: one mask serves every palette and
// every button state. Each (mode, state) pair holds a mask and a tint and renders once, lazily.
// Masks whose base name ends in "-d" get a one-pixel drop shadow; in the Selected mode the glyph
// moves onto the shadow (a pressed look). Pixmaps always have the mask's own size.
#include <QColor>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QString>

class AlphaIconEngine : public QIconEngine
{
public:
    struct Entry
    {
        QString path; // resource path of the mask; null for image masks and ready pixmaps
        QImage mask;
        QColor color;
        QIcon::Mode mode = QIcon::Normal;
        QIcon::State state = QIcon::Off;
        QPixmap pixmap; // final once set
    };

    AlphaIconEngine() = default;

    void addMask(const QString &path, const QColor &color, QIcon::Mode mode, QIcon::State state);
    void addMask(const QImage &mask, const QColor &color, QIcon::Mode mode, QIcon::State state);

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

    // The mask of a resource path, read once per process; a path that fails stays null.
    static QImage maskImage(const QString &path);

    // One mask and one colour for all four modes, each for Off and On.
    static AlphaIconEngine *fromImage(const QImage &mask, const QColor &c);
    static AlphaIconEngine *fromPath(const char *path, const QColor &c);
    // The standard shades of c: Normal c, Active lighter(135), Selected lighter(140),
    // Disabled darker(135).
    static AlphaIconEngine *shadedFromImage(const QImage &mask, const QColor &c);
    static AlphaIconEngine *shadedFromPath(const QString &path, const QColor &c);
    static AlphaIconEngine *shadedFromPath(const char *path, const QColor &c)
    {
        return shadedFromPath(QString::fromLatin1(path), c);
    }

private:
    using Key = QPair<int, int>;
    static Key keyOf(QIcon::Mode mode, QIcon::State state) { return {int(mode), int(state)}; }
    static void tint(Entry &entry);

    QHash<Key, Entry> entries;
};
