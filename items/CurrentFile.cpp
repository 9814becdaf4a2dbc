#include "items/CurrentFile.h"

#include "app/PathUtil.h"

namespace {
CurrentFile *model = nullptr;
}

void CurrentFile::install(CurrentFile *value)
{
    model = value;
}

CurrentFile *CurrentFile::installed()
{
    return model;
}

QString CurrentFile::fileName()
{
    return model ? model->currentFileName() : QString();
}

QString CurrentFile::dirPath()
{
    return model ? model->currentDirNative() : QString();
}

QString CurrentFile::filePath()
{
    return PathUtil::join(dirPath(), fileName());
}
