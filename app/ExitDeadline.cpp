#include "app/ExitDeadline.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace ExitDeadline {

void arm(int msecs, int code)
{
    std::thread([msecs, code] {
        std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
        // No destructors and no atexit handlers: they are what still waits.
        _exit(code);
    }).detach();
}

} // namespace ExitDeadline
