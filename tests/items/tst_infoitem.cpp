// The info box: showing and queuing messages (newest first, no pair twice), closing with and
// without a key, messages about a file withdrawn, a link clicked through the scene, no context menu on the text, the hover look
// and its 10 s fade, the states reported, the box colour and the close button's tints, and a
// fresh box after the scene that owned the last one was deleted.
#include "items/InfoItem.h"
#include "items/Sprite.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QSignalSpy>
#include <QTextDocument>

namespace {

// The box in a scene, shown and hidden by its state as the window's layout does.
struct Stage
{
    QGraphicsScene scene{0, 0, 1280, 800};
    InfoItem *box = InfoItem::instance();
    QStringList shown; // the html of every message shown
    QList<int> states;
    QStringList links;

    Stage()
    {
        states << box->state;
        scene.addItem(box);
        box->stateChanged = [this] {
            states << box->state;
            box->setVisible(box->state != InfoItem::Closed);
            if (box->state == InfoItem::Shown)
                shown << box->html();
        };
        QObject::connect(box, &InfoItem::linkActivated, box,
                         [this](const QUrl &link) { links << link.toString(); });
    }
    QGraphicsTextItem *text() const
    {
        for (QGraphicsItem *child : box->childItems()) {
            if (auto *t = qgraphicsitem_cast<QGraphicsTextItem *>(child))
                return t;
        }
        return nullptr;
    }
    Sprite *closeButton() const
    {
        for (QGraphicsItem *child : box->childItems()) {
            if (auto *s = dynamic_cast<Sprite *>(child))
                return s;
        }
        return nullptr;
    }
};

QImage render(QGraphicsScene &scene, const QRectF &source)
{
    QImage image(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    scene.render(&p, QRectF(image.rect()), source);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A point over the first link of the text item's document, in scene coordinates.
QPointF onLink(QGraphicsTextItem *text)
{
    QAbstractTextDocumentLayout *layout = text->document()->documentLayout();
    const QRectF area = text->boundingRect();
    for (qreal y = area.top(); y < area.bottom(); y += 1) {
        for (qreal x = area.left(); x < area.right(); x += 1) {
            if (!layout->anchorAt(QPointF(x, y)).isEmpty())
                return text->mapToScene(QPointF(x + 2, y + 2));
        }
    }
    return QPointF(-1, -1);
}

} // namespace

class TestInfoItem : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void linkClickEndsTheMessage();
    void noContextMenuOnTheText();
    void hoverLook();
    void boxColour_data();
    void boxColour();
    void closeButtonTints_data();
    void closeButtonTints();
    void freshBoxAfterTheSceneIsGone();
};

void TestInfoItem::messages_data()
{
    // "html", "html|key" or "html|key|file", "close", "hide", "withdraw FILE", "withdraw files"
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("a message while hidden shows at once, even with a queue")
        << QStringList{"A", "B", "C", "hide", "D"} << QStringList{"A", "D"} << QStringList()
        << QList<int>{1, 0, 0};
    QTest::newRow("the shown pair is not queued again")
        << QStringList{"A", "A", "close"} << QStringList{"A"} << QStringList() << QList<int>{1, 0, 2};
    QTest::newRow("a queued pair is not queued again")
        << QStringList{"A", "B", "B", "close", "close"} << QStringList{"A", "B"} << QStringList()
        << QList<int>{1, 0, 0, 2};
    QTest::newRow("the same html with another key is queued")
        << QStringList{"A|pref:one", "A|pref:two", "close", "close"} << QStringList{"A", "A"}
        << QStringList{"pref:one", "pref:two"} << QList<int>{1, 0, 0, 2};
    QTest::newRow("three queued come back newest first")
        << QStringList{"A", "B", "C", "D", "close", "close", "close", "close"}
        << QStringList{"A", "D", "C", "B"} << QStringList() << QList<int>{1, 0, 0, 0, 0, 2};
    QTest::newRow("closing without a key emits nothing and shows the next")
        << QStringList{"A", "B|pref:b", "close"} << QStringList{"A", "B"} << QStringList()
        << QList<int>{1, 0, 0};
    QTest::newRow("closing with a key emits it as a URL")
        << QStringList{"A|pref:wheel?browse=cancel", "close"} << QStringList{"A"}
        << QStringList{"pref:wheel?browse=cancel"} << QList<int>{1, 0, 2};
    QTest::newRow("the shown message about a file withdrawn gives way to the next")
        << QStringList{"A||x.jpg", "B", "withdraw x.jpg"} << QStringList{"A", "B"} << QStringList()
        << QList<int>{1, 0, 0};
    QTest::newRow("queued ones about the file go, about another file stay")
        << QStringList{"A", "B||x.jpg", "C||y.jpg", "withdraw x.jpg", "close", "close"}
        << QStringList{"A", "C"} << QStringList() << QList<int>{1, 0, 0, 2};
    QTest::newRow("a withdrawn message does not report its key")
        << QStringList{"A|pref:k|x.jpg", "withdraw x.jpg"} << QStringList{"A"} << QStringList()
        << QList<int>{1, 0, 2};
    QTest::newRow("those about any file go, the others stay")
        << QStringList{"A||x.jpg", "B", "C||y.jpg", "withdraw files", "close"} << QStringList{"A", "B"}
        << QStringList() << QList<int>{1, 0, 0, 2};
    QTest::newRow("a message about no file is never withdrawn")
        << QStringList{"A", "withdraw x.jpg", "withdraw files", "withdraw "} << QStringList{"A"}
        << QStringList() << QList<int>{1, 0};
}

void TestInfoItem::messages()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, states);

    Stage stage;
    for (const QString &step : steps) {
        if (step == "close")
            stage.box->closeClicked();
        else if (step == "hide")
            stage.box->setVisible(false);
        else if (step == "withdraw files")
            InfoItem::withdrawAboutFiles();
        else if (step.startsWith("withdraw "))
            InfoItem::withdrawAbout(step.mid(9));
        else
            InfoItem::showInfo(step.section('|', 0, 0), step.section('|', 1, 1), step.section('|', 2));
    }
    QCOMPARE(stage.shown, shown);
    QCOMPARE(stage.links, links);
    QCOMPARE(stage.states, states);
}

void TestInfoItem::linkClickEndsTheMessage()
{
    Stage stage;
    InfoItem::showInfo(QStringLiteral("<a href=\"pref:assoc?default=All\">Make it the default</a>"),
                       QStringLiteral("pref:assoc?default=store"));
    InfoItem::showInfo(QStringLiteral("second"));
    const QPointF at = onLink(stage.text());
    QVERIFY(at.x() >= 0);
    SceneEvents::press(&stage.scene, at);
    SceneEvents::release(&stage.scene, at);
    // Only the link is reported, not the closed message's key; the next message shows.
    QCOMPARE(stage.links, QStringList{"pref:assoc?default=All"});
    QCOMPARE(stage.shown,
             (QStringList{"<a href=\"pref:assoc?default=All\">Make it the default</a>", "second"}));

    // A link the strict parser would refuse is still reported.
    InfoItem::showInfo(QStringLiteral("<a href=\"pref:assoc?default=All Files\">all</a>"));
    stage.box->closeClicked();
    InfoItem::showInfo(QStringLiteral("<a href=\"pref:assoc?default=All Files\">all</a>"));
    SceneEvents::press(&stage.scene, onLink(stage.text()));
    SceneEvents::release(&stage.scene, onLink(stage.text()));
    QCOMPARE(stage.links.size(), 2);
    QCOMPARE(QUrl(stage.links.last()),
             QUrl(QStringLiteral("pref:assoc?default=All Files"), QUrl::TolerantMode));
    QCOMPARE(stage.box->state, int(InfoItem::Closed));
}

void TestInfoItem::noContextMenuOnTheText()
{
    Stage stage;
    InfoItem::showInfo(QStringLiteral("<a href=\"pref:x\">link</a> and text"));
    QGraphicsTextItem *text = stage.text();
    QVERIFY(SceneEvents::contextMenu(text, text->mapFromScene(onLink(text))));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestInfoItem::hoverLook()
{
    Stage stage;
    InfoItem::showInfo(QStringLiteral("hover me"));
    InfoItem *box = stage.box;
    SceneEvents::hoverEnter(box, QPointF(2, 2));
    QTRY_COMPARE(box->hoverStr(), 1.0);
    // Left and back within 10 s: the look stays past the first 10 s.
    SceneEvents::hoverLeave(box, QPointF(-5, -5));
    QTest::qWait(500);
    SceneEvents::hoverEnter(box, QPointF(2, 2));
    QTest::qWait(10000);
    QCOMPARE(box->hoverStr(), 1.0);
    // Left for good: it fades after 10 s.
    SceneEvents::hoverLeave(box, QPointF(-5, -5));
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(8000);
    QCOMPARE(box->hoverStr(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(box->hoverStr(), 0.0, 4000);
    QVERIFY2(clock.elapsed() >= 10000 * 0.95, qPrintable(QString::number(clock.elapsed())));
}

void TestInfoItem::boxColour_data()
{
    QTest::addColumn<qreal>("hover");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("at rest") << 0.0 << QColor(90, 180, 180, 100);
    QTest::newRow("hovered") << 1.0 << QColor(75, 150, 150, 180);
    QTest::newRow("halfway, truncated") << 0.5 << QColor(82, 165, 165, 140);
}

void TestInfoItem::boxColour()
{
    QFETCH(qreal, hover);
    QFETCH(QColor, colour);
    Stage stage;
    InfoItem::showInfo(QStringLiteral("x"));
    stage.box->setHoverStr(hover);
    const QRectF box = stage.box->sceneBoundingRect();
    const QImage image = render(stage.scene, box);
    // Left of the text, halfway down.
    const QRgb pixel = image.pixel(2, image.height() / 2);
    QVERIFY2(qAbs(qRed(pixel) - colour.red()) <= 2 && qAbs(qGreen(pixel) - colour.green()) <= 2 &&
                 qAbs(qBlue(pixel) - colour.blue()) <= 2 && qAlpha(pixel) == colour.alpha(),
             qPrintable(QColor::fromRgba(pixel).name(QColor::HexArgb)));
}

void TestInfoItem::closeButtonTints_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("normal") << 0 << QColor(235, 235, 235);
    QTest::newRow("hovered") << int(Sprite::Hovered) << QColor(255, 255, 255);
    QTest::newRow("pressed") << int(Sprite::Hovered | Sprite::Pressed) << QColor(55, 55, 55);
}

void TestInfoItem::closeButtonTints()
{
    QFETCH(int, flags);
    QFETCH(QColor, tint);
    Stage stage;
    InfoItem::showInfo(QStringLiteral("x"));
    Sprite *close = stage.closeButton();
    QVERIFY(close);
    QCOMPARE(close->boundingRect(), QRectF(0, 0, 15, 15));
    QCOMPARE(close->transformOriginPoint(), QPointF(7, 7));
    close->flags |= quint8(flags);
    close->invalidate();
    // The button alone, over nothing.
    stage.box->setHoverStr(0);
    QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    close->paint(&p, nullptr, nullptr);
    p.end();
    int opaque = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 255) {
                QCOMPARE(QColor(c), tint);
                ++opaque;
            }
        }
    }
    QVERIFY(opaque >= 4);
}

void TestInfoItem::freshBoxAfterTheSceneIsGone()
{
    {
        Stage stage;
        InfoItem::showInfo(QStringLiteral("first"));
        QVERIFY(stage.box->isVisible());
    }
    // The scene deleted the box; a message now lands in a new one, outside any scene.
    InfoItem::showInfo(QStringLiteral("second"));
    InfoItem *box = InfoItem::instance();
    QVERIFY(!box->scene());
    QCOMPARE(box->html(), QStringLiteral("second"));
    QCOMPARE(box->state, int(InfoItem::Shown));
    QCOMPARE(InfoItem::instance(), box);
    delete box;
    QVERIFY(InfoItem::instance());
    delete InfoItem::instance();
}

LUMO_HUD_TEST_MAIN(TestInfoItem)
#include "tst_infoitem.moc"
