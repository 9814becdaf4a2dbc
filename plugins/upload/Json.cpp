#include "plugins/upload/Json.h"

namespace Json {

static const QString whitespace = QStringLiteral(" \t\n\r");
static const QString numberCharacters = QStringLiteral("0123456789+-.eE");

QVariant parse(const QString &json)
{
    bool success = true;
    return parse(json, success);
}

QVariant parse(const QString &json, bool &success)
{
    success = true;
    if (json.isNull())
        return QVariant();
    int index = 0;
    return parseValue(json, index, success);
}

void skipWhitespace(const QString &json, int &index)
{
    while (index < json.size() && whitespace.contains(json.at(index)))
        ++index;
}

Token takeToken(const QString &json, int &index)
{
    skipWhitespace(json, index);
    if (index >= json.size())
        return None;
    const QChar c = json.at(index++);
    switch (c.unicode()) {
    case '{':
        return ObjectOpen;
    case '}':
        return ObjectClose;
    case '[':
        return ArrayOpen;
    case ']':
        return ArrayClose;
    case ',':
        return Comma;
    case '"':
        return String;
    case ':':
        return Colon;
    default:
        break;
    }
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
        return Number;
    --index;
    const QStringRef rest = json.midRef(index);
    if (rest.startsWith(QLatin1String("true"))) {
        index += 4;
        return True;
    }
    if (rest.startsWith(QLatin1String("false"))) {
        index += 5;
        return False;
    }
    if (rest.startsWith(QLatin1String("null"))) {
        index += 4;
        return Null;
    }
    return None;
}

static Token peek(const QString &json, int index)
{
    return takeToken(json, index);
}

QVariant parseString(const QString &json, int &index, bool &success)
{
    skipWhitespace(json, index);
    ++index; // the opening quote, whatever it is
    QString text;
    while (index < json.size()) {
        const QChar c = json.at(index++);
        if (c == QLatin1Char('"'))
            return text;
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (index >= json.size())
            break;
        const QChar escaped = json.at(index++);
        switch (escaped.unicode()) {
        case '"':
        case '\\':
        case '/':
            text += escaped;
            break;
        case 'b':
            text += QChar(8);
            break;
        case 'f':
            text += QChar(12);
            break;
        case 'n':
            text += QChar(10);
            break;
        case 'r':
            text += QChar(13);
            break;
        case 't':
            text += QChar(9);
            break;
        case 'u':
            if (json.size() - index < 4) {
                success = false;
                return QVariant();
            }
            text += QChar(ushort(json.mid(index, 4).toInt(nullptr, 16)));
            index += 4;
            break;
        default: // dropped with its backslash
            break;
        }
    }
    success = false;
    return QVariant();
}

static QVariant parseNumber(const QString &json, int &index)
{
    skipWhitespace(json, index);
    const int start = index;
    while (index < json.size() && numberCharacters.contains(json.at(index)))
        ++index;
    const QString run = json.mid(start, index - start);
    if (run.contains(QLatin1Char('.')) || run.contains(QLatin1Char('e')) || run.contains(QLatin1Char('E')))
        return run.toDouble();
    if (run.startsWith(QLatin1Char('-')))
        return run.toLongLong();
    return run.toULongLong();
}

static QVariant parseObject(const QString &json, int &index, bool &success, int depth)
{
    takeToken(json, index);
    QVariantMap map;
    if (depth >= maxDepth) {
        success = false;
        return map;
    }
    for (;;) {
        switch (peek(json, index)) {
        case None:
            success = false;
            return QVariantMap();
        case Comma:
            takeToken(json, index);
            continue;
        case ObjectClose:
            takeToken(json, index);
            return map;
        default:
            break;
        }
        const QString key = parseString(json, index, success).toString();
        if (!success || takeToken(json, index) != Colon) {
            success = false;
            return QVariantMap();
        }
        const QVariant value = parseValue(json, index, success, depth + 1);
        if (!success)
            return QVariantMap();
        map.insert(key, value);
    }
}

static QVariant parseArray(const QString &json, int &index, bool &success, int depth)
{
    takeToken(json, index);
    QVariantList list;
    if (depth >= maxDepth) {
        success = false;
        return list;
    }
    for (;;) {
        switch (peek(json, index)) {
        case None:
            success = false;
            return QVariantList();
        case Comma:
            takeToken(json, index);
            continue;
        case ArrayClose:
            takeToken(json, index);
            return list;
        default:
            break;
        }
        const QVariant value = parseValue(json, index, success, depth + 1);
        if (!success)
            return QVariantList();
        list << value;
    }
}

QVariant parseValue(const QString &json, int &index, bool &success, int depth)
{
    switch (peek(json, index)) {
    case ObjectOpen:
        return parseObject(json, index, success, depth);
    case ArrayOpen:
        return parseArray(json, index, success, depth);
    case String:
        return parseString(json, index, success);
    case Number:
        return parseNumber(json, index);
    case True:
        takeToken(json, index);
        return true;
    case False:
        takeToken(json, index);
        return false;
    case Null:
        takeToken(json, index);
        return QVariant();
    default:
        success = false;
        return QVariant();
    }
}

} // namespace Json
