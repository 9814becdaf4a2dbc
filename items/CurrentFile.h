#pragma once
// The image model's current file as the file actions and the Open With rows read it when they
// act. The window installs its model once it is built; tests install their own. GUI thread.
#include <QString>

class CurrentFile
{
public:
    // The shown file's name, empty when none is current.
    virtual QString currentFileName() const = 0;
    // The current folder, native separators.
    virtual QString currentDirNative() const = 0;
    // Sends the shown file to the Trash through the model, which moves the view on.
    virtual void deleteCurrent() = 0;

    // Null uninstalls; the rows and actions then see no file.
    static void install(CurrentFile *model);
    static CurrentFile *installed();

    static QString fileName();
    static QString dirPath();
    // The shown file's full path, native separators.
    static QString filePath();

protected:
    ~CurrentFile() = default;
};
