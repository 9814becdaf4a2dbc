// No decoder program where the viewer looks for it: the pool says so once and every decode,
// from a file or from bytes, runs in this process instead.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QtTest>

class TestDecoderFallback : public QObject
{
    Q_OBJECT

private slots:
    void decodesInProcessWithoutTheProgram();
};

void TestDecoderFallback::decodesInProcessWithoutTheProgram()
{
    const QString dir = TestSupport::makeTempDir();
    const QString picture = TestSupport::writeImage(dir, QStringLiteral("picture.png"), 64, 48);
    QVERIFY(!picture.isEmpty());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("no decoder program at .*no-decoder-here")));
    QVERIFY(!DecoderPool::instance().available());

    FImage fromFile(FreeImage_LoadCBU(FIF_PNG, picture, nullptr, 0));
    QVERIFY(fromFile.bitmap());
    QCOMPARE(FreeImage_GetWidth(fromFile.bitmap()), 64u);

    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    FImage fromBytes(FreeImage_LoadMemoryCBU(FIF_PNG, bytes, QStringLiteral("stored picture"), nullptr, 0));
    QVERIFY(fromBytes.bitmap());
    QCOMPARE(FreeImage_GetHeight(fromBytes.bitmap()), 48u);
    QVERIFY(DecoderPool::instance().processIds().isEmpty());
}

QTEST_GUILESS_MAIN(TestDecoderFallback)
#include "tst_decoderfallback.moc"
