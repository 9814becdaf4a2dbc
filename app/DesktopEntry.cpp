#include "app/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

bool isTrue(const QString &value)
{
    return value.trimmed() == QLatin1String("true");
}

// Name[lang_COUNTRY], then Name[lang], then Name.
QString localised(const QHash<QString, QString> &keys, const QString &key)
{
    QString locale = QLocale::system().name(); // "de_DE"
    const int at = locale.indexOf(QLatin1Char('@'));
    if (at >= 0)
        locale.truncate(at);
    const QString lang = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString &suffix : {locale, lang}) {
        if (suffix.isEmpty() || suffix == QLatin1String("C"))
            continue;
        const auto it = keys.constFind(key + QLatin1Char('[') + suffix + QLatin1Char(']'));
        if (it != keys.constEnd() && !it->isEmpty())
            return *it;
    }
    return keys.value(key);
}

QStringList splitList(const QString &value)
{
    QStringList items;
    QString cur;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(';')) {
            cur += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                items << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        items << cur.trimmed();
    return items;
}

} // namespace

QString DesktopEntry::unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            out += value.at(i);
            break; // not a string escape: keep both
        }
    }
    return out;
}

DesktopEntry DesktopEntry::load(const QString &filePath, const QString &id)
{
    DesktopEntry entry;
    entry.id = id;
    entry.filePath = filePath;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream in(&file);
    in.setCodec("UTF-8");

    QHash<QString, QString> keys;
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inMainGroup)
                break; // only the first group matters
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }

    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return entry;
    entry.name = unescape(localised(keys, QStringLiteral("Name")));
    entry.icon = unescape(localised(keys, QStringLiteral("Icon")));
    entry.tryExec = unescape(keys.value(QStringLiteral("TryExec")));
    entry.mimeTypes = splitList(keys.value(QStringLiteral("MimeType")));
    entry.noDisplay = isTrue(keys.value(QStringLiteral("NoDisplay")));
    entry.hidden = isTrue(keys.value(QStringLiteral("Hidden")));
    if (!entry.name.isEmpty())
        entry.exec = unescape(keys.value(QStringLiteral("Exec")));
    return entry;
}

bool DesktopEntry::isShown() const
{
    if (noDisplay || hidden)
        return false;
    if (tryExec.isEmpty())
        return true;
    if (QFileInfo(tryExec).isAbsolute())
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

QStringList DesktopEntry::execArguments(const QString &exec, const QString &file)
{
    // A URL (mailto:, http:) passes as it is; anything else is a local path, made absolute so
    // that a name such as "-rf.jpg" cannot read as an option.
    const QUrl asUrl(file, QUrl::StrictMode);
    const bool isUrl = !file.startsWith(QLatin1Char('/')) && asUrl.isValid() && asUrl.scheme().size() > 1 &&
                       !QFileInfo::exists(file);
    const QString path =
        isUrl ? (asUrl.isLocalFile() ? asUrl.toLocalFile() : file) : QFileInfo(file).absoluteFilePath();
    const QString url = isUrl ? file : QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());

    QStringList args;
    QString cur;
    bool inArg = false;    // cur holds an argument, possibly an empty quoted one
    bool onlyCodes = true; // cur was made of dropped field codes only
    bool usedFile = false;
    bool inQuote = false;

    auto flush = [&] {
        if (inArg && !(cur.isEmpty() && onlyCodes))
            args << cur;
        cur.clear();
        inArg = false;
        onlyCodes = true;
    };
    auto expand = [&](QChar code) {
        inArg = true;
        switch (code.unicode()) {
        case 'f':
        case 'F':
            cur += path;
            usedFile = true;
            onlyCodes = false;
            break;
        case 'u':
        case 'U':
            cur += url;
            usedFile = true;
            onlyCodes = false;
            break;
        case '%':
            cur += QLatin1Char('%');
            onlyCodes = false;
            break;
        default:
            break; // %i %c %k and the deprecated codes
        }
    };

    const int n = exec.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = exec.at(i);
        if (inQuote) {
            if (c == QLatin1Char('"')) {
                inQuote = false;
            } else if (c == QLatin1Char('\\') && i + 1 < n &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                cur += exec.at(++i);
            } else {
                cur += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            flush();
        } else if (c == QLatin1Char('"')) {
            // "%f" standing alone is a whole-argument field code some entries quote.
            const bool alone =
                !inArg && i + 3 < n && exec.at(i + 1) == QLatin1Char('%') &&
                exec.at(i + 3) == QLatin1Char('"') &&
                (i + 4 == n || exec.at(i + 4) == QLatin1Char(' ') || exec.at(i + 4) == QLatin1Char('\t'));
            if (alone) {
                expand(exec.at(i + 2));
                i += 3;
            } else {
                inQuote = true;
                inArg = true;
                onlyCodes = false;
            }
        } else if (c == QLatin1Char('%') && i + 1 < n) {
            expand(exec.at(++i));
        } else {
            cur += c;
            inArg = true;
            onlyCodes = false;
        }
    }
    if (inQuote)
        return {};
    flush();
    if (args.isEmpty())
        return {};
    if (!usedFile)
        args << (isUrl ? file : path);
    return args;
}
