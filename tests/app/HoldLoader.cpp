// A library whose initialiser keeps the dynamic loader busy, its lock held, until told to let
// go: it says so on the descriptor in LUMO_HELD_FD, then waits for a byte on LUMO_HOLD_FD.
#include <cstdlib>
#include <unistd.h>

namespace {

int descriptor(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::atoi(value) : -1;
}

__attribute__((constructor)) void holdTheLoader()
{
    const int held = descriptor("LUMO_HELD_FD");
    const int hold = descriptor("LUMO_HOLD_FD");
    if (held < 0 || hold < 0)
        return;
    char byte = 1;
    if (write(held, &byte, 1) == 1)
        (void)!read(hold, &byte, 1);
}

} // namespace
