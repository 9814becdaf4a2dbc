#pragma once
// Starting a decoder process: the program beside the viewer, its end of a socket pair on
// descriptor 3, the viewer's environment with glibc's malloc on huge pages. Shared by the
// viewer's decoder pool and the program's launcher, which starts the first decoder while the
// viewer itself still loads, asks it for the picture of the command line and hands it over (no
// Qt here).
#include <string>
#include <sys/types.h>
#include <vector>

namespace DecoderStart {

constexpr int ChildChannel = 3;                // where the decoder finds its end of the socket pair
constexpr unsigned long DefaultLimitMb = 4096; // its address-space limit unless the settings say
// The environment variable in which the launcher names the decoder it started.
constexpr const char *HandOverVariable = "LUMO_STARTED_DECODER";

struct Started
{
    pid_t pid = -1;
    int sock = -1;   // this side's end, close-on-exec
    int errors = -1; // the read end of the decoder's standard error, non-blocking; -1 when none
    int error = 0;   // errno of a failed start
};

// The file name in this program's own folder.
std::string besideThisProgram(const std::string &name);
// The decoder program: $LUMO_BIN_DIR/lumo_decoder, else the one in folder (this program's own when
// empty: the launcher installed apart from the viewer names the application folder).
std::string programPath(const std::string &folder = std::string());
// This process's environment for a decoder: all of it but the hand-over, and malloc's arenas on
// huge pages. Taken once, before other threads may change it.
std::vector<std::string> environment();
// Starts program with the address-space limit limitMb; it says Ready on sock when it is up. Its
// standard input and output are /dev/null, never the viewer's terminal; its standard error a
// pipe this side reads when readErrors is set, else /dev/null too.
Started spawn(const std::string &program, unsigned long limitMb, const std::vector<std::string> &environment,
              bool readErrors = false);

// A decode asked of a decoder before the viewer ran: the file as it was then and the request as
// sent. The viewer takes its answer for a decode of that file that would send the same request.
struct Asked
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;
    long long modifiedNs = 0;
    int format = -1; // none asked
    int flags = 0;
    unsigned options = 0;
};

// The load flags the first decode of a picture of that FreeImage format uses.
int loadFlagsFor(int format);
// The file of fd as Asked names it (device, inode, size, modification time); false unless a
// regular file.
bool identify(int fd, Asked *file);
bool sameFile(const Asked &a, const Asked &b);
bool sameRequest(const Asked &a, const Asked &b);
// The largest picture (at four bytes a pixel) the launcher asks a decode of.
constexpr unsigned long long AskedBytesMax = 256ull << 20;
// Asks started's decoder for the picture at path when its first bytes say PNG or JPEG and its
// header a picture of at most AskedBytesMax bytes, with the request options given; an Asked of
// format -1 when nothing was asked.
Asked ask(const Started &started, const char *path, unsigned options);

// "pid:sock:limitMb", and the asked decode's fields after it when there is one, as the launcher
// writes the variable and the viewer reads it.
std::string handOverText(const Started &started, unsigned long limitMb, const Asked &asked = Asked());
bool parseHandOver(const char *text, Started *started, unsigned long *limitMb, Asked *asked);

} // namespace DecoderStart
