#pragma once
// The two breeding catalogues the users keep: activity types (each with a
// one-letter abbreviation) and pregnancy test results. Names and
// abbreviations are unique whatever their case; entries are never deleted.

#include <QString>
#include <optional>

#include "breeding/Breeding.h"

namespace kelvo {

class Database;

struct ActivityType {
    qint64 typeIR = 0;
    QString description;
    QString abbreviation;
    RecordStamp loaded{};  // the stored row as read (unset for a new type)
};

// Activity types and pregnancy test results by name.
KeyedNames ListActivityTypes(Database& db);
KeyedNames ListPregnancyTests(Database& db);

std::optional<ActivityType> LoadActivityType(Database& db, qint64 typeIR);
// The checks of an activity type before it is saved, in their order; the
// first failure's message, or empty text. Another type of the same name or
// abbreviation refuses it; the type itself does not.
QString CheckActivityType(Database& db, const ActivityType& type);
// Adds (key 0; the new key is written back) or rewrites the type. A type
// changed or deleted elsewhere since it was loaded throws RecordChangedError,
// nothing written.
void SaveActivityType(Database& db, ActivityType& type);

QString LoadPregnancyTestName(Database& db, qint64 testIR);
QString CheckPregnancyTest(Database& db, qint64 testIR, const QString& description);
// Adds (key 0) or renames a result; returns its key. A rename checks the
// stored result against shown (ShownPregnancyTest) first: RecordChangedError,
// nothing written, when another computer changed or deleted it.
qint64 SavePregnancyTest(Database& db, qint64 testIR, const QString& description,
                         const RecordStamp& shown = {});
// The stamp of a result as a window shows it (its name).
RecordStamp ShownPregnancyTest(qint64 testIR, const QString& description);

}  // namespace kelvo
