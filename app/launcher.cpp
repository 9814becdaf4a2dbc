// Lumovira: starts the first decoder process, asks it for the picture named on the command line
// and becomes the viewer (lumo_viewer in the application folder). The viewer loads some seventy
// libraries before its main begins; the decoder, started here, loads its own and decodes
// meanwhile. The viewer takes the decoder and its answer over from the environment, or starts
// its own as before.
#include "decoder/DecodeWire.h"
#include "decoder/DecoderStart.h"
#include "decoder/StartSettings.h"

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

// The folder of the viewer, its decoder and its plug-ins: this program's own in the build tree,
// else the installed one, LUMO_APP_FOLDER from this program's folder (bin/ to lib/lumovira/).
std::string applicationFolder()
{
    const std::string beside = DecoderStart::besideThisProgram("lumo_viewer");
    const size_t slash = beside.rfind('/');
    if (slash == std::string::npos)
        return ".";
    const std::string own = beside.substr(0, slash);
    return access(beside.c_str(), X_OK) == 0 ? own : own + "/" LUMO_APP_FOLDER;
}

} // namespace

int main(int, char **argv)
{
    const std::string folder = applicationFolder();
    const std::string viewer = folder + "/lumo_viewer";

    // A viewer that decodes in-process has no use for it; one started with another limit than
    // the settings' the viewer lets go.
    if (StartSettings::sandboxWanted()) {
        const unsigned long limitMb = StartSettings::memoryLimitMb();
        const DecoderStart::Started started =
            DecoderStart::spawn(DecoderStart::programPath(folder), limitMb, DecoderStart::environment());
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
                   DecoderStart::handOverText(started, limitMb, asked).c_str(), 1);
        }
    }
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "Lumovira: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 127;
}
