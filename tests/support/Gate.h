#pragma once
// Holds pool bodies at a point the test chooses.
#include <QSemaphore>
#include <QThreadPool>

namespace TestSupport {

// A body calls pass(): it signals entered and blocks until the test releases go.
struct Gate
{
    QSemaphore entered;
    QSemaphore go;
    // A failed check returns early: let blocked bodies finish before the gate goes away.
    ~Gate()
    {
        go.release(1000);
        QThreadPool::globalInstance()->waitForDone();
    }
    void pass()
    {
        entered.release();
        go.acquire();
    }
};

} // namespace TestSupport
