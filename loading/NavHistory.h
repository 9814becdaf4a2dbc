#pragma once
// Where the user has been: the folders in the order they were opened and, in each folder, the
// files in the order they were shown. Recording a new place while not at the newest one drops
// the forward part.
#include <QPair>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class NavHistory
{
public:
    struct Item
    {
        QString name;
    };

    struct Entry
    {
        QString folder;
        // Owns the items; a file shown several times has one item at several visit positions.
        std::map<QString, std::unique_ptr<Item>> items;
        std::vector<Item *> visits;

        void addItem(const QString &name);
    };

    // A folder and a file name; the name is null when the place has no file.
    using Place = QPair<QString, QString>;

    void pushDir(const QString &folder);
    void pushItem(const QString &name);
    Place back();
    Place forw();
    bool hasBack() const;
    bool hasForw() const;

    const std::vector<Entry> &entries() const { return m_entries; }
    int dirIndex() const { return m_dirIndex; }
    int itemIndex() const { return m_itemIndex; }

private:
    Place current() const;
    void dropForward();

    std::vector<Entry> m_entries;
    int m_dirIndex = -1;
    int m_itemIndex = -1;
};
