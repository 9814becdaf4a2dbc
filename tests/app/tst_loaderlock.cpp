// The program's FreeImage_Unload (it wraps the library's) never waits for the dynamic loader: at
// start a thread loading the GL driver holds the loader's lock for tens of milliseconds, and the
// start's decode, at its first unload, waited behind it.
#include "app/PixelBlocks.h"

#include <FreeImage.h>
#include <QSemaphore>
#include <QtTest/QtTest>

#include <dlfcn.h>
#include <thread>
#include <unistd.h>

class TestLoaderLock : public QObject
{
    Q_OBJECT

private slots:
    void firstUnloadWhileTheLoaderIsBusy();
};

void TestLoaderLock::firstUnloadWhileTheLoaderIsBusy()
{
    // The first unload of this process; the bitmap, its thread and the pipes are made before the
    // loader is held (starting a thread may wait for the loader too).
    FIBITMAP *dib = FreeImage_Allocate(4, 4, 24);
    QVERIFY(dib);
    int held[2];
    int hold[2];
    QVERIFY(pipe(held) == 0 && pipe(hold) == 0);
    qputenv("LUMO_HELD_FD", QByteArray::number(held[1]));
    qputenv("LUMO_HOLD_FD", QByteArray::number(hold[0]));
    QSemaphore go;
    QSemaphore unloaded;
    std::thread unloader([&] {
        go.acquire();
        FreeImage_Unload(dib);
        unloaded.release();
    });
    void *module = nullptr;
    std::thread loader([&module] { module = dlopen(LUMO_HOLDLOADER_MODULE, RTLD_NOW | RTLD_LOCAL); });
    char byte = 0;
    QCOMPARE(read(held[0], &byte, 1), ssize_t(1));

    go.release();
    // A wait for a deadlock, not a measure: the unload either returns or waits for the byte below.
    const bool done = unloaded.tryAcquire(1, 20000);
    QCOMPARE(write(hold[1], &byte, 1), ssize_t(1));
    unloader.join();
    loader.join();
    QVERIFY(module);
    dlclose(module);
    for (int fd : {held[0], held[1], hold[0], hold[1]})
        close(fd);
    QVERIFY2(done, "the unload waited for the dynamic loader");
}

QTEST_GUILESS_MAIN(TestLoaderLock)
#include "tst_loaderlock.moc"
