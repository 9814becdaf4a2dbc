#pragma once
// A tmpfs of a few hundred kilobytes mounted for one test, to make a folder full or read-only.
// Mounting needs root; a test skips when isMounted() is false.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport {

class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes)
        : root(makeTempDir())
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            ::umount2(QFile::encodeName(root).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return mounted; }
    QString path() const { return root; }

    // Takes every free byte with one file.
    bool fill() const
    {
        const QByteArray name = QFile::encodeName(QDir(root).filePath(QStringLiteral("filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        for (ssize_t chunk = block.size(); chunk > 0; chunk /= 2) {
            while (::write(fd, block.constData(), size_t(chunk)) == chunk) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // Fails while a file on it is open for writing.
    bool makeReadOnly() const
    {
        return ::mount(nullptr, QFile::encodeName(root).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QString root;
    bool mounted = false;
};

} // namespace TestSupport
