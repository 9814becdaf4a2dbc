#include "items/TooltipText.h"

#include <QStringList>

namespace {
const QString tableStart = QStringLiteral("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">");
const QString rowStart = QStringLiteral("<tr><td style=\"padding:0 24 0 0;\">");
const QString shortcutCell = QStringLiteral("</td><td style=\"padding:0px;text-align:right;\">");
const QString rowEnd = QStringLiteral("</td></tr>");

QString row(const QString &text, const QString &shortcut)
{
    return rowStart + text + shortcutCell + shortcut + rowEnd;
}
} // namespace

namespace TooltipText {

QString joinedKeys(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &k : keys)
        texts << k.toString(QKeySequence::NativeText);
    return texts.join(QLatin1Char(','));
}

QString withShortcut(const QString &text, const QString &shortcut, int paddingLeft)
{
    return tableStart + QStringLiteral("<tr><td style=\"padding:0px\">") + text +
           QStringLiteral("</td><td style=\"padding-left:") + QString::number(paddingLeft) +
           QStringLiteral("px\">") + shortcut + rowEnd + QStringLiteral("</table>");
}

QString withHint(const QString &image, const QString &hint)
{
    return QStringLiteral("<br><br><img src=\"") + image + QStringLiteral("\"> <i>") + hint +
           QStringLiteral("</i>");
}

QString shortcutRows(const QString &t1, const QString &s1, const QString &t2, const QString &s2)
{
    return tableStart + row(t1, s1) + row(t2, s2) + QStringLiteral("</table>");
}

QString shortcutRows(const QString &t1, const QString &s1, const QString &t2, const QString &s2,
                     const QString &t3, const QString &s3)
{
    return tableStart + row(t1, s1) + row(t2, s2) + row(t3, s3) + QStringLiteral("</table>");
}

} // namespace TooltipText
