#pragma once
// HTML builders for rich tooltips: a text beside its shortcut, a hint line, stacked rows.
// The arguments go in as they are, so they may hold HTML.
#include <QKeySequence>
#include <QList>
#include <QString>

namespace TooltipText {
// The native texts of keys in list order, as tooltips show them.
QString joinedKeys(const QList<QKeySequence> &keys);
QString withShortcut(const QString &text, const QString &shortcut, int paddingLeft);
QString withHint(const QString &image, const QString &hint);
QString shortcutRows(const QString &t1, const QString &s1, const QString &t2, const QString &s2);
QString shortcutRows(const QString &t1, const QString &s1, const QString &t2, const QString &s2,
                     const QString &t3, const QString &s3);
} // namespace TooltipText
