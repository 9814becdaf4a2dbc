// Lumovira: starts the first decoder process and becomes the viewer (lumo_viewer beside it).
// The viewer loads some seventy libraries before its main begins; the decoder, started here,
// loads its own meanwhile, so the first picture's decode begins as soon as the viewer asks for
// it. The viewer takes the decoder over from the environment, or starts its own as before.
#include "decoder/DecoderStart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int, char **argv)
{
    const std::string viewer = DecoderStart::besideThisProgram("lumo_viewer");

    // A viewer that decodes in-process has no use for it.
    const char *inProcess = std::getenv("LUMO_DECODE_INPROCESS");
    if (!(inProcess && std::strcmp(inProcess, "1") == 0)) {
        const DecoderStart::Started started = DecoderStart::spawn(
            DecoderStart::programPath(), DecoderStart::DefaultLimitMb, DecoderStart::environment());
        // Its end of the pair stays open across the exec; the viewer closes it on its own.
        if (started.pid > 0 && fcntl(started.sock, F_SETFD, 0) == 0)
            setenv(DecoderStart::HandOverVariable,
                   DecoderStart::handOverText(started, DecoderStart::DefaultLimitMb).c_str(), 1);
    }
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "Lumovira: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 127;
}
