#pragma once
// ISimpleProvider over the image model, the model's history for the history buttons, and the
// current file for the file menus.
#include "items/CurrentFile.h"
#include "items/IHistorySource.h"
#include "view/ISimpleProvider.h"

#include <functional>

class ImageProvider;

class SimpleProvider final : public ISimpleProvider, public IHistorySource, public CurrentFile
{
public:
    explicit SimpleProvider(ImageProvider *provider)
        : provider(provider)
    {}

    PathImage current() const override;
    QString currentDirNative() const override;
    QString currentDirName() const override;
    int currentIndex() const override;
    int count() const override;
    QString currentFilePath() const override;
    QString pathInCurrentDir(QString const &name) const override;
    bool isSupported(QString const &path) const override;
    bool isDirReadable() const override;
    bool hasDir() const override;
    bool isLoading() const override;
    bool isAllFramesMode() const override;
    void loadPath(QString const &path) override;
    void fileChanged(QString const &path) override;
    // Set by the window: told of every file written, after the model.
    std::function<void(const QString &path)> written;

    QVector<Entry> history() const override;
    int historyDirIndex() const override;
    int historyItemIndex() const override;

    QString currentFileName() const override;
    void deleteCurrent() override;

private:
    ImageProvider *provider;
};
