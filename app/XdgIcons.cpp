#include "app/XdgIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>

namespace {

const char *const kSuffixes[] = {".png", ".svg", ".xpm"};

QStringList baseDirs(const QString &sub)
{
    QStringList dirs;
    if (sub == QLatin1String("icons"))
        dirs << QDir::homePath() + QStringLiteral("/.icons");
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << data + QLatin1Char('/') + sub;
    return dirs;
}

// Lower is better: the wanted size, then larger ones (they scale down well), then scalable
// ones, then smaller ones.
int sizeScore(const QString &sizeDir, int size)
{
    if (sizeDir.startsWith(QLatin1String("scalable")))
        return 1000;
    bool ok = false;
    const int dim = sizeDir.section(QLatin1Char('x'), 0, 0).toInt(&ok);
    if (!ok || dim <= 0)
        return -1;
    if (sizeDir.contains(QLatin1Char('@')))
        return 500 + qAbs(dim - size);
    return dim >= size ? dim - size : 10000 + size - dim;
}

QString findInTheme(const QDir &theme, const QString &name, int size)
{
    QString best;
    int bestScore = -1;
    const QStringList sizeDirs = theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &sizeDir : sizeDirs) {
        const int score = sizeScore(sizeDir, size);
        if (score < 0 || (bestScore >= 0 && score >= bestScore))
            continue;
        const QDir sized(theme.filePath(sizeDir));
        const QStringList contexts = sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &context : contexts) {
            for (const char *suffix : kSuffixes) {
                const QString file =
                    sized.filePath(context + QLatin1Char('/') + name + QLatin1String(suffix));
                if (QFileInfo::exists(file)) {
                    best = file;
                    bestScore = score;
                    break;
                }
            }
            if (bestScore == score)
                break;
        }
        if (bestScore == 0)
            break;
    }
    return best;
}

} // namespace

namespace XdgIcons {

QString findIconFile(const QString &icon, int size)
{
    if (icon.isEmpty())
        return QString();
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();

    QString name = icon;
    for (const char *suffix : kSuffixes) {
        if (name.endsWith(QLatin1String(suffix)))
            name.chop(int(qstrlen(suffix)));
    }

    // Applications install their icons into hicolor, the fallback theme; other themes follow.
    for (const QString &base : baseDirs(QStringLiteral("icons"))) {
        const QDir dir(base);
        if (!dir.exists())
            continue;
        QStringList themes = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (themes.removeAll(QStringLiteral("hicolor")))
            themes.prepend(QStringLiteral("hicolor"));
        for (const QString &theme : themes) {
            const QString file = findInTheme(QDir(dir.filePath(theme)), name, size);
            if (!file.isEmpty())
                return file;
        }
    }
    for (const QString &base : baseDirs(QStringLiteral("pixmaps"))) {
        for (const char *suffix : kSuffixes) {
            const QString file = base + QLatin1Char('/') + name + QLatin1String(suffix);
            if (QFileInfo::exists(file))
                return file;
        }
    }
    return QString();
}

QImage loadIcon(const QString &icon, int size)
{
    const QString file = findIconFile(icon, size);
    if (file.isEmpty())
        return QImage();
    QImageReader reader(file);
    const QSize natural = reader.size();
    if (natural.isValid() && (natural.width() > size || natural.height() > size)) {
        reader.setScaledSize(natural.scaled(size, size, Qt::KeepAspectRatio));
    } else if (!natural.isValid()) {
        reader.setScaledSize(QSize(size, size));
    }
    QImage read = reader.read();
    if (read.isNull())
        return QImage();
    if (read.width() > size || read.height() > size)
        read = read.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage((size - read.width()) / 2, (size - read.height()) / 2, read);
    painter.end();
    return out;
}

} // namespace XdgIcons
