#pragma once
// What the back and forward buttons read of the image model's history: the visited folders
// with their files in the order shown, and the current place. The window implements it over
// the model, which the HUD does not see.
#include <QString>
#include <QStringList>
#include <QVector>

class IHistorySource
{
public:
    struct Entry
    {
        QString folder;
        QStringList visits; // file names in the order shown; one name may come back
    };

    virtual QVector<Entry> history() const = 0;
    virtual int historyDirIndex() const = 0;  // -1 while the history is empty
    virtual int historyItemIndex() const = 0; // -1 when the current folder shows no file

protected:
    ~IHistorySource() = default;
};
