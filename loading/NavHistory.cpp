#include "loading/NavHistory.h"

void NavHistory::Entry::addItem(const QString &name)
{
    std::unique_ptr<Item> &item = items[name];
    if (!item)
        item.reset(new Item{name});
    visits.push_back(item.get());
}

void NavHistory::dropForward()
{
    m_entries.erase(m_entries.begin() + (m_dirIndex + 1), m_entries.end());
}

void NavHistory::pushDir(const QString &folder)
{
    if (m_dirIndex >= 0) {
        if (m_entries[m_dirIndex].folder == folder)
            return;
        dropForward();
        std::vector<Item *> &visits = m_entries[m_dirIndex].visits;
        visits.erase(visits.begin() + (m_itemIndex + 1), visits.end());
    }
    Entry entry;
    entry.folder = folder;
    m_entries.push_back(std::move(entry));
    m_dirIndex = int(m_entries.size()) - 1;
    m_itemIndex = -1;
}

void NavHistory::pushItem(const QString &name)
{
    if (name.isEmpty() || m_dirIndex < 0)
        return;
    Entry &entry = m_entries[m_dirIndex];
    if (m_itemIndex >= 0 && entry.visits[m_itemIndex]->name == name)
        return;
    dropForward();
    if (m_itemIndex >= 0)
        entry.visits.erase(entry.visits.begin() + (m_itemIndex + 1), entry.visits.end());
    entry.addItem(name);
    m_itemIndex = int(entry.visits.size()) - 1;
}

NavHistory::Place NavHistory::back()
{
    if (m_dirIndex < 0)
        return {};
    const int old = m_itemIndex--;
    if (m_itemIndex < 0) {
        if (m_dirIndex > 0) {
            --m_dirIndex;
            m_itemIndex = int(m_entries[m_dirIndex].visits.size()) - 1;
        } else {
            m_itemIndex = old;
        }
    }
    return current();
}

NavHistory::Place NavHistory::forw()
{
    if (m_dirIndex < 0)
        return {};
    ++m_itemIndex;
    if (m_itemIndex >= int(m_entries[m_dirIndex].visits.size())) {
        if (m_dirIndex + 1 < int(m_entries.size())) {
            ++m_dirIndex;
            m_itemIndex = m_entries[m_dirIndex].visits.empty() ? -1 : 0;
        } else {
            m_itemIndex = int(m_entries[m_dirIndex].visits.size()) - 1;
        }
    }
    return current();
}

bool NavHistory::hasBack() const
{
    return m_dirIndex >= 0 && (m_dirIndex > 0 || m_itemIndex > 0);
}

bool NavHistory::hasForw() const
{
    if (m_dirIndex < 0)
        return false;
    return m_dirIndex + 1 < int(m_entries.size()) ||
           m_itemIndex < int(m_entries[m_dirIndex].visits.size()) - 1;
}

NavHistory::Place NavHistory::current() const
{
    const Entry &entry = m_entries[m_dirIndex];
    return {entry.folder, m_itemIndex >= 0 ? entry.visits[m_itemIndex]->name : QString()};
}
