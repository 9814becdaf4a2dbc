// The strip's header in a test view: the size ratio clamped and changed by the grip, the strip
// and bar faded out when too narrow, the four placeholder texts with their links, the wheel over
// the arrows browsing by whole notches, and the actions it does not know.
#include "items/HeaderThumbs.h"
#include "items/Scroll.h"
#include "items/Sprite.h"
#include "items/ThumbsItem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/StripStage.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

namespace {

QIcon arrowIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    return QIcon(pixmap);
}

// A header 600 wide in a host widget with the stage palette, with the window's three actions.
struct HeaderStage
{
    explicit HeaderStage(qreal ratio = 0, int width = 600)
    {
        host->setPalette(StripStage::palette());
        scene.addItem(host);
        header = new HeaderThumbs(&provider, ratio, nullptr);
        header->setParentItem(host);
        header->thumbs->thumbRequests = &requests;
        previous.setIcon(arrowIcon());
        next.setIcon(arrowIcon());
        open.setToolTip(QStringLiteral("Open a file"));
        header->addAction(&previous);
        header->addAction(&next);
        header->addAction(&open);
        header->setGeometry(QRectF(0, 0, width, 24));
    }
    ~HeaderStage() { delete host; }

    void fill(int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QStringLiteral("%1.jpg").arg(i);
        provider.total = n;
        header->setThumbs(StripStage::entries(names));
        header->setGeometry(header->geometry());
    }
    void clickPlaceholder()
    {
        const QPointF at = header->placeholderRect.center();
        SceneEvents::press(header, at);
        SceneEvents::release(header, at);
    }

    QGraphicsScene scene;
    QGraphicsWidget *host = new QGraphicsWidget;
    StripStage::Provider provider;
    StripStage::RecordingRequests requests;
    QAction previous{QStringLiteral("Previous")};
    QAction next{QStringLiteral("Next")};
    QAction open{QStringLiteral("Open")};
    HeaderThumbs *header = nullptr;
};

} // namespace

class TestHeaderThumbs : public QObject
{
    Q_OBJECT

private slots:
    void theRatioIsClampedAtConstruction_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("height");
        QTest::newRow("1.7 gives 1, the tallest strip") << 1.7 << 1.0 << 96;
        QTest::newRow("-0.2 gives 0, the lowest strip") << -0.2 << 0.0 << 33;
        QTest::newRow("a half gives 64") << 0.5 << 0.5 << 64;
    }
    void theRatioIsClampedAtConstruction()
    {
        QFETCH(double, given);
        QFETCH(double, ratio);
        QFETCH(int, height);
        HeaderStage stage(given);
        QCOMPARE(stage.header->sizeRatio, ratio);
        QCOMPARE(stage.header->thumbs->itemSize.height(), height);
        QCOMPARE(stage.header->scroll->pos(), QPointF(0, -4 + height));
    }

    void aChangeInsideTheFuzzyToleranceChangesNothing()
    {
        HeaderStage stage(0.5);
        stage.header->setSizeRatio(0.5 + 1e-14);
        QCOMPARE(stage.header->sizeRatio, 0.5);
        stage.header->setSizeRatio(2);
        QCOMPARE(stage.header->sizeRatio, 1.0);
    }

    void aGripDrag63UnitsDownRaisesTheRatioByOne()
    {
        HeaderStage stage(0);
        stage.fill(40);
        Scroll *bar = stage.header->scroll;
        SceneEvents::press(bar, QPointF(5, 6));
        QVERIFY(bar->grip->flags & Sprite::Pressed);
        SceneEvents::move(bar, QPointF(5, 6 + 31.5));
        QCOMPARE(stage.header->sizeRatio, 0.5);
        // The bar has moved down with the strip: the same scene point is higher in it now.
        SceneEvents::move(bar, QPointF(5, 6 + 63 - 31));
        QCOMPARE(stage.header->sizeRatio, 1.0);
        QCOMPARE(stage.header->thumbs->itemSize.height(), 96);
        SceneEvents::release(bar, QPointF(5, 6));
        QVERIFY(!(bar->grip->flags & Sprite::Pressed));
    }

    void tooNarrowForTheArrowsAndACellFadesTheStripOut()
    {
        HeaderStage stage(0, 600);
        stage.fill(40);
        QVERIFY(stage.header->scroll->isVisible());
        QCOMPARE(stage.header->stripFade->direction(), QAbstractAnimation::Backward);
        stage.header->setGeometry(QRectF(0, 0, 80, 24));
        QCOMPARE(stage.header->stripFade->direction(), QAbstractAnimation::Forward);
        QVERIFY(!stage.header->scroll->isVisible());
        QTRY_COMPARE(stage.header->thumbs->opacity(), 0.0);
        stage.header->setGeometry(QRectF(0, 0, 600, 24));
        QVERIFY(stage.header->scroll->isVisible());
        QTRY_COMPARE(stage.header->thumbs->opacity(), 1.0);
    }

    void placeholders_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("an empty readable folder has no images")
            << true << "/pictures" << 0 << "<i>pictures has no images</i>";
        QTest::newRow("a readable folder whose list has not arrived shows its name")
            << true << "/pictures" << 3 << "<i>pictures</i>";
        QTest::newRow("an unreadable folder offers to open it")
            << false << "/pictures" << 0 << "<i>Open pictures</i>";
        QTest::newRow("no folder at all has no thumbnails") << false << "" << 0 << "<i>no thumbnails</i>";
    }
    void placeholders()
    {
        QFETCH(bool, readable);
        QFETCH(QString, dir);
        QFETCH(int, count);
        QFETCH(QString, text);
        HeaderStage stage;
        stage.provider.readable = readable;
        stage.provider.dir = dir;
        stage.provider.total = count;
        stage.header->setThumbs({});
        QCOMPARE(stage.header->placeholder.text(), text);
        QCOMPARE(stage.header->thumbs->isVisible(), readable);
        QVERIFY(stage.header->textArea.contains(stage.header->placeholderRect.center()));
    }

    void theFolderNameIsEscaped()
    {
        HeaderStage stage;
        stage.provider.dirName = QStringLiteral("a<b>&c");
        stage.header->setThumbs({});
        QCOMPARE(stage.header->placeholder.text(), QStringLiteral("<i>a&lt;b&gt;&amp;c has no images</i>"));
    }

    void theUnreadableFoldersLinkAsksForAFolder_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("a chosen folder is opened") << "/elsewhere" << QStringList{"/elsewhere"};
        QTest::newRow("a cancelled dialog opens nothing") << "" << QStringList();
    }
    void theUnreadableFoldersLinkAsksForAFolder()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, loaded);
        HeaderStage stage;
        stage.provider.readable = false;
        QStringList asked;
        stage.header->askFolder = [&](QGraphicsItem *, const QString &start, const QString &title) {
            asked << start << title;
            return answer;
        };
        QSignalSpy opened(&stage.open, &QAction::triggered);
        stage.header->setThumbs({});
        stage.clickPlaceholder();
        QCOMPARE(asked, (QStringList{"/pictures", "Open pictures"}));
        QCOMPARE(stage.provider.loaded, loaded);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(stage.header->placeholderTip, QStringLiteral("Try to open <br>/pictures"));
    }

    void withoutAFolderTheLinkTriggersTheOpenAction()
    {
        HeaderStage stage;
        stage.provider.readable = false;
        stage.provider.dir.clear();
        QSignalSpy opened(&stage.open, &QAction::triggered);
        stage.header->setThumbs({});
        QCOMPARE(stage.header->placeholderTip, QStringLiteral("Open a file"));
        stage.clickPlaceholder();
        QCOMPARE(opened.count(), 1);
        // Beside the text nothing happens.
        SceneEvents::press(stage.header, QPointF(1, 1));
        SceneEvents::release(stage.header, QPointF(1, 1));
        QCOMPARE(opened.count(), 1);
    }

    void theWheelOverAnArrowBrowsesByWholeNotches_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("next");
        QTest::newRow("a notch up goes back") << QList<int>{120} << 1 << 0;
        QTest::newRow("a notch down goes on") << QList<int>{-120} << 0 << 1;
        QTest::newRow("four quarter notches down go on once") << QList<int>{-30, -30, -30, -30} << 0 << 1;
        QTest::newRow("half a notch down and half up go nowhere") << QList<int>{-60, 60} << 0 << 0;
        QTest::newRow("a zero delta adds nothing") << QList<int>{0, 0} << 0 << 0;
        QTest::newRow("three notches at once go back three times") << QList<int>{360} << 3 << 0;
    }
    void theWheelOverAnArrowBrowsesByWholeNotches()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(int, previous);
        QFETCH(int, next);
        HeaderStage stage;
        stage.fill(40);
        QSignalSpy back(&stage.previous, &QAction::triggered);
        QSignalSpy on(&stage.next, &QAction::triggered);
        const int scroll = stage.header->thumbs->scroll;
        for (int delta : deltas) {
            QGraphicsItem *arrow = delta > 0 ? stage.header->prevArrow : stage.header->nextArrow;
            SceneEvents::wheel(arrow, QPointF(5, 5), delta);
        }
        QCOMPARE(back.count(), previous);
        QCOMPARE(on.count(), next);
        QCOMPARE(stage.header->thumbs->scroll, scroll);
    }

    void theArrowsShowTheirActions()
    {
        HeaderStage stage;
        QCOMPARE(stage.header->prevArrow->action, &stage.previous);
        QCOMPARE(stage.header->nextArrow->action, &stage.next);
        QCOMPARE(stage.header->prevArrow->size, QSize(26, 24));
        QCOMPARE(stage.header->nextArrow->pos(), QPointF(600 - 26, 0));
        stage.previous.setEnabled(false);
        QVERIFY(!stage.header->prevArrow->isEnabled());
    }

    void unknownActionsWriteTheirDebugLineOnly()
    {
        TestSupport::LogCapture log;
        HeaderStage stage;
        stage.provider.readable = false;
        stage.header->setThumbs({});
        const QString text = stage.header->placeholder.text();
        QAction fourth(QStringLiteral("Fourth"));
        stage.header->addAction(&fourth);
        QCOMPARE(log.count(QStringLiteral("unhandled action add")), 1);
        stage.open.setToolTip(QStringLiteral("changed"));
        QCOMPARE(log.count(QStringLiteral("unhandled action change")), 1);
        QCOMPARE(stage.header->placeholder.text(), text);
    }

    void theStripRelaysToTheBar()
    {
        HeaderStage stage;
        stage.fill(40);
        ThumbsItem *strip = stage.header->thumbs;
        Scroll *bar = stage.header->scroll;
        QVERIFY(bar->visibleRatio < 1);
        QCOMPARE(bar->visibilityAnimation->direction(), QAbstractAnimation::Backward);
        strip->setScroll(-300);
        QCOMPARE(int(bar->minimum + (bar->maximum - bar->minimum) * bar->position), -300);
        QSignalSpy scrolls(strip, &ThumbsItem::scrollChanged);
        emit bar->valueChanged(-100);
        QCOMPARE(strip->scroll, -100);
    }

    void hoverFadesTheBarInAndLeavingFadesItOut()
    {
        HeaderStage stage;
        stage.fill(40);
        QTRY_COMPARE(stage.header->scroll->opacity(), 0.0);
        SceneEvents::hoverEnter(stage.header->thumbs, QPointF(50, 20));
        QTRY_COMPARE(stage.header->scroll->opacity(), 1.0);
        SceneEvents::hoverLeave(stage.header->thumbs, QPointF(50, 20));
        QTest::qWait(500);
        QCOMPARE(stage.header->scroll->opacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.header->scroll->opacity(), 0.0, 4000);
    }
};

QTEST_MAIN(TestHeaderThumbs)
#include "tst_headerthumbs.moc"
