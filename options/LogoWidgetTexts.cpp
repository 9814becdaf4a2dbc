// The panel's texts and links: the header of each page, the About table and web label, the
// hints, the footer's mail links and Done button, and what hovering and clicking a link does.
#include "app/LogCategories.h"
#include "app/Names.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "options/ProductLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString productName = QStringLiteral("Lumovira");
const QString productVersion = QStringLiteral("1.5.0.0");

QString pageName(int page, int shown, const QString &name, const QString &target)
{
    if (page == shown)
        return QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(name);
    return QStringLiteral("<a href=\"%1\" style=\"color:#bbbbbb; text-decoration:none;\">%2</a>")
        .arg(target, name);
}

Label *linkLabel(const QString &text)
{
    auto *label = new Label(text);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return label;
}

} // namespace

QString LogoWidget::headerText(int page)
{
    return QStringLiteral("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr>"
                          "<td rowspan=\"2\"><img src=\":/lu64.png\"></td>"
                          "<td style=\"padding-left: 10px;\"><img src=\":/LUMOVIRA.png\"></td></tr>"
                          "<tr><td style=\"font-size:15px; color:#CCCCCC; vertical-align:bottom; "
                          "padding-left: 10px;\">") +
           pageName(OptionsPage, page, tr("Options"), QStringLiteral("opt")) + QStringLiteral(" | ") +
           pageName(AboutPage, page, tr("About"), QStringLiteral("about")) + QStringLiteral(" | ") +
           QStringLiteral("<img src=\":/bulbg.png\"> ") +
           pageName(HintsPage, page, tr("Hints"), QStringLiteral("hints")) +
           QStringLiteral("</td></tr></table>");
}

QString LogoWidget::aboutText()
{
    const QString before = tr("<table style=\"color:#CCCCCC;\">"
                              "<tr><td>Name:</td><td style=\"padding-left: 12px;\">");
    const QString between = tr("</td></tr><tr><td>Version:</td><td style=\"padding-left: 12px;\">"
                               "<a style=\"color:#CCCCCC;\" href=\"%1\">")
                                .arg(ProductLinks::developmentPage());
    const QString after =
        tr("</a></td></tr>"
           "<tr><td>Author:</td><td style=\"padding-left: 12px;\">"
           "<a style=\"color:#CCCCCC;\" href=\"mailto:%1\">%2</a></td></tr>"
           "<tr><td>Language:</td><td style=\"padding-left: 12px;\">C++</td></tr>"
           "<tr><td>Framework:</td><td style=\"padding-left: 12px;\">"
           "<a style=\"color:#CCCCCC;\" href=\"%3\">Qt</a></td></tr>"
           "<tr><td><small><i>(<a style=\"color:#CCCCCC;\" href=\"liclgpl\">license</a>, "
           "<a style=\"color:#CCCCCC;\" href=\"liclgplexp\">cont</a>.)</i></small></td><td></td></tr>"
           "<tr><td>Load/Save:</td><td style=\"padding-left: 12px;\">"
           "<a style=\"color:#CCCCCC;\" href=\"%4\">FreeImage</a></td></tr>"
           "<tr><td><small><i>(<a style=\"color:#CCCCCC;\" href=\"licfi\">license</a>)</i></small></td>"
           "<td></td></tr>"
           "<tr><td>Editing:</td><td style=\"padding-left: 12px;\">"
           "<a style=\"color:#CCCCCC;\" href=\"%5\">OpenCV</a></td></tr>"
           "<tr><td><small><i>(<a style=\"color:#CCCCCC;\" href=\"liccv\">license</a>)</i></small></td>"
           "<td></td></tr>"
           "<tr><td>Metadata:</td><td style=\"padding-left: 12px;\">"
           "<a style=\"color:#CCCCCC;\" href=\"%6\">LibExif</a></td></tr>"
           "<tr><td><small><i>(<a style=\"color:#CCCCCC;\" href=\"liclgpl\">license</a>)</i></small></td>"
           "<td></td></tr></table>")
            .arg(ProductLinks::contactAddress(), ProductLinks::contactName().toHtmlEscaped(),
                 ProductLinks::qtPage(), ProductLinks::freeImagePage(), ProductLinks::openCvPage(),
                 ProductLinks::libExifPage());
    return before + productName + between + productVersion + after;
}

QString LogoWidget::hintsText()
{
    const QString p = QStringLiteral("<p style=\"color:#CCCCCC;\">&#x2022; ");
    const QString first =
        tr("%1<b>Double click</b> the main window to enter|exit <b>Full Screen</b>. (Ctrl+Enter,F11)</p>"
           "%1<b>Double tap ESC while in Full Screen</b>, to open Lumovira in Full Screen next time.(")
            .arg(p);
    const QString second = tr("+W)</p>%1Press <b>").arg(p);
    const QString third = tr("</b> to go one <b>Folder Up</b>.</p>"
                             "%1Hold down <b>Shift</b> when you <b>Drag and Drop</b> an image into ")
                              .arg(p);
    const QString fourth = tr(" to open it in a new window.</p>"
                              "%1Hold down <b>Control</b> to <b>Drag and Drop</b> current image to different "
                              "location or into another application.</p>")
                               .arg(p);
    return first + KeyNames::control + QStringLiteral("+Q,") + KeyNames::control + second +
           KeyNames::alternate + QStringLiteral("+") + KeyNames::up + third + productName + fourth;
}

void LogoWidget::buildAboutPage()
{
    QBoxLayout *page = pageLayout(AboutPage);
    auto addGroup = [page](QWidget *content) {
        auto *group = new Group(QString());
        group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group->setMinimumWidth(250);
        group->layout()->addWidget(content);
        page->addWidget(group, 0, Qt::AlignHCenter | Qt::AlignTop);
    };

    aboutLabel = linkLabel(aboutText());
    aboutLabel->setIndent(15);
    // As far from the box's right edge as the indent keeps it from the left one.
    aboutLabel->setContentsMargins(0, 0, 15, 0);
    connect(aboutLabel, &QLabel::linkHovered, this, &LogoWidget::onGenericLinkHovered);
    connect(aboutLabel, &QLabel::linkActivated, this, &LogoWidget::onGenericLinkClicked);
    addGroup(aboutLabel);

    const QUrl site(ProductLinks::site());
    auto *web =
        linkLabel(tr("<a style=\"color:#CCCCCC;\" href=\"%1\">%2</a>").arg(site.toString(), site.host()));
    web->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    web->setToolTip(QStringLiteral("<b>Lumovira web page</b><br>") + site.toString());
    connect(web, &QLabel::linkActivated, this, &LogoWidget::onGenericLinkClicked);
    addGroup(web);
}

QWidget *LogoWidget::buildHintsPage()
{
    auto *hints = linkLabel(hintsText());
    hints->setOpenExternalLinks(true);
    hints->setWordWrap(true);
    hints->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto *group = new Group(QString());
    group->layout()->setContentsMargins(10, 5, 10, 5);
    group->layout()->addWidget(hints);
    return group;
}

void LogoWidget::buildFooter()
{
    auto mailLabel = [this](const QString &text, const QString &address, const QString &toolTip) {
        auto *label = linkLabel(
            QStringLiteral("<a style=\"color:#bbbbbb;\" href=\"mailto:%1\">%2</a>").arg(address, text));
        label->setToolTip(toolTip.arg(address));
        connect(label, &QLabel::linkActivated, this, &LogoWidget::onMailtoLinkClicked);
        return label;
    };
    linksRow = new QHBoxLayout;
    linksRow->addWidget(mailLabel(tr("Report a Problem"), ProductLinks::problemAddress(), tr("Write to %1")),
                        0);
    Label *request = mailLabel(tr("Make a Request"), ProductLinks::requestAddress(), tr("Write to %1"));
    linksRow->addWidget(request, 0);
    linksRow->setAlignment(request, Qt::AlignRight);

    doneButton = new PushButton(tr("Done"));
    doneButton->setStyleSheet(PushButton::doneStyleSheet());
    doneButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(doneButton, &QAbstractButton::clicked, this, &QWidget::close);
}

QString LogoWidget::licenceFile(const QString &target)
{
    if (target == QLatin1String("liclgpl"))
        return QStringLiteral("LGPL.txt");
    if (target == QLatin1String("liclgplexp"))
        return QStringLiteral("LGPL_EXCEPTION.txt");
    if (target == QLatin1String("licfi"))
        return QStringLiteral("license-fi.txt");
    if (target == QLatin1String("liccv"))
        return QStringLiteral("license-cv.txt");
    return QString();
}

void LogoWidget::onGenericLinkHovered(const QString &link)
{
    struct Library
    {
        QString page, pattern, version;
    };
    const Library libraries[] = {
        {ProductLinks::qtPage(), tr("<b>Qt %1</b><br>%2"), LibraryVersions::qt()},
        {ProductLinks::freeImagePage(), tr("<b>FreeImage %1</b><br>%2"), LibraryVersions::freeImage()},
        {ProductLinks::openCvPage(), tr("<b>OpenCV %1</b><br>%2"), LibraryVersions::openCv()},
        {ProductLinks::libExifPage(), tr("<b>LibExif %1</b><br>%2"), LibraryVersions::libExif()},
    };
    const QUrl url(link);
    if (link.isEmpty()) {
        aboutLabel->setToolTip(QString());
        return;
    }
    if (url == QUrl(ProductLinks::developmentPage())) {
        aboutLabel->setToolTip(tr("<b>View latest features!</b><br>") + url.toString());
        return;
    }
    if (url == QUrl(QStringLiteral("mailto:") + ProductLinks::contactAddress())) {
        aboutLabel->setToolTip(tr("<b>Contact Autor</b><br>") + url.path());
        return;
    }
    for (const Library &library : libraries) {
        if (url == QUrl(library.page)) {
            aboutLabel->setToolTip(
                library.pattern.arg(library.version, url.toString(QUrl::StripTrailingSlash)));
            return;
        }
    }
    if (url.scheme() == QLatin1String("http"))
        aboutLabel->setToolTip(url.toString(QUrl::StripTrailingSlash));
    else if (link.startsWith(QLatin1String("lic")))
        aboutLabel->setToolTip(tr("View licence file"));
}

void LogoWidget::onGenericLinkClicked(const QString &link)
{
    const QUrl url(link);
    if (url.scheme() == QLatin1String("mailto")) {
        onMailtoLinkClicked(link);
        return;
    }
    const QString file = licenceFile(link);
    // The licence texts lie beside the program.
    const QUrl target =
        file.isEmpty()
            ? url
            : QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file);
    if (!target.isValid())
        return;
    qCDebug(lcPanel) << "opening" << target.toString();
    QDesktopServices::openUrl(target);
}

void LogoWidget::onMailtoLinkClicked(const QString &link)
{
    // The desktop's mail handler takes the mailto address.
    QDesktopServices::openUrl(QUrl(link));
}
