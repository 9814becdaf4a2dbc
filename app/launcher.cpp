// Lumovira: starts the first decoder process, asks it for the picture named on the command line
// and becomes the viewer (lumo_viewer beside it). The viewer loads some seventy libraries before
// its main begins; the decoder, started here, loads its own and decodes meanwhile. The viewer
// takes the decoder and its answer over from the environment, or starts its own as before.
#include "decoder/DecodeWire.h"
#include "decoder/DecoderStart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The viewer's first path: the first argument that is no switch. A guess, not a decision: the
// viewer takes the answer only for the file it opens itself.
const char *firstPath(char **argv)
{
    for (char **arg = argv + 1; *arg; ++arg) {
        if (std::strcmp(*arg, "--") == 0)
            return arg[1];
        if (**arg && **arg != '-')
            return *arg;
    }
    return nullptr;
}

} // namespace

int main(int, char **argv)
{
    const std::string viewer = DecoderStart::besideThisProgram("lumo_viewer");

    // A viewer that decodes in-process has no use for it.
    const char *inProcess = std::getenv("LUMO_DECODE_INPROCESS");
    if (!(inProcess && std::strcmp(inProcess, "1") == 0)) {
        const DecoderStart::Started started = DecoderStart::spawn(
            DecoderStart::programPath(), DecoderStart::DefaultLimitMb, DecoderStart::environment());
        // Its end of the pair stays open across the exec; the viewer closes it on its own.
        if (started.pid > 0 && fcntl(started.sock, F_SETFD, 0) == 0) {
            const char *byMemfd = std::getenv("LUMO_DECODE_BY_MEMFD");
            const char *path = firstPath(argv);
            const DecoderStart::Asked asked =
                path ? DecoderStart::ask(
                           started, path,
                           byMemfd && std::strcmp(byMemfd, "1") == 0 ? 0u : unsigned(DecodeWire::InPlace))
                     : DecoderStart::Asked();
            setenv(DecoderStart::HandOverVariable,
                   DecoderStart::handOverText(started, DecoderStart::DefaultLimitMb, asked).c_str(), 1);
        }
    }
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "Lumovira: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 127;
}
