// Every corpus file decodes through the decoder processes exactly as in this process: pixels,
// depth, type, palette, EXIF orientation and the other header fields and metadata the viewer reads.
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
#include <cstring>

namespace {

constexpr int LargestCorpusFile = 12 * 1024 * 1024;

using TestSupport::DecodeMessages;
using TestSupport::viewerFlags;

// In this process, straight through the reader: the reference.
FIBITMAP *decodeHere(FREE_IMAGE_FORMAT fif, const QByteArray &bytes, int flags)
{
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData())),
                                            DWORD(bytes.size()));
    FIBITMAP *dib = FreeImage_LoadFromMemory(fif, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

QString differences(FIBITMAP *a, FIBITMAP *b)
{
    QStringList found;
    if (!TestSupport::samePixels(a, b))
        found << QStringLiteral("pixels");
    const unsigned colours = FreeImage_GetColorsUsed(a);
    if (colours != FreeImage_GetColorsUsed(b) ||
        (colours && std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), colours * sizeof(RGBQUAD))))
        found << QStringLiteral("palette");
    if (FI::exifOrientation(a) != FI::exifOrientation(b))
        found << QStringLiteral("orientation");
    if (FreeImage_IsTransparent(a) != FreeImage_IsTransparent(b) ||
        FreeImage_GetTransparencyCount(a) != FreeImage_GetTransparencyCount(b))
        found << QStringLiteral("transparency");
    if (FreeImage_GetICCProfile(a)->size != FreeImage_GetICCProfile(b)->size ||
        FreeImage_GetICCProfile(a)->flags != FreeImage_GetICCProfile(b)->flags)
        found << QStringLiteral("colour profile");
    if (FreeImage_HasBackgroundColor(a) != FreeImage_HasBackgroundColor(b))
        found << QStringLiteral("background");
    if (FreeImage_GetDotsPerMeterX(a) != FreeImage_GetDotsPerMeterX(b))
        found << QStringLiteral("resolution");
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), a) !=
            FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), b))
            found << QStringLiteral("metadata model %1").arg(model);
    if ((FreeImage_GetThumbnail(a) != nullptr) != (FreeImage_GetThumbnail(b) != nullptr))
        found << QStringLiteral("thumbnail");
    return found.join(QStringLiteral(", "));
}

} // namespace

class TestDecoderEquality : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpusDecodesAsInProcess();
};

void TestDecoderEquality::initTestCase()
{
    QVERIFY2(DecoderPool::instance().available(), "the decoder program is missing (LUMO_BIN_DIR)");
    QLoggingCategory::setFilterRules(QStringLiteral("lumo.core.warning=false"));
}

void TestDecoderEquality::corpusDecodesAsInProcess()
{
    const QString dir = TestSupport::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus (LUMO_CORPUS); run ../shared/corpus/fetch.sh");
    int compared = 0;
    QStringList mismatches;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const FREE_IMAGE_FORMAT fif = FI::readableFormat(path);
        if (fif == FIF_UNKNOWN || it.fileInfo().size() > LargestCorpusFile)
            continue;
        DecodeMessages messages;
        FreeImageCB cb = messages.record();
        FImage remote(FreeImage_LoadCBU(fif, path, &cb, viewerFlags(fif)));
        if (messages.killedDecoder()) {
            mismatches << QStringLiteral("%1: %2").arg(path, messages.texts.join(' '));
            continue; // and not in this process
        }
        FImage here(decodeHere(fif, TestSupport::readFile(path), viewerFlags(fif)));
        if (!here.bitmap() || !remote.bitmap()) {
            if (here.bitmap() || remote.bitmap())
                mismatches << QStringLiteral("%1: decodes on one side only").arg(path);
            continue;
        }
        const QString differ = differences(here.bitmap(), remote.bitmap());
        if (!differ.isEmpty())
            mismatches << QStringLiteral("%1: %2 differ").arg(path, differ);
        ++compared;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
    QVERIFY(compared > 0);
    qDebug() << compared << "corpus files compared";
}

QTEST_GUILESS_MAIN(TestDecoderEquality)
#include "tst_decoderequality.moc"
