#include "app/PathUtil.h"

#include <QDir>

namespace {

// A file name reduced to what its order depends on. A name that ends in a run of digits,
// optionally followed by one more character, is numbered: its text is the part before the run.
// Any other name is compared by its whole text. Names are ordered by text (locale-aware), then
// unnumbered before numbered, then by number, then no suffix before the suffix character.
// Comparing every pair through the same key keeps the order transitive; comparing numbers only
// for some pairs and whole names for others would not be.
struct NameKey
{
    QString text;
    bool numbered = false;
    int number = 0;
    bool hasSuffix = false;
    QChar suffix;
};

NameKey keyOf(const QString &name)
{
    NameKey key;
    // Everything from the first dot on is ignored: "a.b.c" sorts as "a".
    const QString cut = name.left(name.indexOf(QLatin1Char('.')));
    key.text = cut;
    const int length = cut.size();
    int runEnd = length;
    if (length == 0) {
        return key;
    } else if (cut.at(length - 1).isDigit()) {
        runEnd = length;
    } else if (length >= 2 && cut.at(length - 2).isDigit()) {
        runEnd = length - 1;
        key.hasSuffix = true;
        key.suffix = cut.at(length - 1);
    } else {
        return key;
    }
    int runStart = runEnd - 1;
    while (runStart > 0 && cut.at(runStart - 1).isDigit())
        --runStart;
    bool ok = false;
    const int number = cut.mid(runStart, runEnd - runStart).toInt(&ok, 10);
    key.text = cut.left(runStart);
    key.numbered = true;
    key.number = ok ? number : 0; // a run beyond the int range counts as 0
    return key;
}

} // namespace

namespace PathUtil {

QString join(const QString &folder, const QString &name)
{
    const QChar separator = QDir::separator();
    if (folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

bool naturalCompare(QString a, QString b)
{
    const NameKey ka = keyOf(a);
    const NameKey kb = keyOf(b);
    const int byText = ka.text.localeAwareCompare(kb.text);
    if (byText != 0)
        return byText < 0;
    if (ka.numbered != kb.numbered)
        return !ka.numbered;
    if (ka.number != kb.number)
        return ka.number < kb.number;
    if (ka.hasSuffix != kb.hasSuffix)
        return !ka.hasSuffix;
    return ka.suffix.unicode() < kb.suffix.unicode();
}

int listingOrder(const QString &a, const QString &b)
{
    if (naturalCompare(a, b))
        return -1;
    if (naturalCompare(b, a))
        return 1;
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace PathUtil
