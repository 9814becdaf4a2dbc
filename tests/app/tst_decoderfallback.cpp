// No decoder program where the viewer looks for it: the pool says so once and every decode,
// from a file or from bytes, is refused with the reason; nothing decodes in this process, which
// a hostile file could then take over.
#include "app/DecoderPool.h"
#include "app/FreeImageCB.h"
#include "tests/support/CallbackProbe.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QtTest>

class TestDecoderFallback : public QObject
{
    Q_OBJECT

private slots:
    void refusesWithoutTheProgram();
};

void TestDecoderFallback::refusesWithoutTheProgram()
{
    const QString dir = TestSupport::makeTempDir();
    const QString picture = TestSupport::writeImage(dir, QStringLiteral("picture.png"), 64, 48);
    QVERIFY(!picture.isEmpty());
    QVERIFY2(DecoderPool::instance().available(), "decoding in-process is the user's choice alone");
    const QRegularExpression refused(QStringLiteral(
        "Cannot decode .*: no decoder process could be started \\(No such file or directory\\)"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "cannot start the decoder program .*no-decoder-here")));
    QTest::ignoreMessage(QtWarningMsg, refused);
    QTest::ignoreMessage(QtWarningMsg, refused);

    TestSupport::CallbackProbe probe;
    FreeImageCB cb = probe.record();
    QVERIFY(!FreeImage_LoadCBU(FIF_PNG, picture, &cb, 0));
    QVERIFY2(refused.match(probe.texts.value(0)).hasMatch(), qPrintable(probe.texts.join('|')));

    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!FreeImage_LoadMemoryCBU(FIF_PNG, file.readAll(), QStringLiteral("stored picture"), nullptr, 0));
    QVERIFY(DecoderPool::instance().processIds().isEmpty());
}

QTEST_GUILESS_MAIN(TestDecoderFallback)
#include "tst_decoderfallback.moc"
