#pragma once
// ISimpleProvider over the image model.
#include "view/ISimpleProvider.h"

class ImageProvider;

class SimpleProvider final : public ISimpleProvider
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
    void loadPath(QString const &path) override;
    void fileChanged(QString const &path) override;

private:
    ImageProvider *provider;
};
