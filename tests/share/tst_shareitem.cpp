// The album card on a real display: its front face and outline, the hover overlay's delays and
// what it shows, the turn to the caption editor and back, the one pop-in, the tooltips and the
// album menu.
#include "share/ShareItem.h"

#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "share/Message.h"
#include "share/ShareItemLayout.h"
#include "tests/support/AlbumMenu.h"
#include "tests/support/HudTest.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

const QRect picture(0, 17, 262, 196);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor amber(251, 205, 90);
const QPoint inPicture(20, 40); // clear of the overlay and the outline

QPixmap halves(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.fillRect(0, 0, size.width() / 2, size.height(), red);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), blue);
    return pixmap;
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(QColor c)
{
    return QString("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Fully covered pixels of a pen of that width centred on the outline's left edge, x = 3.
int fullyCoveredColumns(qreal width)
{
    return int(std::floor(3 + width / 2) - std::ceil(3 - width / 2));
}

int opaqueAmberColumns(const QImage &shot, int row)
{
    int count = 0;
    for (int x = 0; x < 12; ++x) {
        const QColor c = shot.pixelColor(x, row);
        if (c.alpha() == 255 && near(c, amber, 2))
            ++count;
    }
    return count;
}

QFont italic(QFont font)
{
    font.setItalic(true);
    return font;
}

QSize textSize(const QFont &font, const QString &text)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, -1, -1), Qt::AlignLeft | Qt::TextSingleLine, text)
        .size();
}

QPropertyAnimation *animationOf(QObject *owner, const QByteArray &property)
{
    for (QPropertyAnimation *a : owner->findChildren<QPropertyAnimation *>())
        if (a->propertyName() == property)
            return a;
    return nullptr;
}

struct Stage
{
    QPointer<ShareItem> card = new ShareItem(nullptr, 10, 5.0);

    explicit Stage(QSize preview = picture.size())
    {
        card->pictureRect = picture;
        card->resize(262, 230);
        card->setPixmap(halves(preview));
        card->setFileName("holiday.jpg");
        card->move(40, 40);
        card->show();
        card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(card));
        // The pop-in, then the overlay fades in by itself.
        QTRY_COMPARE(card->scale(), 1.0);
        QTRY_COMPARE(card->hover(), 1.0);
    }
    ~Stage() { delete card; }

    Message *editor() const { return card->findChild<Message *>(); }
    QRect albumButton() const { return TestSupport::albumButton(card, 5.0); }
    QRect sayButton() const { return ShareItemLayout::sayButton(picture, 5.0); }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent e(type, pos, card->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(card, &e);
    }
    void move(QPoint pos) { send(QEvent::MouseMove, pos); }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(card, &e);
    }
    QString tip()
    {
        ToolTipEvent e{QPoint(), QPoint()};
        QApplication::sendEvent(card, &e);
        return card->toolTip();
    }
};

} // namespace

using TestSupport::whenPopupUp;

class TestShareItem : public QObject
{
    Q_OBJECT

private slots:
    void animationsOfTheCard();
    void frontFaceShowsTheAmberGroundWherePictureIsMissing();
    void outlineIsNarrowerWhileTheWindowIsInactive();
    void overlayShowsDefaultInItalicsAndTheNameInItsPill();
    void overlayFadesAfterLeavingAndComesBackAfterADelay();
    void turnsToTheEditorAndDropsARequestDuringTheTurn();
    void editorSnapshotIsDrawnDuringTheTurn();
    void popInRunsOnce();
    void cardDeletedDuringItsPopIn();
    void tooltips_data();
    void tooltips();
    void albumMenuReplacesItsEntriesAndSetsTheChosenAlbum_data();
    void albumMenuReplacesItsEntriesAndSetsTheChosenAlbum();
    void albumMenuNeedsAProviderAndEnabledControls();
};

void TestShareItem::animationsOfTheCard()
{
    Stage stage;
    QPropertyAnimation *angle = animationOf(stage.card, "angle");
    QPropertyAnimation *hover = animationOf(stage.card, "hover");
    QPropertyAnimation *scale = animationOf(stage.card, "scale");
    QVERIFY(angle && hover && scale);
    QCOMPARE(angle->duration(), 875);
    QCOMPARE(angle->easingCurve().type(), QEasingCurve::OutCubic);
    QCOMPARE(hover->duration(), 250);
    QCOMPARE(hover->easingCurve().type(), QEasingCurve::Linear);
    QCOMPARE(scale->duration(), 500);
    QCOMPARE(scale->easingCurve().type(), QEasingCurve::OutCubic);
}

void TestShareItem::frontFaceShowsTheAmberGroundWherePictureIsMissing()
{
    {
        Stage stage;
        const QImage shot = stage.card->grab().toImage();
        QCOMPARE(shot.pixelColor(inPicture), red);
        QCOMPARE(shot.pixelColor(240, 40), blue);
        // Above and below the picture the card is empty.
        QCOMPARE(shot.pixelColor(131, 5).alpha(), 0);
        QCOMPARE(shot.pixelColor(131, 224).alpha(), 0);
    }
    Stage stage(QSize(100, 50));
    const QImage shot = stage.card->grab().toImage();
    const QColor ground = shot.pixelColor(inPicture);
    QVERIFY2(near(ground, QColor(251, 205, 90, 128)), qPrintable(describe(ground)));
    QCOMPARE(shot.pixelColor(131 - 30, 115), red);
    QCOMPARE(shot.pixelColor(131 + 30, 115), blue);
}

void TestShareItem::outlineIsNarrowerWhileTheWindowIsInactive()
{
    Stage stage;
    QCOMPARE(opaqueAmberColumns(stage.card->grab().toImage(), 115), fullyCoveredColumns(5));
    QWidget other;
    other.setGeometry(400, 400, 50, 50);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!stage.card->isActiveWindow());
    QCOMPARE(opaqueAmberColumns(stage.card->grab().toImage(), 115), fullyCoveredColumns(3));
}

void TestShareItem::overlayShowsDefaultInItalicsAndTheNameInItsPill()
{
    Stage stage;
    const QImage shot = stage.card->grab().toImage();

    // "Default" in italics, drawn where the model draws it, in the light text colour.
    const QFont font = italic(stage.card->font());
    const ShareItemLayout::Album album =
        ShareItemLayout::album(picture, 5.0, textSize(font, "Default"), stage.sayButton().left());
    QImage model(stage.card->size(), QImage::Format_ARGB32_Premultiplied);
    model.fill(Qt::transparent);
    {
        QPainter p(&model);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(album.text, Qt::AlignLeft | Qt::TextSingleLine, "Default");
    }
    int strokes = 0;
    for (int y = album.text.top(); y <= album.text.bottom(); ++y) {
        for (int x = album.text.left(); x <= album.text.right(); ++x) {
            if (qAlpha(model.pixel(x, y)) < 250)
                continue;
            ++strokes;
            const QColor c = shot.pixelColor(x, y);
            QVERIFY2(qMin(c.red(), qMin(c.green(), c.blue())) > 170,
                     qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(describe(c))));
        }
    }
    QVERIFY(strokes > 20);

    // The name's pill: the button colour over the picture inside, the bare picture beside it.
    const ShareItemLayout::FileName name =
        ShareItemLayout::fileName(picture, 5.0, textSize(stage.card->font(), "holiday.jpg"));
    QVERIFY(name.rounded);
    const int row = int(name.pill.center().y());
    const int left = int(name.pill.left());
    QCOMPARE(shot.pixelColor(left - 3, row), red);
    const qreal a = 130 / 255.0;
    const QColor dimmed(qRound(33 * a + 255 * (1 - a)), qRound(33 * a), qRound(33 * a));
    QVERIFY2(near(shot.pixelColor(left + 3, row), dimmed, 4),
             qPrintable(describe(shot.pixelColor(left + 3, row))));
}

void TestShareItem::overlayFadesAfterLeavingAndComesBackAfterADelay()
{
    Stage stage;
    QElapsedTimer clock;
    clock.start();
    stage.leave();
    QCOMPARE(stage.card->hover(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(stage.card->hover(), 0.0, 10000);
    // Timers may fire a little early; never late checks.
    QVERIFY2(clock.elapsed() >= 1900 + 240, qPrintable(QString::number(clock.elapsed())));

    clock.restart();
    stage.move(QPoint(100, 60));
    QCOMPARE(stage.card->hover(), 0.0);
    QTRY_VERIFY(stage.card->hover() > 0);
    QVERIFY2(clock.elapsed() >= 177, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(stage.card->hover(), 1.0);

    // Into the band above the picture: the same as leaving; coming back cancels it.
    stage.move(QPoint(100, 5));
    QTest::qWait(300);
    stage.move(QPoint(100, 60));
    QTest::qWait(2200);
    QCOMPARE(stage.card->hover(), 1.0);
}

void TestShareItem::turnsToTheEditorAndDropsARequestDuringTheTurn()
{
    Stage stage;
    Message *editor = stage.editor();
    QVERIFY(editor && !editor->isVisible());
    QElapsedTimer clock;
    clock.start();
    stage.card->switchToBack();
    QTRY_VERIFY(stage.card->angle() > 90);
    QVERIFY(stage.card->angle() < 180);
    QVERIFY(!editor->isVisible());
    stage.card->switchToFront(); // dropped
    QTRY_COMPARE(stage.card->angle(), 180.0);
    QVERIFY(clock.elapsed() >= 800);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->isEnabled());
    QTRY_VERIFY(editor->hasFocus());
    QCOMPARE(editor->geometry(), ShareItemLayout::editor(picture, 5.0));

    // The editor's confirm turns it back; past the middle it is hidden and disabled.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(stage.card->angle() < 180);
    QVERIFY(stage.card->angle() > 90);
    QVERIFY(!editor->isVisible());
    QVERIFY(!editor->isEnabled());
    QTRY_COMPARE(stage.card->angle(), 0.0);
}

void TestShareItem::editorSnapshotIsDrawnDuringTheTurn()
{
    Stage stage;
    Message *editor = stage.editor();
    const auto turnTo = [&](qreal angle, void (ShareItem::*turn)()) {
        (stage.card->*turn)();
        QTRY_COMPARE(stage.card->angle(), angle);
    };
    turnTo(180, &ShareItem::switchToBack);
    stage.card->setAngle(135);
    QVERIFY(!editor->isVisible());
    const QImage placeholder = stage.card->grab().toImage();
    stage.card->setAngle(180);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, "WWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWW");
    turnTo(0, &ShareItem::switchToFront);
    turnTo(180, &ShareItem::switchToBack);
    stage.card->setAngle(135);
    const QImage written = stage.card->grab().toImage();
    QVERIFY(placeholder != written);
    QCOMPARE(stage.card->message(), QString("WWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWW"));
}

void TestShareItem::popInRunsOnce()
{
    Stage stage;
    QPropertyAnimation *scale = animationOf(stage.card, "scale");
    stage.card->hide();
    stage.card->show();
    QCOMPARE(scale->state(), QAbstractAnimation::Stopped);
    QCOMPARE(stage.card->scale(), 1.0);
}

void TestShareItem::cardDeletedDuringItsPopIn()
{
    auto *card = new ShareItem(nullptr, 10, 5.0);
    card->pictureRect = picture;
    card->resize(262, 230);
    card->show();
    QPropertyAnimation *scale = animationOf(card, "scale");
    QCOMPARE(scale->state(), QAbstractAnimation::Running);
    delete card; // the sanitizer build catches a report to the half-destroyed card
}

void TestShareItem::tooltips_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");

    const QString words = "abcdef abcdef abcdef abcdef abcdef abcdef abcdef abcdef abcdef abcdef";
    QTest::newRow("the album button explains itself")
        << "album" << QString()
        << "Select destination album" +
               TooltipText::withHint(":/bulb.png", "Some albums may be<br>unavalable for upload");
    QTest::newRow("the say button without a caption asks for one")
        << "say" << QString() << "<i>Say something about the image.</i>";
    QTest::newRow("ten six-letter words break once, after the eighth")
        << "say" << words
        << "<i>\"abcdef abcdef abcdef abcdef abcdef abcdef abcdef abcdef<br> abcdef abcdef\"</i>";
    QTest::newRow("a caption of 501 characters is cut to 500")
        << "say" << QString(501, 'a') << "<i>\"" + QString(500, 'a') + "<br>...\"</i>";
    QTest::newRow("a caption's markup shows as text") << "say"
                                                      << "<b>x</b>"
                                                      << "<i>\"&lt;b&gt;x&lt;/b&gt;\"</i>";
    QTest::newRow("the picture elsewhere gives none") << "picture"
                                                      << "some words" << QString();
}

void TestShareItem::tooltips()
{
    QFETCH(QString, where);
    QFETCH(QString, caption);
    Stage stage;
    if (!caption.isEmpty()) {
        stage.editor()->removePlaceholder();
        stage.editor()->insertPlainText(caption);
    }
    const QPoint pos = where == "album" ? stage.albumButton().center()
                       : where == "say" ? stage.sayButton().center()
                                        : inPicture;
    stage.move(pos);
    QTEST(stage.tip(), "tip");
}

void TestShareItem::albumMenuReplacesItsEntriesAndSetsTheChosenAlbum_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("album");

    QTest::newRow("the name the action's data holds") << 0 << "R & D";
    QTest::newRow("the text with the doubled ampersand undone") << 1 << "Trips & Tours";
}

void TestShareItem::albumMenuReplacesItsEntriesAndSetsTheChosenAlbum()
{
    QFETCH(int, entry);
    QFETCH(QString, album);
    Stage stage;
    int providerCalls = 0;
    int closedCalls = 0;
    QPointer<QAction> loading;
    stage.card->setAlbumsProvider([&] {
        ++providerCalls;
        loading = new QAction("Loading...");
        return QList<QAction *>{loading};
    });
    stage.card->setAlbumMenuClosedHandler([&] { ++closedCalls; });
    QAction *first = new QAction("R && D", stage.card);
    first->setData(QString("R & D"));
    QAction *second = new QAction("Trips && Tours", stage.card);

    const QPoint button = stage.albumButton().center();
    bool came = false;
    QStringList shown;
    QString tipUnderMenu;
    whenPopupUp(this, &came, [&](PopupMenu *menu) {
        for (QAction *a : menu->actions())
            shown << a->text();
        // The pointer under the menu: moves and leaves do not reach the card.
        stage.move(stage.sayButton().center());
        stage.leave();
        tipUnderMenu = stage.tip();
        stage.card->updateAlbumMenu({first, second});
        for (QAction *a : menu->actions())
            shown << a->text();
        for (int i = 0; i <= entry; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    stage.move(button);
    stage.send(QEvent::MouseButtonPress, button, Qt::LeftButton);
    QVERIFY(came);
    QCOMPARE(providerCalls, 1);
    QCOMPARE(shown, (QStringList{"Loading...", "R && D", "Trips && Tours"}));
    QVERIFY(tipUnderMenu.startsWith("Select destination album"));
    QVERIFY(!loading); // the placeholder entry went with the menu's old entries
    QCOMPARE(stage.card->album(), album);
    QCOMPARE(closedCalls, 1);
    QTRY_VERIFY(stage.card->findChildren<PopupMenu *>().isEmpty());
    // The label was laid out again: the button is where the new name puts it.
    stage.move(stage.albumButton().center());
    QVERIFY(stage.tip().startsWith("Select destination album"));
}

void TestShareItem::albumMenuNeedsAProviderAndEnabledControls()
{
    Stage stage;
    const QPoint button = stage.albumButton().center();
    bool came = false;
    whenPopupUp(this, &came, [](PopupMenu *menu) { menu->close(); });
    stage.move(button);
    stage.send(QEvent::MouseButtonPress, button, Qt::LeftButton);
    stage.send(QEvent::MouseButtonRelease, button, Qt::LeftButton);
    QTest::qWait(400);
    QVERIFY(!came);

    int providerCalls = 0;
    stage.card->setAlbumsProvider([&] {
        ++providerCalls;
        return QList<QAction *>{};
    });
    stage.card->setControlsEnabled(false);
    whenPopupUp(this, &came, [](PopupMenu *menu) { menu->close(); });
    stage.send(QEvent::MouseButtonPress, button, Qt::LeftButton);
    stage.send(QEvent::MouseButtonRelease, button, Qt::LeftButton);
    // A disabled say button does not turn the card either.
    stage.send(QEvent::MouseButtonPress, stage.sayButton().center(), Qt::LeftButton);
    stage.send(QEvent::MouseButtonRelease, stage.sayButton().center(), Qt::LeftButton);
    QTest::qWait(1000);
    QVERIFY(!came);
    QCOMPARE(providerCalls, 0);
    QCOMPARE(stage.card->angle(), 0.0);
    QVERIFY(!stage.editor()->isEnabled());
}

LUMO_HUD_TEST_MAIN(TestShareItem)
#include "tst_shareitem.moc"
