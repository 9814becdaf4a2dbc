#pragma once
// A current file for the file menus' tests: a folder and a name the test sets, installed for
// the fixture's lifetime; deleteCurrent records the files it was asked to delete.
#include "items/CurrentFile.h"

#include <QStringList>

namespace TestSupport {

class FakeCurrentFile : public CurrentFile
{
public:
    FakeCurrentFile() { CurrentFile::install(this); }
    ~FakeCurrentFile()
    {
        if (CurrentFile::installed() == this)
            CurrentFile::install(nullptr);
    }

    QString currentFileName() const override { return name; }
    QString currentDirNative() const override { return dir; }
    void deleteCurrent() override { deleted << filePath(); }

    QString dir;
    QString name;
    QStringList deleted;
};

} // namespace TestSupport
