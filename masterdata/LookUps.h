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
