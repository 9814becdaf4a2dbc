// Hostile and broken files through the FreeImage layer and its decoder processes: a few hundred
// mutated variants of a sample of each readable format come back as an image or null, and the
// variants that once killed or hung a decoder stay here as fixtures. LUMO_FUZZ_KEEP=<folder>
// writes the variants that kill or hang a decoder there.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "bits/FIutils.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QtTest/QtTest>
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

constexpr int VariantsPerFormat = 200;
constexpr int LargestSample = 48 * 1024;

using TestSupport::DecodeMessages;
using TestSupport::viewerFlags;

// A small file of format fif written by FreeImage from a gradient, or empty.
QByteArray writtenSample(FREE_IMAGE_FORMAT fif)
{
    // The JPEG XR writer overlaps its own buffers (the sanitizer stops it), the PSD writer leaks.
    if (!FreeImage_FIFSupportsWriting(fif) || fif == FIF_JXR || fif == FIF_PSD)
        return QByteArray();
    TestSupport::Bitmap rgb(TestSupport::makeGradient(24, 16, 24));
    QList<FIBITMAP *> candidates;
    candidates << FreeImage_Clone(rgb.get()) << FreeImage_ConvertTo8Bits(rgb.get())
               << FreeImage_ConvertToType(rgb.get(), FIT_RGBF) << FreeImage_ConvertTo32Bits(rgb.get());
    QByteArray sample;
    for (FIBITMAP *dib : candidates) {
        const bool fits = FreeImage_FIFSupportsExportType(fif, FreeImage_GetImageType(dib)) &&
                          (FreeImage_GetImageType(dib) != FIT_BITMAP ||
                           FreeImage_FIFSupportsExportBPP(fif, int(FreeImage_GetBPP(dib))));
        if (sample.isEmpty() && fits) {
            FIMEMORY *memory = FreeImage_OpenMemory();
            if (FreeImage_SaveToMemory(fif, dib, memory, 0)) {
                BYTE *data = nullptr;
                DWORD size = 0;
                FreeImage_AcquireMemory(memory, &data, &size);
                sample = QByteArray(reinterpret_cast<const char *>(data), int(size));
            }
            FreeImage_CloseMemory(memory);
        }
        FreeImage_Unload(dib);
    }
    return sample;
}

// The smallest corpus file of format fif, or empty.
QByteArray corpusSample(FREE_IMAGE_FORMAT fif)
{
    const QString dir = TestSupport::corpusDir();
    if (dir.isEmpty())
        return QByteArray();
    QString best;
    qint64 bestSize = LargestSample + 1;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const qint64 size = it.fileInfo().size();
        if (size > 64 && size < bestSize && FI::fileType(path) == fif) {
            best = path;
            bestSize = size;
        }
    }
    return best.isEmpty() ? QByteArray() : TestSupport::readFile(best);
}

// Byte flips, truncations, header sides set to 0, 1 and 65535, lengths and offsets overwritten.
QByteArray mutate(const QByteArray &sample, std::mt19937 &random)
{
    QByteArray bytes = sample;
    auto at = [&random](int size) {
        return int(std::uniform_int_distribution<int>(0, qMax(0, size - 1))(random));
    };
    auto put = [&bytes](int offset, quint32 value, int size, bool big) {
        for (int i = 0; i < size && offset + i < bytes.size(); ++i)
            bytes[offset + i] = char((value >> (8 * (big ? size - 1 - i : i))) & 0xff);
    };
    const quint32 sides[] = {0, 1, 65535};
    switch (random() % 4) {
    case 0: // flips
        for (int i = 0, n = 1 + int(random() % 8); i < n; ++i)
            bytes[at(bytes.size())] = char(bytes[at(bytes.size())] ^ (1 << (random() % 8)));
        break;
    case 1: // truncation
        bytes.truncate(at(bytes.size()));
        break;
    case 2: // a header side
        put(at(qMin(64, bytes.size())), sides[random() % 3], random() % 2 ? 2 : 4, random() % 2);
        break;
    default: { // a length or offset
        const quint32 values[] = {0x7fffffffu, 0xffffffffu, quint32(bytes.size()) * 2, 0x10000u};
        put(at(bytes.size()), values[random() % 4], 4, random() % 2);
        break;
    }
    }
    return bytes;
}

QString fixtureDir()
{
    return QStringLiteral(LUMO_SOURCE_DIR "/tests/app/fixtures/decoder");
}

} // namespace

class TestDecoderFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mutatedFilesGiveImageOrNull_data();
    void mutatedFilesGiveImageOrNull();
    void filesThatKilledADecoder_data();
    void filesThatKilledADecoder();
};

void TestDecoderFuzz::initTestCase()
{
    TestSupport::DecoderSeams seams;
    seams.timeLimitSeconds = 2; // a hang costs two seconds; the samples decode in milliseconds
    seams.apply();
    QVERIFY2(DecoderPool::instance().available(), "the decoder program is missing (LUMO_BIN_DIR)");
    // Thousands of broken files: what the readers say about them is no news here.
    QLoggingCategory::setFilterRules(QStringLiteral("lumo.core.warning=false"));
}

void TestDecoderFuzz::mutatedFilesGiveImageOrNull_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("sample");
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (!FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(fif)))
            continue;
        QByteArray sample = writtenSample(FREE_IMAGE_FORMAT(fif));
        if (sample.isEmpty() || sample.size() > LargestSample)
            sample = corpusSample(FREE_IMAGE_FORMAT(fif));
        if (sample.isEmpty() || sample.size() > LargestSample)
            continue;
        const QByteArray row =
            QByteArray("variants of a ") + FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(fif)) + " file";
        QTest::newRow(row.constData()) << fif << sample;
    }
}

void TestDecoderFuzz::mutatedFilesGiveImageOrNull()
{
    QFETCH(int, format);
    QFETCH(QByteArray, sample);
    const auto fif = FREE_IMAGE_FORMAT(format);
    FImage original(FreeImage_LoadMemoryCBU(fif, sample, QStringLiteral("sample"), nullptr, 0));
    QVERIFY(original.bitmap());

    const QString keep = qEnvironmentVariable("LUMO_FUZZ_KEEP");
    // Spread over a few threads, as the thumbnail batch does.
    constexpr int Threads = 4;
    std::atomic<int> decoded{0};
    QVector<QStringList> killers(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(format * 1000 + t));
            for (int i = t; i < VariantsPerFormat; i += Threads) {
                const QByteArray variant = mutate(sample, random);
                for (int flags : {viewerFlags(fif), int(FIF_LOAD_NOPIXELS)}) {
                    DecodeMessages messages;
                    FreeImageCB cb = messages.record();
                    FImage image(
                        FreeImage_LoadMemoryCBU(fif, variant, QStringLiteral("variant"), &cb, flags));
                    if (image.bitmap())
                        ++decoded;
                    if (messages.killedDecoder() && !keep.isEmpty())
                        TestSupport::writeFile(
                            QStringLiteral("%1/%2-%3.%4")
                                .arg(keep)
                                .arg(format)
                                .arg(i)
                                .arg(QString::fromLatin1(FreeImage_GetFIFExtensionList(fif))
                                         .section(QLatin1Char(','), 0, 0)),
                            variant);
                    if (messages.killedDecoder())
                        killers[t] << QStringLiteral("variant %1 (%2 bytes, flags %3): %4")
                                          .arg(i)
                                          .arg(variant.size())
                                          .arg(flags)
                                          .arg(messages.texts.join(' '));
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const QStringList &found : killers)
        for (const QString &killer : found)
            qDebug().noquote() << "killed a decoder:" << killer;

    // The decoders are back for the next file.
    FImage after(FreeImage_LoadMemoryCBU(fif, sample, QStringLiteral("sample"), nullptr, 0));
    QVERIFY(TestSupport::samePixels(after.bitmap(), original.bitmap()));
    qDebug() << decoded.load() << "of" << 2 * VariantsPerFormat << "decodes gave an image";
}

void TestDecoderFuzz::filesThatKilledADecoder_data()
{
    // Found by the mutator above; "loops" files hang the reader in any build. The icon claims
    // an image 16776976 pixels wide, which a plain build reads in a tenth of a second and the
    // sanitizers' build in about the time limit: either way nothing may be shown. The others
    // read out of bounds, which the sanitizers' build stops (the decoder exits) and a plain
    // build may survive or not.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("refusals");
    const QStringList timeLimit{QStringLiteral("the decoder took longer than 2 s")};
    QTest::newRow("an EXR header whose sizes make the OpenEXR reader loop") << "exr-loops.exr" << timeLimit;
    QTest::newRow("a PBM whose width makes the reader loop") << "pbm-loops.pbm" << timeLimit;
    QTest::newRow("an icon whose directory claims a width past every limit")
        << "ico-loops.ico" << (timeLimit + QStringList{QStringLiteral("the decoder answered nonsense")});
    QTest::newRow("a PSD whose lengths make the reader overrun") << "psd-overflow.psd" << QStringList();
    QTest::newRow("an XPM whose colour table makes the reader overrun")
        << "xpm-overflow.xpm" << QStringList();
    QTest::newRow("an icon whose image sizes make the reader overrun") << "ico-overflow.ico" << QStringList();
}

void TestDecoderFuzz::filesThatKilledADecoder()
{
    QFETCH(QString, file);
    QFETCH(QStringList, refusals);
    const QString path = fixtureDir() + QLatin1Char('/') + file;
    const FREE_IMAGE_FORMAT fif = FI::fileTypeFromName(path);
    DecodeMessages messages;
    FreeImageCB cb = messages.record();
    FImage image(FreeImage_LoadCBU(fif, path, &cb, viewerFlags(fif)));
    if (!refusals.isEmpty()) {
        QVERIFY(!image.bitmap());
        const bool refused = std::any_of(refusals.begin(), refusals.end(), [&](const QString &reason) {
            return messages.texts.contains(QStringLiteral("Cannot decode %1: %2").arg(path, reason));
        });
        QVERIFY2(refused, qPrintable(messages.texts.join('|')));
    }
    if (messages.killedDecoder())
        QVERIFY(!image.bitmap());
    TestSupport::Bitmap gradient(TestSupport::makeGradient(24, 16));
    const QString next = TestSupport::makeTempDir() + QStringLiteral("/next.bmp");
    QVERIFY(TestSupport::saveBitmap(gradient.get(), next));
    FImage after(FreeImage_LoadCBU(FIF_BMP, next, nullptr, 0));
    QVERIFY(TestSupport::samePixels(after.bitmap(), gradient.get()));
}

QTEST_GUILESS_MAIN(TestDecoderFuzz)
#include "tst_decoderfuzz.moc"
