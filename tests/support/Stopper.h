#pragma once
// A FreeImage continue test that stops a resize or a tone map for good at a point the test
// chooses. Header only: for tests that link lumo_core (app/FreeImageCB).
#include "app/FreeImageCB.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace TestSupport {

// Stops once a progress of at least stopAt is reported. With afterRestart, only once the progress
// has started again from the beginning, as the next stage does; with poolOnly, at the first
// question from a pool thread; with fromPool, at the first question from a pool thread once that
// helper's progress reached stopAt. Slower than the helper's throttle, so every question the code
// asks reaches it.
struct Stopper
{
    double stopAt = 2.0;
    bool afterRestart = false;
    bool poolOnly = false;
    const CallbackHelper *fromPool = nullptr;
    int sleepMs = 11; // longer than the helper's default throttle
    double highest = 0;
    QAtomicInt stopped;
    FreeImageCB record; // hand this to the code under test

    Stopper()
    {
        record.user = this;
        record.continueTest = &Stopper::test;
    }
    Stopper(const Stopper &) = delete;
    Stopper &operator=(const Stopper &) = delete;

    static int test(void *user, double progress)
    {
        auto *self = static_cast<Stopper *>(user);
        QThread::msleep(unsigned(self->sleepMs));
        const bool pool = QThread::currentThread() != QCoreApplication::instance()->thread();
        if (self->afterRestart && progress >= 0) {
            if (progress < self->highest - 0.2)
                self->afterRestart = false;
            self->highest = std::max(self->highest, progress);
            return 1;
        }
        if (self->fromPool) {
            if (pool && self->fromPool->currProgress() >= self->stopAt)
                self->stopped.storeRelease(1);
        } else if (self->poolOnly ? pool : progress >= self->stopAt) {
            self->stopped.storeRelease(1);
        }
        return self->stopped.loadAcquire() ? 0 : 1;
    }
};

} // namespace TestSupport
