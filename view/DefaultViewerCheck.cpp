#include "view/DefaultViewerCheck.h"

#include <QSettings>

namespace {
const QString bitsKey = QStringLiteral("assocBitArray");
const QString pendingKey = QStringLiteral("pendingAssocStore");
} // namespace

namespace DefaultViewerCheck {

Outcome run(QSettings &settings, const Associations &assoc)
{
    if (!assoc.isAppRegistered || !assoc.isAppRegistered())
        return Outcome::Nothing;
    if (!settings.contains(bitsKey))
        return Outcome::AskDefault;
    if (settings.contains(pendingKey) || !assoc.currentBits)
        return Outcome::Nothing;
    bool ok = false;
    const QBitArray current = assoc.currentBits(&ok);
    // A failed query says nothing about lost formats.
    if (!ok || current.isEmpty())
        return Outcome::Nothing;
    const QBitArray stored = settings.value(bitsKey).toBitArray();
    // Another length means other offered formats: the bit positions no longer name the same
    // ones, so nothing can be said to be lost.
    if (stored.size() != current.size()) {
        settings.setValue(bitsKey, current);
        return Outcome::Stored;
    }
    const int r = assoc.compare ? assoc.compare(stored, current) : 0;
    if (r > 0) {
        settings.setValue(bitsKey, current);
        return Outcome::Stored;
    }
    return r < 0 ? Outcome::AskAssocLost : Outcome::Nothing;
}

void storePending(QSettings &settings, const Associations &assoc)
{
    if (!settings.contains(pendingKey))
        return;
    storeCurrent(settings, assoc);
    settings.remove(pendingKey);
}

void storeCurrent(QSettings &settings, const Associations &assoc)
{
    bool ok = false;
    const QBitArray current = assoc.currentBits ? assoc.currentBits(&ok) : QBitArray();
    if (ok && !current.isEmpty())
        settings.setValue(bitsKey, current);
}

} // namespace DefaultViewerCheck
