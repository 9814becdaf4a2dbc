#include "decoder/DecoderStart.h"

#include "decoder/DecodeWire.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace DecoderStart {

std::vector<std::string> environment()
{
    std::vector<std::string> env;
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    const std::string handOver = std::string(HandOverVariable) + "=";
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("GLIBC_TUNABLES=", 0) == 0)
            tunables = entry + ":glibc.malloc.hugetlb=1";
        else if (entry.rfind(handOver, 0) != 0)
            env.push_back(entry);
    }
    env.push_back(tunables);
    return env;
}

std::string besideThisProgram(const std::string &name)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    const std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::string programPath(const std::string &folder)
{
    if (const char *dir = std::getenv("LUMO_BIN_DIR"); dir && *dir)
        return std::string(dir) + "/lumo_decoder";
    return folder.empty() ? besideThisProgram("lumo_decoder") : folder + "/lumo_decoder";
}

Started spawn(const std::string &program, unsigned long limitMb, const std::vector<std::string> &environment,
              bool readErrors)
{
    Started started;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        started.error = errno;
        return started;
    }
    int errors[2] = {-1, -1};
    if (readErrors && pipe2(errors, O_CLOEXEC) != 0) {
        started.error = errno;
        close(pair[0]);
        close(pair[1]);
        return started;
    }
    const std::string limit = std::to_string(limitMb);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(limit.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A decoder taken over by its file could read what the user types, or write to the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (readErrors)
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], ChildChannel);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    started.error = posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (readErrors)
        close(errors[1]);
    if (started.error != 0) {
        close(pair[0]);
        if (readErrors)
            close(errors[0]);
        started.pid = -1;
        return started;
    }
    started.sock = pair[0];
    if (readErrors) {
        fcntl(errors[0], F_SETFL, O_NONBLOCK);
        started.errors = errors[0];
    }
    return started;
}

int loadFlagsFor(int format)
{
    return format == FIF_ICO ? ICO_MAKEALPHA : format == FIF_JPEG ? JPEG_EXIFROTATE : 0;
}

bool identify(int fd, Asked *file)
{
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    file->device = info.st_dev;
    file->inode = info.st_ino;
    file->size = static_cast<unsigned long long>(info.st_size);
    file->modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

bool sameFile(const Asked &a, const Asked &b)
{
    return a.format >= 0 && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

bool sameRequest(const Asked &a, const Asked &b)
{
    return sameFile(a, b) && a.format == b.format && a.flags == b.flags && a.options == b.options;
}

namespace {

// A picture's size from its header: PNG's IHDR, a JPEG's frame header found by walking its
// markers; false when not found.
bool pictureSize(int fd, int format, unsigned long long *width, unsigned long long *height)
{
    unsigned char b[9];
    const auto be16 = [&b](int at) { return (unsigned(b[at]) << 8) | b[at + 1]; };
    if (format == FIF_PNG) {
        if (pread(fd, b, 8, 16) != 8)
            return false;
        *width = (unsigned long long)((be16(0) << 16) | be16(2));
        *height = (unsigned long long)((be16(4) << 16) | be16(6));
        return true;
    }
    off_t at = 2;
    for (int markers = 0; markers < 256; ++markers) {
        if (pread(fd, b, 4, at) != 4 || b[0] != 0xff)
            return false;
        const unsigned marker = b[1];
        if (marker == 0xff) { // fill
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (pread(fd, b, 5, at + 4) != 5)
                return false;
            *height = be16(1);
            *width = be16(3);
            return true;
        }
        at += 2 + off_t(be16(2));
    }
    return false;
}

} // namespace

Asked ask(const Started &started, const char *path, unsigned options)
{
    Asked asked;
    // Non-blocking: a FIFO named on the command line must not hold the start.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return asked;
    unsigned char head[8] = {};
    Asked file;
    if (identify(fd, &file) && pread(fd, head, sizeof head, 0) == ssize_t(sizeof head)) {
        static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        file.format = std::memcmp(head, png, sizeof png) == 0                 ? FIF_PNG
                      : head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff ? FIF_JPEG
                                                                              : -1;
    }
    // A picture this large the viewer may well decode reduced, or not at all: a full decode
    // would only hold its decoder's memory.
    unsigned long long width = 0, height = 0;
    if (file.format >= 0 &&
        (!pictureSize(fd, file.format, &width, &height) || width * height * 4 > AskedBytesMax))
        file.format = -1;
    if (file.format >= 0) {
        file.flags = loadFlagsFor(file.format);
        file.options = options;
        DecodeWire::Message request;
        request.kind = DecodeWire::Request;
        request.format = file.format;
        request.flags = file.flags;
        request.options = options;
        request.value = file.size;
        if (DecodeWire::send(started.sock, request, fd))
            asked = file;
    }
    close(fd);
    return asked;
}

std::string handOverText(const Started &started, unsigned long limitMb, const Asked &asked)
{
    std::string text =
        std::to_string(started.pid) + ":" + std::to_string(started.sock) + ":" + std::to_string(limitMb);
    if (asked.format >= 0) {
        char fields[160];
        std::snprintf(fields, sizeof fields, ":%llu:%llu:%llu:%lld:%d:%d:%u", asked.device, asked.inode,
                      asked.size, asked.modifiedNs, asked.format, asked.flags, asked.options);
        text += fields;
    }
    return text;
}

bool parseHandOver(const char *text, Started *started, unsigned long *limitMb, Asked *asked)
{
    long pid = 0;
    int sock = -1;
    unsigned long limit = 0;
    int used = 0;
    if (!text || std::sscanf(text, "%ld:%d:%lu%n", &pid, &sock, &limit, &used) != 3 || pid <= 0 || sock < 0)
        return false;
    Asked fields;
    int more = 0;
    const char *rest = text + used;
    if (*rest &&
        (std::sscanf(rest, ":%llu:%llu:%llu:%lld:%d:%d:%u%n", &fields.device, &fields.inode, &fields.size,
                     &fields.modifiedNs, &fields.format, &fields.flags, &fields.options, &more) != 7 ||
         rest[more] != 0 || fields.format < 0))
        return false;
    started->pid = pid_t(pid);
    started->sock = sock;
    *limitMb = limit;
    *asked = fields;
    return true;
}

} // namespace DecoderStart
