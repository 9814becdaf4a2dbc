#include "interfaces/Scrub.h"

#include <QRegularExpression>
#include <QStringList>

namespace Network {

// Keeps the names of "name=value" items; an item without a name is dropped whole.
static QString blankValues(const QString &items)
{
    QStringList kept;
    for (const QString &item : items.split(QLatin1Char('&'))) {
        const int equals = item.indexOf(QLatin1Char('='));
        kept << (equals < 0 ? QString() : item.left(equals + 1));
    }
    return kept.join(QLatin1Char('&'));
}

static QString scrubAddress(const QString &address)
{
    const int fragmentAt = address.indexOf(QLatin1Char('#'));
    const QString beforeFragment = fragmentAt < 0 ? address : address.left(fragmentAt);
    const int queryAt = beforeFragment.indexOf(QLatin1Char('?'));
    QString result = queryAt < 0
                         ? beforeFragment
                         : beforeFragment.left(queryAt + 1) + blankValues(beforeFragment.mid(queryAt + 1));
    if (fragmentAt >= 0)
        result += QLatin1Char('#') + blankValues(address.mid(fragmentAt + 1));
    return result;
}

QString scrub(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]*[?#][^\\s\"'<>]*"));
    QString result;
    int done = 0;
    auto matches = address.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(done, match.capturedStart() - done);
        result += scrubAddress(match.captured());
        done = match.capturedEnd();
    }
    result += text.midRef(done);
    return result;
}

} // namespace Network
