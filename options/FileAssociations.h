#pragma once
// The image formats that open with the viewer on the desktop: whether the viewer is installed
// as a desktop application, which formats open with it by the freedesktop default-application
// files, making it the default for chosen or all formats, and starting the selector program.
// Both the viewer and the selector (selector/) call these; GUI thread only.
#include <QBitArray>
#include <QPair>
#include <QVector>

class QListWidget;

// Per offered FreeImage format, in increasing format id: the id and one bit per extension,
// set when files of that extension open with the viewer.
using FormatAssocList = QVector<QPair<int, QBitArray>>;

// The entry "lumovira.desktop" is installed, not hidden, and its Exec runs a program "Lumovira".
bool isAppRegistered();

// Appends one item per offered format to list (check state: all, some or none of its
// extensions open with the viewer; data role 33 the format id) and, when out is given, its
// bits to out. True when every offered format opens with the viewer, also when none is offered.
bool fillAssociationList(QListWidget *list, FormatAssocList *out);
// Makes the default-application files follow the list: a checked format's types get the viewer
// first, an unchecked format's types lose it; partially checked items stay untouched. True when
// every write landed and reading the defaults again agrees.
bool applyAssociations(QListWidget *list);

// The current state. allDefault (may be null) tells whether every offered format opens with the
// viewer; ok (may be null) is false, with an empty list, when the viewer is not registered or a
// default-application file exists but cannot be read.
FormatAssocList queryAssociations(bool *allDefault, bool *ok = nullptr);
// The bit arrays of list, one after the other.
QBitArray joinBitArrays(const FormatAssocList &list);
// -1 when stored is shorter than current or its first difference is a format lost, 1 when it
// is a format gained, 0 when they agree over current's length.
int compareAssocBits(const QBitArray &stored, const QBitArray &current);

// Makes the viewer the default for every offered format; ok (may be null) receives success.
void makeAppDefaultForAllFormats(bool *ok);
// Starts the selector program "Kavrosel" from the viewer's folder, registered or not; true only
// when the viewer is registered and the program started.
bool launchAssocSelector();
