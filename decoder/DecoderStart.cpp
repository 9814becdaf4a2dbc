#include "decoder/DecoderStart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/socket.h>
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

std::string programPath()
{
    if (const char *dir = std::getenv("LUMO_BIN_DIR"); dir && *dir)
        return std::string(dir) + "/lumo_decoder";
    return besideThisProgram("lumo_decoder");
}

Started spawn(const std::string &program, unsigned long limitMb, const std::vector<std::string> &environment)
{
    Started started;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        started.error = errno;
        return started;
    }
    const std::string limit = std::to_string(limitMb);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(limit.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], ChildChannel);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    started.error = posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (started.error != 0) {
        close(pair[0]);
        started.pid = -1;
        return started;
    }
    started.sock = pair[0];
    return started;
}

std::string handOverText(const Started &started, unsigned long limitMb)
{
    return std::to_string(started.pid) + ":" + std::to_string(started.sock) + ":" + std::to_string(limitMb);
}

bool parseHandOver(const char *text, Started *started, unsigned long *limitMb)
{
    long pid = 0;
    int sock = -1;
    unsigned long limit = 0;
    char end = 0;
    if (!text || std::sscanf(text, "%ld:%d:%lu%c", &pid, &sock, &limit, &end) != 3 || pid <= 0 || sock < 0)
        return false;
    started->pid = pid_t(pid);
    started->sock = sock;
    *limitMb = limit;
    return true;
}

} // namespace DecoderStart
