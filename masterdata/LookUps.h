#pragma once
// The short look-up lists: colours, genders and tracks.

#include <QString>
#include <vector>

namespace kelvo {

class Database;

enum class LookUpList { Colour, Gender, Track };

struct LookUpEntry {
    qint64 key = 0;
    QString description;
    QString code;  // tracks only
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

// Adds (key 0) or renames a colour or gender; returns its key.
qint64 SaveColourOrGender(Database& db, LookUpList list, qint64 key, const QString& description);
// Adds (key 0) or rewrites a track with its one-letter code; returns its key.
qint64 SaveTrack(Database& db, qint64 trackIR, const QString& description, const QString& code);
// The track's description and code; empty texts when there is none.
LookUpEntry LoadTrack(Database& db, qint64 trackIR);

}  // namespace kelvo
