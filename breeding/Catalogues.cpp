/*
 * Reads, checks and saves the two breeding catalogues, activity types and pregnancy tests; each
 * lives in a table keyed by an IR column and holds a description. Lists come back as key and name
 * pairs, sorted by name and then by key. A window loads an entry and runs the matching Check
 * function, whose non-empty text is the refusal to show; it then saves through InsertOrUpdateRow.
 * That call adds a row for key 0 and otherwise rewrites the row against a stamp: the loaded stamp
 * for an activity type, or ShownPregnancyTest's stamp for a pregnancy test.
 */
#include "breeding/Catalogues.h"

#include "breeding/Rows.h"
#include "db/Database.h"

namespace kelvo {

namespace {

// Runs a two-column query and turns each row into a pair of key (column 0) and name (column 1), in
// the query's order; a query with no rows gives an empty list.
KeyedNames ListByName(Database& db, const QString& sql) {
    Query q(db, sql);
    q.exec();
    KeyedNames out;
    while (q.next()) {
        out.emplace_back(q.lng(0), q.str(1));
    }
    return out;
}

// Whether another row than key holds value in column (case is ignored).
bool UsedByAnother(Database& db, const QString& table, const QString& keyColumn,
                   const QString& column, qint64 key, const QString& value) {
    // Table and column names go into the SQL text, while the value and the key are bound. The
    // answer rests on scalar giving an invalid value when no row matches. A new entry has key 0,
    // so every stored row with a key other than 0 and the same value counts as a clash.
    return scalar(db,
                  QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE AND %3 <> ? LIMIT 1")
                      .arg(table, column, keyColumn),
                  {value, key})
        .isValid();
}

}  // namespace

KeyedNames ListActivityTypes(Database& db) {
    // Sorting by key after the name keeps entries with equal names in a fixed order.
    return ListByName(db, QStringLiteral("SELECT BreedingActivityTypeIR, strDescription FROM "
                                         "tBreedingActivityType ORDER BY strDescription, "
                                         "BreedingActivityTypeIR"));
}

KeyedNames ListPregnancyTests(Database& db) {
    return ListByName(db, QStringLiteral("SELECT BreedingPregnancyTestIR, strDescription FROM "
                                         "tBreedingPregnancyTest ORDER BY strDescription, "
                                         "BreedingPregnancyTestIR"));
}

std::optional<ActivityType> LoadActivityType(Database& db, qint64 typeIR) {
    Query q(db,
            QStringLiteral("SELECT BreedingActivityTypeIR, strDescription, strAbbreviation FROM "
                           "tBreedingActivityType WHERE BreedingActivityTypeIR = ?"),
            {typeIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    return ActivityType{q.lng(0), q.str(1), q.str(2),
                        RecordStamp::Of(q, QStringLiteral("tBreedingActivityType"),
                                        QStringLiteral("BreedingActivityTypeIR"), typeIR)};
}

// The checks follow the window's fields: name empty, name taken, abbreviation empty, abbreviation
// taken, and the first failure returns. Values are trimmed first, as SaveActivityType trims them,
// so " Tease " clashes with a stored "tease".
QString CheckActivityType(Database& db, const ActivityType& type) {
    const QString table = QStringLiteral("tBreedingActivityType");
    const QString key = QStringLiteral("BreedingActivityTypeIR");
    const QString name = type.description.trimmed();
    const QString abbreviation = type.abbreviation.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Breeding activity type must have a value entered.");
    }
    if (UsedByAnother(db, table, key, QStringLiteral("strDescription"), type.typeIR, name)) {
        return QStringLiteral("That breeding activity type already exists.");
    }
    if (abbreviation.isEmpty()) {
        return QStringLiteral(
            "Breeding activity type must have a one character Abbreviation entered.");
    }
    if (UsedByAnother(db, table, key, QStringLiteral("strAbbreviation"), type.typeIR,
                      abbreviation)) {
        return QStringLiteral("That breeding activity type Abbreviation already exists.");
    }
    return {};
}

void SaveActivityType(Database& db, ActivityType& type) {
    // Both values are trimmed here as well, so what is stored matches what CheckActivityType
    // compared.
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strDescription"), type.description.trimmed()},
        {QStringLiteral("strAbbreviation"), type.abbreviation.trimmed()}};
    // type.typeIR is passed by reference, so a new type's key lands in the caller's struct.
    // type.loaded makes a rewrite check the stored row against how LoadActivityType read it.
    InsertOrUpdateRow(db, QStringLiteral("tBreedingActivityType"),
                      QStringLiteral("BreedingActivityTypeIR"), type.typeIR, fields, type.loaded);
}

QString LoadPregnancyTestName(Database& db, qint64 testIR) {
    return scalar(db,
                  QStringLiteral("SELECT strDescription FROM tBreedingPregnancyTest WHERE "
                                 "BreedingPregnancyTestIR = ?"),
                  {testIR})
        .toString();
}

QString CheckPregnancyTest(Database& db, qint64 testIR, const QString& description) {
    const QString name = description.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Pregnancy test must have a value entered.");
    }
    if (UsedByAnother(db, QStringLiteral("tBreedingPregnancyTest"),
                      QStringLiteral("BreedingPregnancyTestIR"), QStringLiteral("strDescription"),
                      testIR, name)) {
        return QStringLiteral("That pregnancy test already exists.");
    }
    return {};
}

// The stamp holds the description as the window shows it, so a later rename is measured against
// that name and not against a fresh read.
RecordStamp ShownPregnancyTest(qint64 testIR, const QString& description) {
    return RecordStamp(QStringLiteral("tBreedingPregnancyTest"),
                       QStringLiteral("BreedingPregnancyTestIR"), testIR,
                       {{QStringLiteral("strDescription"), description}});
}

// testIR is a copy. InsertOrUpdateRow writes a new key into it, and that key is returned. With an
// unset shown stamp, a rename only checks that the row still exists.
qint64 SavePregnancyTest(Database& db, qint64 testIR, const QString& description,
                         const RecordStamp& shown) {
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("strDescription"), description.trimmed()}};
    InsertOrUpdateRow(db, QStringLiteral("tBreedingPregnancyTest"),
                      QStringLiteral("BreedingPregnancyTestIR"), testIR, fields, shown);
    return testIR;
}

}  // namespace kelvo
