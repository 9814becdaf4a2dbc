#pragma once
// Holds the decodes of one file name at their start until the test opens the gate, and records
// every decoded path; installed through ImageWorker::setDecodeHook.
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

namespace TestSupport {

struct DecodeGate
{
    QMutex mutex;
    QString blocked; // a file name whose decodes wait at their start; empty lets every decode pass
    QStringList decoded;
    QSemaphore entered; // released when a blocked decode reaches the gate
    QSemaphore release;

    // The decode hook; it shares the gate, so a decode still running may outlive the test's copy.
    static std::function<void(const QString &)> hook(const std::shared_ptr<DecodeGate> &gate)
    {
        return [gate](const QString &path) {
            bool block;
            {
                QMutexLocker lock(&gate->mutex);
                gate->decoded << path;
                block = !gate->blocked.isEmpty() && path.endsWith("/" + gate->blocked);
            }
            if (block) {
                gate->entered.release();
                gate->release.acquire();
            }
        };
    }

    void open()
    {
        {
            QMutexLocker lock(&mutex);
            blocked.clear();
        }
        release.release(100);
    }
    int decodesOf(const QString &name)
    {
        QMutexLocker lock(&mutex);
        return int(std::count_if(decoded.begin(), decoded.end(),
                                 [&](const QString &p) { return p.endsWith("/" + name); }));
    }
};

} // namespace TestSupport
