// The crop button: always enabled, a click that reports instead of triggering, and the checked
// outline in its pixels.
#include "crop/CropButton.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

struct ButtonStage
{
    ButtonStage()
        : button(new CropButton)
    {
        action.setCheckable(true);
        QPalette pal;
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::Button, QColor(30, 30, 30));
        pal.setColor(QPalette::Dark, QColor(10, 10, 10));
        button->setPalette(pal);
        button->setAction(&action);
        scene.addItem(button);
        button->setGeometry(QRectF(0, 0, 40, 30));
    }

    QImage render()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 40, 30), QRectF(0, 0, 40, 30));
        return image;
    }

    QAction action;
    QGraphicsScene scene;
    CropButton *button;
};

} // namespace

class TestCropButton : public QObject
{
    Q_OBJECT

private slots:
    void staysEnabled();
    void aClickReportsWithoutTriggering();
    void theCheckedOutlineShowsOnlyWhileChecked();
    void sizes();
};

void TestCropButton::staysEnabled()
{
    ButtonStage s;
    s.button->setEnabled(false);
    QVERIFY(s.button->isEnabled());
}

void TestCropButton::aClickReportsWithoutTriggering()
{
    ButtonStage s;
    QSignalSpy clicked(s.button, &CropButton::clicked);
    QSignalSpy triggered(&s.action, &QAction::triggered);
    SceneEvents::hoverEnter(s.button, QPointF(20, 15));
    SceneEvents::press(s.button, QPointF(20, 15));
    SceneEvents::release(s.button, QPointF(20, 15));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!s.action.isChecked());
}

void TestCropButton::theCheckedOutlineShowsOnlyWhileChecked()
{
    ButtonStage s;
    const QImage plain = s.render();
    s.button->setChecked(true);
    QVERIFY(s.action.isChecked());
    const QImage checked = s.render();
    const QRgb outline = QColor(Qt::white).darker(135).rgb();
    // The outline runs 2.5 pixels inside the edges: the left one at mid-height.
    auto nearOutline = [outline](QRgb c) { return std::abs(qRed(c) - qRed(outline)) < 60; };
    QVERIFY(nearOutline(checked.pixel(2, 15)) || nearOutline(checked.pixel(3, 15)));
    QVERIFY(!nearOutline(plain.pixel(2, 15)) && !nearOutline(plain.pixel(3, 15)));
    QCOMPARE(checked.pixel(20, 15), plain.pixel(20, 15));
    s.button->setChecked(false);
    QCOMPARE(s.render(), plain);
}

void TestCropButton::sizes()
{
    ButtonStage s;
    // Without an icon the width is at least 30.
    QCOMPARE(s.button->preferredWidth(), 30.0);
    QPixmap icon(24, 24);
    icon.fill(Qt::red);
    s.button->setIcon(QIcon(icon));
    QCOMPARE(s.button->preferredWidth(), 24 + 2 * 5.0);
}

QTEST_MAIN(TestCropButton)
#include "tst_cropbutton.moc"
