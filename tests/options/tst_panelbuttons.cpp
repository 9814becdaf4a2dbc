// The panel's widgets: option rows in and out of a group in every state, the group's margins,
// the close and megaphone buttons, the Done button's style and the label without context menu.
#include "items/IconFactory.h"
#include "items/ToolTipEvent.h"
#include "options/PanelButtons.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QColor box(0x4d, 0x4d, 0x4d);
const QColor text(0xcc, 0xcc, 0xcc);

// An indicator whose colour tells the mode it was drawn in.
QIcon modeIndicator(QSize size)
{
    QIcon icon;
    const QPair<QIcon::Mode, QColor> modes[] = {{QIcon::Normal, Qt::red},
                                                {QIcon::Active, Qt::green},
                                                {QIcon::Selected, Qt::blue},
                                                {QIcon::Disabled, Qt::yellow}};
    for (const auto &mode : modes) {
        QPixmap pixmap(size);
        pixmap.fill(mode.second);
        icon.addPixmap(pixmap, mode.first, QIcon::Off);
    }
    return icon;
}

QIcon blankIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// The brightest red channel of the opaque pixels in a rectangle: a text's fully covered pixels.
int brightest(const QImage &image, const QRect &area)
{
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                best = qMax(best, qRed(image.pixel(x, y)));
    return best;
}

// The first column at or after `from` holding a pixel brighter than the background.
int firstBrightColumn(const QImage &image, int from, int to)
{
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(x, y)) > 0x80)
                return x;
    return -1;
}

QRect colourBounds(const QImage &image, QRgb colour)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Grabbed alone, a child would get the window colour painted under it; in the panel it shows
// what lies below.
QImage grabbed(QWidget *w)
{
    w->setAttribute(Qt::WA_NoSystemBackground);
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A row in a group or on its own, shown at a fixed size.
struct RowStage
{
    QWidget window;
    Group group{QStringLiteral("Group")};
    OptButton *button = new OptButton;

    explicit RowStage(bool inGroup)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&group);
        button->setText(QStringLiteral("HHHH"));
        button->setIndicator(modeIndicator(QSize(12, 12)));
        if (inGroup)
            group.layout()->addWidget(button);
        else
            layout->addWidget(button);
        button->setFixedSize(200, 30);
        window.show();
    }
};

} // namespace

class TestPanelButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QFontDatabase::addApplicationFont(QStringLiteral(":/DejaVuSans.ttf"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }

    void rowsPaintEveryState_data()
    {
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("indicator");
        QTest::addColumn<QColor>("textColour");
        const QColor none(Qt::transparent);
        const QColor hovered = box.lighter(120), pressed = box.darker(120), dim = text.darker(130);
        QTest::newRow("a row in a group is flat and transparent")
            << true << "normal" << none << QColor(Qt::red) << text;
        QTest::newRow("a row on its own is a grey box")
            << false << "normal" << box << QColor(Qt::red) << text;
        QTest::newRow("a hovered row in a group lightens")
            << true << "hovered" << hovered << QColor(Qt::green) << text;
        QTest::newRow("a hovered row on its own lightens")
            << false << "hovered" << hovered << QColor(Qt::green) << text;
        QTest::newRow("a pressed row darkens and selects its indicator")
            << true << "pressed" << pressed << QColor(Qt::blue) << text;
        QTest::newRow("a pressed row on its own darkens too")
            << false << "pressed" << pressed << QColor(Qt::blue) << text;
        QTest::newRow("a disabled row in a group stays transparent and dims its text")
            << true << "disabled" << none << QColor(Qt::yellow) << dim;
        QTest::newRow("a disabled row on its own keeps its box and dims its text")
            << false << "disabled" << box << QColor(Qt::yellow) << dim;
    }

    void rowsPaintEveryState()
    {
        QFETCH(bool, inGroup);
        QFETCH(QString, state);
        QFETCH(QColor, background);
        QFETCH(QColor, indicator);
        QFETCH(QColor, textColour);
        RowStage stage(inGroup);
        OptButton *b = stage.button;
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
        if (state == "hovered" || state == "pressed")
            b->setAttribute(Qt::WA_UnderMouse, true);
        if (state == "pressed")
            b->setDown(true);
        if (state == "disabled")
            b->setEnabled(false);

        const QImage image = grabbed(b);
        QCOMPARE(image.pixel(4, 15), background.rgba());
        // Rounded on its own, square in a group.
        QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, !inGroup || background.alpha() == 0);
        const QRect mark = colourBounds(image, indicator.rgb());
        QCOMPARE(mark, QRect(200 - 11 - 12, 15 - 6, 12, 12));
        QCOMPARE(brightest(image, QRect(10, 5, 100, 20)), textColour.red());
    }

    void textStartsAfterTheIcon()
    {
        RowStage plain(false);
        RowStage withIcon(false);
        withIcon.button->setRowIcon(blankIcon(32));
        withIcon.button->setFixedSize(200, 42);
        QVERIFY(QTest::qWaitForWindowExposed(&withIcon.window));
        const int bare = firstBrightColumn(grabbed(plain.button), 5, 100);
        const int after = firstBrightColumn(grabbed(withIcon.button), 5, 120);
        QVERIFY2(bare >= 10 && bare <= 12, qPrintable(QString::number(bare)));
        QCOMPARE(after - bare, 42);
    }

    void rowSizeHint_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("iconSide");
        QTest::addColumn<int>("indicatorSide");
        QTest::newRow("a row with the arrow and no icon") << "Manage" << 0 << 12;
        QTest::newRow("a row with a radio and no icon") << "Mouse wheel browses" << 0 << 16;
        QTest::newRow("a row with a 32-pixel icon") << "Manage file associations" << 32 << 12;
    }

    void rowSizeHint()
    {
        QFETCH(QString, label);
        QFETCH(int, iconSide);
        QFETCH(int, indicatorSide);
        OptButton button;
        button.setText(label);
        button.setIndicator(modeIndicator(QSize(indicatorSide, indicatorSide)));
        button.setRowIcon(iconSide ? blankIcon(iconSide) : QIcon());
        const QRect bounds = button.fontMetrics().boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft, label);
        const int width = bounds.width() + indicatorSide + 44 + (iconSide ? iconSide + 10 : 0);
        QCOMPARE(button.sizeHint(), QSize(width, qMax(bounds.height(), iconSide) + 10));
    }

    void factoryIndicatorsReportTheirSizes()
    {
        OptButton arrow, check;
        arrow.setIndicator(IconFactory::icon(IconKind::BackMirrored, QColor(0x38, 0xa3, 0x38)));
        check.setIndicator(IconFactory::icon(IconKind::CheckBox, Qt::white));
        arrow.setText("x");
        check.setText("x");
        QCOMPARE(check.sizeHint().width() - arrow.sizeHint().width(), 4);
    }

    void groupMargins_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("a titled group leaves room for its bold title") << "Mouse wheel";
        QTest::newRow("an empty title leaves five pixels") << "";
    }

    void groupMargins()
    {
        QFETCH(QString, title);
        Group group(title);
        QFont bold = group.font();
        bold.setWeight(QFont::Bold);
        const QRect bounds = QFontMetrics(bold).boundingRect(title);
        QCOMPARE(group.contentsMargins(), QMargins(0, bounds.height() + 5, 0, 5));
        if (title.isEmpty())
            QCOMPARE(bounds.height(), 0);
        const QSize base = group.QWidget::sizeHint();
        QCOMPARE(group.sizeHint(),
                 QSize(qMax(base.width(), bounds.width() + 20), qMax(base.height(), bounds.height())));
    }

    void emptyGroupDrawsNoText()
    {
        Group empty{QString()}, titled{QStringLiteral("Window")};
        empty.resize(200, 40);
        titled.resize(200, 40);
        const QImage plain = grabbed(&empty), withTitle = grabbed(&titled);
        QCOMPARE(brightest(plain, QRect(8, 2, 180, 30)), box.red());
        QCOMPARE(plain.pixel(100, 20), box.rgb());
        QVERIFY(brightest(withTitle, QRect(8, 2, 180, 20)) > box.red() + 0x40);
        QCOMPARE(qAlpha(plain.pixel(0, 0)), 0);
    }

    void closeButtonCentresItsIcon_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("mode");
        QTest::newRow("hovered, the cross in Active") << false << int(QIcon::Active);
        QTest::newRow("pressed, the cross in Selected") << true << int(QIcon::Selected);
    }

    void closeButtonCentresItsIcon()
    {
        QFETCH(bool, down);
        QFETCH(int, mode);
        QWidget window;
        auto *button = new CloseButton(&window);
        button->setIcon(IconFactory::icon(IconKind::Close, Qt::white));
        button->resize(25, 25);
        window.resize(60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setAttribute(Qt::WA_UnderMouse, true);
        button->setDown(down);

        const QPixmap cross = button->icon().pixmap(QSize(-1, -1), QIcon::Mode(mode), QIcon::Off);
        QImage expected(25, 25, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter(&expected).drawPixmap(12 - cross.width() / 2, 12 - cross.height() / 2, cross);
        QCOMPARE(grabbed(button), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void megaphoneClicksButStaysUnchecked()
    {
        MegaphoneButton megaphone;
        megaphone.setCheckable(true);
        megaphone.resize(18, 18);
        QSignalSpy clicks(&megaphone, &QAbstractButton::clicked);
        megaphone.click();
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!megaphone.isChecked());
    }

    void megaphoneTooltipFollowsItsState()
    {
        MegaphoneButton megaphone;
        megaphone.setCheckable(true);
        auto ask = [&megaphone] {
            ToolTipEvent event(QPoint(5, 5), QPoint(5, 5));
            QApplication::sendEvent(&megaphone, &event);
            return megaphone.toolTip();
        };
        QCOMPARE(ask(), QStringLiteral("Tell your friends about Lumovira!"));
        megaphone.setChecked(true);
        QCOMPARE(ask(),
                 QStringLiteral(
                     "Thank you for telling your friends about Lumovira, You can do it again, though!"));
        megaphone.setChecked(false);
        QCOMPARE(ask(), QStringLiteral("Tell your friends about Lumovira!"));
    }

    void labelRightClickOpensNothing()
    {
        struct Parent : QWidget
        {
            int menus = 0;
            void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
        } parent;
        auto *label = new Label(QStringLiteral("<a href=\"http://example.org\">link</a>"), &parent);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &event);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(parent.menus, 0);
    }

    void doneStyleSheet()
    {
        const QString expected =
            QStringLiteral(
                "QPushButton {color: #cccccc;background-color:#4d4d4d;border-radius: 5px;"
                "border-width: 0px;padding: 5px 50px 5px 50px;}QPushButton:hover {background-color:") +
            box.lighter(120).name() + QStringLiteral(";}QPushButton:pressed {background-color:") +
            box.darker(120).name() + QStringLiteral(";}");
        QCOMPARE(PushButton::doneStyleSheet(), expected);
    }
};

QTEST_MAIN(TestPanelButtons)
#include "tst_panelbuttons.moc"
