#include "view/Notices.h"

#include <QCoreApplication>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("SceneView", text);
}

const QString product = QStringLiteral("Lumovira");
} // namespace

namespace Notices {

QString askDefault()
{
    return tr("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
              "font-size:14px;\" align=\"right\">Do you want to make <b>") +
           product +
           tr("</b> your <b>default image viewer</b>?<br><a style=\"color:#ffffff; font-size:12px;\" "
              "href=\"") +
           QStringLiteral("pref:assoc?default=All") +
           tr("\">Yes, make default for all</a> | <a style=\"color:#ffffff; font-size:13px;\" href=\"") +
           QStringLiteral("pref:assoc?default=UI") +
           tr("\">No, let me choose the file formats</a></td></tr></table>");
}

QString assocLost()
{
    return tr("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
              "font-size:14px;\" align=\"right\"><b>") +
           product +
           tr(" is no longer the default image viewer for some file formats.</b><br><a "
              "style=\"color:#ffffff; font-size:12px;\" href=\"") +
           QStringLiteral("pref:assoc?default=All") +
           tr("\">Make default for all</a> | <a style=\"color:#ffffff; font-size:12px;\" href=\"") +
           QStringLiteral("pref:assoc?default=UI") +
           tr("\">View file formats</a> | <a style=\"color:#ffffff; font-size:12px;\" href=\"") +
           QStringLiteral("pref:assoc?default=store") + tr("\">OK</a></td></tr></table>");
}

QString sandboxInfo(const QString &dirName)
{
    // A folder name is the user's: unescaped, "<" or "&" would break the text or add links.
    return tr("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
              "font-size:14px;\" align=\"right\">Lumovira does not have access to \"") +
           dirName.toHtmlEscaped() +
           QStringLiteral("\" and it can't display thumbnails!<br><a style=\"color:#ffffff; "
                          "font-size:12px;\" href=\"") +
           QStringLiteral("pref:sanboxed?info=accept") + tr("\">OK, I get it!</a>") +
           QStringLiteral("</td></tr></table>");
}

QString browseDenied(const QString &dirName)
{
    return tr("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
              "font-size:14px;\" align=\"right\">Lumovira does not have access to the \"") +
           dirName.toHtmlEscaped() +
           QStringLiteral("\" folder<br>and can't browse it's contents!<br><a style=\"color:#ffffff; "
                          "font-size:12px;\" href=\"") +
           QStringLiteral("pref:sanboxed?info=close") + tr("\">Close</a>") +
           QStringLiteral("</td></tr></table>");
}

} // namespace Notices
