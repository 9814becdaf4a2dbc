// The panel's building, its Options page builders, page switching, dragging and closing.
#include "options/LogoWidget.h"

#include "app/Settings.h"
#include "items/IconFactory.h"
#include "options/PanelButtons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>

LogoWidget::LogoWidget(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , header(new Label(QString(), nullptr))
    , closeButton(new CloseButton)
    , megaphone(new MegaphoneButton)
{
    closeButton->setIcon(IconFactory::icon(IconKind::Close, QColor(0xff, 0xff, 0xff)));
    closeButton->resize(25, 25);
    megaphone->setCheckable(true);
    megaphone->setIcon(IconFactory::icon(IconKind::Megaphone, QColor(0x2a, 0xbd, 0xfa)));
    megaphone->resize(18, 18);
    megaphone->setChecked(SettingsClass().value(QStringLiteral("toldFriends"), false).toBool());

    // The order of the tell-friends entries is drawn from rand().
    std::srand(unsigned(std::time(nullptr)));

    QFont smaller = font();
    smaller.setPixelSize(smaller.pixelSize() - 2);
    setFont(smaller);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);

    connect(header, &QLabel::linkActivated, this, &LogoWidget::onHeaderLinkClicked);
    connect(header, &QLabel::linkHovered, this, &LogoWidget::onHeaderLinkHovered);
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(megaphone, &QAbstractButton::clicked, this, &LogoWidget::tellFriends);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 15, 10, 10);
    layout->setSpacing(10);
    header->setTextFormat(Qt::RichText);
    header->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(header);
    layout->activate();

    auto *options = new QWidget;
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(5);
    pages << options;

    auto *about = new QWidget;
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->setContentsMargins(0, 0, 0, 10);
    aboutLayout->setSpacing(10);
    pages << about;
    buildAboutPage();

    pages << buildHintsPage();
    buildFooter();

    closeButton->setParent(this);
    megaphone->setParent(this);
    switchToOptions();
}

LogoWidget::~LogoWidget()
{
    for (QWidget *page : qAsConst(pages)) {
        if (page != currentPage)
            delete page;
    }
}

QBoxLayout *LogoWidget::mainLayout() const
{
    return static_cast<QBoxLayout *>(layout());
}

QBoxLayout *LogoWidget::pageLayout(int page) const
{
    return static_cast<QBoxLayout *>(pages.at(page)->layout());
}

void LogoWidget::beginGroup(const QString &title)
{
    endGroup();
    auto *group = new Group(title);
    pageLayout(OptionsPage)->addWidget(group);
    groupLayout = group->layout();
}

void LogoWidget::endGroup()
{
    groupLayout = nullptr;
}

OptButton *LogoWidget::addPushButton(const QString &text, const QString &toolTip, const QIcon &icon)
{
    return addButton(IconFactory::icon(IconKind::BackMirrored, QColor(0x38, 0xa3, 0x38)), false, true, text,
                     toolTip, icon);
}

OptButton *LogoWidget::addCheckButton(const QString &text, const QString &toolTip, const QIcon &icon)
{
    return addButton(IconFactory::icon(IconKind::CheckBox, QColor(0xff, 0xff, 0xff)), true, false, text,
                     toolTip, icon);
}

OptButton *LogoWidget::addRadioButton(const QString &text, const QString &toolTip, const QIcon &icon)
{
    return addButton(IconFactory::icon(IconKind::Radio, QColor(0xff, 0xff, 0xff)), true, true, text, toolTip,
                     icon);
}

OptButton *LogoWidget::addButton(const QIcon &indicator, bool checkable, bool exclusive, const QString &text,
                                 const QString &toolTip, const QIcon &icon)
{
    auto *button = new OptButton;
    button->setIndicator(indicator);
    button->setCheckable(checkable);
    button->setAutoExclusive(exclusive);
    button->setText(text);
    button->setRowIcon(icon);
    button->setToolTip(toolTip);
    button->setMouseTracking(true);
    // Joining a layout makes the button a child of the group or the page, which sets its look
    // and the radios' exclusion.
    if (groupLayout)
        groupLayout->addWidget(button);
    else
        pageLayout(OptionsPage)->addWidget(button);
    return button;
}

void LogoWidget::switchToOptions()
{
    switchTo(OptionsPage);
}

void LogoWidget::switchToAbout()
{
    switchTo(AboutPage);
}

void LogoWidget::switchToHints()
{
    switchTo(HintsPage);
}

void LogoWidget::update()
{
    QWidget::update();
}

void LogoWidget::switchTo(int page)
{
    QWidget *next = pages.at(page);
    if (next == currentPage)
        return;
    header->setText(headerText(page));
    QBoxLayout *layout = mainLayout();
    if (currentPage) {
        // A layout must lose its parent before it can join another one again.
        layout->removeItem(linksRow);
        linksRow->setParent(nullptr);
        layout->removeWidget(doneButton);
        layout->removeWidget(currentPage);
        currentPage->setParent(nullptr);
    }
    currentPage = next;
    layout->addWidget(currentPage, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addLayout(linksRow, 0);
    layout->addWidget(doneButton, 0, Qt::AlignHCenter | Qt::AlignTop);
    currentPage->show();
    layout->activate();
    resize(sizeHint());
}

void LogoWidget::onHeaderLinkClicked(const QString &link)
{
    if (link == QLatin1String("opt"))
        switchToOptions();
    else if (link == QLatin1String("about"))
        switchToAbout();
    else if (link == QLatin1String("hints"))
        switchToHints();
}

void LogoWidget::onHeaderLinkHovered(const QString &link)
{
    headerLinkHovered = !link.isEmpty();
}

void LogoWidget::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (header->rect().contains(header->mapFromGlobal(e->globalPos())) && !headerLinkHovered)
        grabMouse();
    dragPos = e->pos();
}

void LogoWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (mouseGrabber() == this || dragPos != QPoint(-1, -1))
        move(pos() + e->pos() - dragPos);
}

void LogoWidget::mouseReleaseEvent(QMouseEvent *e)
{
    releaseMouse();
    dragPos = QPoint(-1, -1);
    QWidget::mouseReleaseEvent(e);
}

void LogoWidget::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        setProperty(closedByEscape, true);
        close();
    }
}

void LogoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 10, 10);
}

void LogoWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    closeButton->move(width() - closeButton->width(), closeButton->y());
    megaphone->move(234, 17);
}

void LogoWidget::closeEvent(QCloseEvent *e)
{
    emit closed();
    QWidget::closeEvent(e);
}
