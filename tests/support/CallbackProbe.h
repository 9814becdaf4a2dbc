#pragma once
// Callbacks that record what the FreeImage layer reports. Header only: for tests that link
// lumo_core.
#include "app/FreeImageCB.h"

#include <QStringList>
#include <QVector>

namespace TestSupport {

// What the callbacks saw; the continue test answers 0 from its stopAt-th call on (0: never).
struct CallbackProbe
{
    int stopAt = 0;
    int asked = 0;
    QVector<double> progress;
    QVector<int> codes;
    QStringList texts;
    FreeImageCB record()
    {
        FreeImageCB cb;
        cb.user = this;
        cb.continueTest = &CallbackProbe::continueTest;
        cb.message = &CallbackProbe::message;
        return cb;
    }
    static int continueTest(void *user, double progress)
    {
        auto *probe = static_cast<CallbackProbe *>(user);
        ++probe->asked;
        probe->progress << progress;
        return probe->stopAt == 0 || probe->asked < probe->stopAt;
    }
    static void message(void *user, const char *text, int code, int)
    {
        auto *probe = static_cast<CallbackProbe *>(user);
        probe->codes << code;
        probe->texts << QString::fromUtf8(text);
    }
};

} // namespace TestSupport
