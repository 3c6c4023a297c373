/*
 * Reads, checks and stores the colour, gender and track look-up lists, and guards writes that
 * refer to an entry chosen from one of them. namesOf maps each list to its table and key column,
 * so ListLookUps, ShownLookUp and SaveColourOrGender share one query shape; only tracks carry a
 * code, and the other lists read an empty literal in its place. The checks run before the saves:
 * CheckColourOrGender and CheckTrack both call LookUpExists, which scans the whole list in memory.
 * Each save adds a row when the key is 0 or below and otherwise rewrites through updateLoadedRow
 * against the stamp the caller kept.
 */
#include "masterdata/LookUps.h"

#include "db/Database.h"

namespace kelvo {

void LockChosenEntry(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const QString& field) {
    // A shared lock: saves naming the entry go on side by side, and a delete
    // (which locks the row for update) waits for them, or they for it.
    const QString lock =
        db.backend() == Backend::PostgreSQL ? QStringLiteral(" FOR SHARE") : QString();
    // The query returns the key itself, so an invalid value means no row has this key; on
    // PostgreSQL the suffix keeps the row locked until the caller's transaction ends, and on other
    // backends no lock clause is added.
    if (!scalar(db, QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?").arg(table, keyColumn) + lock,
                {key})
             .isValid()) {
        throw RecordChangedError(RecordState::Deleted, ChosenEntryGoneText(field));
    }
}

QString ChosenEntryGoneText(const QString& field) {
    return QStringLiteral(
               "The %1 you chose was deleted on another computer. Nothing has been "
               "stored: choose another.")
        .arg(field);
}

namespace {

struct TableNames {
    const char* table;
    const char* key;
};

// Track breaks out of the switch to the shared return, so any value the cases do not match also
// maps to tTrack.
TableNames namesOf(LookUpList list) {
    switch (list) {
        case LookUpList::Colour:
            return {"tColour", "ColourIR"};
        case LookUpList::Gender:
            return {"tGender", "GenderIR"};
        case LookUpList::Track:
            break;
    }
    return {"tTrack", "TrackIR"};
}

}  // namespace

std::vector<LookUpEntry> ListLookUps(Database& db, LookUpList list) {
    const TableNames n = namesOf(list);
    // Colour and gender tables have no code column; selecting the literal '' keeps a third column,
    // so one row reader serves all three lists.
    const QString code =
        list == LookUpList::Track ? QStringLiteral("strCode") : QStringLiteral("''");
    // Sorted by description, with the key breaking ties so equal descriptions come back in a fixed
    // order.
    Query q(db, QStringLiteral("SELECT %1, strDescription, %2 FROM %3 ORDER BY strDescription, %1")
                    .arg(QLatin1String(n.key), code, QLatin1String(n.table)));
    q.exec();
    std::vector<LookUpEntry> out;
    while (q.next()) {
        // The stamp is left unset, so entries from a list carry no change check.
        out.push_back({q.lng(0), q.str(1), q.str(2), {}});
    }
    return out;
}

// Both sides are trimmed and compared without case, so " Bay " matches "bay"; each call reads the
// full list again.
bool LookUpExists(Database& db, LookUpList list, const QString& description) {
    const QString wanted = description.trimmed();
    for (const LookUpEntry& e : ListLookUps(db, list)) {
        if (e.description.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString CheckColourOrGender(Database& db, LookUpList list, const QString& description) {
    const bool colour = list == LookUpList::Colour;
    if (description.trimmed().isEmpty()) {
        return colour ? QStringLiteral("Colour must have a value entered.")
                      : QStringLiteral("Gender must have a value entered.");
    }
    // No key is passed, so the entry being renamed counts as existing: renaming "Bay" to "bay" is
    // refused.
    if (LookUpExists(db, list, description)) {
        return colour ? QStringLiteral("That colour already exists.")
                      : QStringLiteral("That gender already exists.");
    }
    return {};
}

QString CheckTrack(Database& db, qint64 trackIR, const QString& description) {
    if (description.trimmed().isEmpty()) {
        return QStringLiteral("Track must have a value entered.");
    }
    if (trackIR <= 0 && LookUpExists(db, LookUpList::Track, description)) {
        return QStringLiteral("That Track already exists.");
    }
    return {};
}

// The stamp holds only the description, so a later rename compares just that column with the
// stored row.
RecordStamp ShownLookUp(LookUpList list, qint64 key, const QString& description) {
    const TableNames n = namesOf(list);
    return RecordStamp(QLatin1String(n.table), QLatin1String(n.key), key,
                       {{QStringLiteral("strDescription"), description}});
}

qint64 SaveColourOrGender(Database& db, LookUpList list, qint64 key, const QString& description,
                          const RecordStamp& loaded) {
    const TableNames n = namesOf(list);
    const QString table = QLatin1String(n.table);
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strDescription"), description.trimmed()}};
    // Keys of 0 or below add a new row, and insertRow's return becomes the key handed back.
    if (key > 0) {
        updateLoadedRow(db, table, QLatin1String(n.key), key, fields, loaded);
        return key;
    }
    return insertRow(db, table, fields);
}

qint64 SaveTrack(Database& db, qint64 trackIR, const QString& description, const QString& code,
                 const RecordStamp& loaded) {
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strDescription"), description.trimmed()},
        {QStringLiteral("strCode"), code.trimmed()},
    };
    if (trackIR > 0) {
        updateLoadedRow(db, QStringLiteral("tTrack"), QStringLiteral("TrackIR"), trackIR, fields,
                        loaded);
        return trackIR;
    }
    return insertRow(db, QStringLiteral("tTrack"), fields);
}

LookUpEntry LoadTrack(Database& db, qint64 trackIR) {
    LookUpEntry e;
    // Keys of 0 or below return without a query; an unknown positive key also gives the empty
    // entry with an unset stamp.
    if (trackIR <= 0) {
        return e;
    }
    Query q(db,
            QStringLiteral("SELECT TrackIR, strDescription, strCode FROM tTrack WHERE TrackIR = ?"),
            {trackIR});
    q.exec();
    if (q.next()) {
        e = {q.lng(0), q.str(1), q.str(2),
             RecordStamp::Of(q, QStringLiteral("tTrack"), QStringLiteral("TrackIR"), trackIR)};
    }
    return e;
}

}  // namespace kelvo
