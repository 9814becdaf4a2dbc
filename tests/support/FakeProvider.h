#pragma once
// An ISimpleProvider over fields the test sets; loadPath records the paths it is asked for.
#include "view/ISimpleProvider.h"

#include <QStringList>

namespace TestSupport {

class FakeProvider : public ISimpleProvider
{
public:
    PathImage current() const override { return {filePath, image}; }
    QString currentDirNative() const override { return dirNative; }
    QString currentDirName() const override { return dirName; }
    int currentIndex() const override { return 0; }
    int count() const override { return 1; }
    QString currentFilePath() const override { return filePath; }
    QString pathInCurrentDir(QString const &name) const override { return dirNative + '/' + name; }
    bool isSupported(QString const &) const override { return true; }
    bool isDirReadable() const override { return readable; }
    bool hasDir() const override { return !dirNative.isEmpty(); }
    bool isLoading() const override { return false; }
    bool isAllFramesMode() const override { return false; }
    void loadPath(QString const &path) override { loaded << path; }
    void fileChanged(QString const &) override {}

    QString dirNative = QStringLiteral("/home/user/Photos");
    QString dirName = QStringLiteral("Photos");
    QString filePath;
    FImage image;
    bool readable = true;
    QStringList loaded;
};

} // namespace TestSupport
