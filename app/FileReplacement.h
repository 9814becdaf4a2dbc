#pragma once
// A rewrite of a file that replaces it in one rename, for the background saves. A link is
// followed, so the file it names is rewritten and the link stays. The temporary lies beside that
// file under a name that tells whose it is; the leftovers of a rewrite that was killed are removed
// before the next rewrite of the same file. Any thread; one object per rewrite.
#include <QString>

class FileReplacement
{
public:
    explicit FileReplacement(const QString &path);
    // Removes the temporary unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Removes stale temporaries of the file and creates an empty one; false when the folder
    // cannot be written.
    bool open();
    // The file that is rewritten: the path with its links resolved.
    QString target() const { return file; }
    // Where the new contents go; empty until open() succeeds.
    QString temporary() const { return temp; }
    // Gives the new contents the file's mode bits exactly and, where the process may, its owner
    // and group, writes them to disk, then renames them over the file and writes the folder.
    bool commit();
    // Writes the folder of file to disk, so that a rename into it survives a power cut.
    static bool syncFolderOf(const QString &file);

    // The start of the name of every temporary of file, whichever process made it.
    static QString temporaryPrefix(const QString &file);

private:
    void removeStale() const;

    QString file;
    QString temp;
};
