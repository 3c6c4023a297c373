#pragma once
// The short look-up lists: colours, genders and tracks.

#include <QString>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

enum class LookUpList { Colour, Gender, Track };

struct LookUpEntry {
    qint64 key = 0;
    QString description;
    QString code;  // tracks only
    // The row as LoadTrack read it (unset in lists).
    RecordStamp loaded;
};

// The start of a write that refers to an entry chosen from a drop-down list
// (a treatment, a training activity), inside its transaction: the entry must
// still be stored. It stays locked against a delete until the write ends (on
// a server, where a delete locks the row first; on the file writers take
// turns anyway). Throws RecordChangedError (deleted) with ChosenEntryGoneText
// when another computer deleted it since it was chosen.
void LockChosenEntry(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const QString& field);
// "The <field> you chose was deleted on another computer. Nothing has been
// stored: choose another."
QString ChosenEntryGoneText(const QString& field);

// Every entry of a list by description.
std::vector<LookUpEntry> ListLookUps(Database& db, LookUpList list);
// Whether an entry with this description exists, whatever its case.
bool LookUpExists(Database& db, LookUpList list, const QString& description);

// The message that refuses a colour or gender text (empty, or existing
// already, which also refuses an unchanged rename), or empty text.
QString CheckColourOrGender(Database& db, LookUpList list, const QString& description);
// The message that refuses a track: empty, or, when adding (key 0), existing
// already. Renaming may take any other track's name.
QString CheckTrack(Database& db, qint64 trackIR, const QString& description);

// Adds (key 0) or renames a colour or gender; returns its key. A rename
// checks the stored entry against loaded (see ShownLookUp) first and throws
// RecordChangedError, storing nothing, when another computer changed it.
qint64 SaveColourOrGender(Database& db, LookUpList list, qint64 key, const QString& description,
                          const RecordStamp& loaded = {});
// The stamp of a colour or gender as a window shows it (its description).
RecordStamp ShownLookUp(LookUpList list, qint64 key, const QString& description);
// Adds (key 0) or rewrites a track with its one-letter code; returns its key.
// A rewrite checks the stored track against loaded (LoadTrack's) first.
qint64 SaveTrack(Database& db, qint64 trackIR, const QString& description, const QString& code,
                 const RecordStamp& loaded = {});
// The track's description and code (and stamp); empty texts when there is none.
LookUpEntry LoadTrack(Database& db, qint64 trackIR);

}  // namespace kelvo
