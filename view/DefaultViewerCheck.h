#pragma once
// Whether the viewer is still the desktop's default image viewer, checked once a few seconds
// after the first image: what the window reaches of the file associations (the program points
// it at them, tests fake it), and the decision between asking, storing and doing nothing.
#include <QBitArray>

#include <functional>

class QSettings;

struct Associations
{
    // The viewer is installed as a desktop application; until pointed elsewhere it is not,
    // so no question appears that could not be acted on.
    std::function<bool()> isAppRegistered = [] { return false; };
    // The current state, the formats' bits one after the other; ok false when the query failed.
    std::function<QBitArray(bool *ok)> currentBits;
    // -1 a format lost, 1 a format gained, 0 the same; for arrays of equal length.
    std::function<int(const QBitArray &stored, const QBitArray &current)> compare;
    // Makes the viewer the default for every format; true when that worked.
    std::function<bool()> makeDefaultForAll = [] { return false; };
    // Starts the format selector program; true when the viewer is installed and it started.
    std::function<bool()> launchSelector = [] { return false; };
};

namespace DefaultViewerCheck {

enum class Outcome {
    Nothing,
    AskDefault,
    AskAssocLost,
    Stored, // the current state was stored without asking
};

// Reads and may write "assocBitArray"; "pendingAssocStore" leaves the decision to the close.
Outcome run(QSettings &settings, const Associations &assoc);
// At close: while "pendingAssocStore" is present, stores the current state and removes it.
void storePending(QSettings &settings, const Associations &assoc);
// Stores the current state as "assocBitArray"; a failed query stores nothing.
void storeCurrent(QSettings &settings, const Associations &assoc);

} // namespace DefaultViewerCheck
