#pragma once
// Default rows of a new data file, the start-up schema check and the
// maintenance clear-out.

#include <QString>
#include <functional>

namespace kelvo {

class Database;

// Adds the default user and the system row when their tables are empty.
// True when it added the user: a new yard, which the start-up then gives
// SeedNewYardLists.
// storedPassword gives the value to store for the default user's password; it
// is asked for only when the user is added.
bool SeedDefaultRecords(Database& db, const std::function<QString()>& storedPassword);

// The look-up lists a new yard starts with, each only while its table is
// empty: colours, tracks, training activities and the four treatment
// schedules (the genders, breeding activity types, statuses and pregnancy
// tests come with the schema). The office edits them as any other entry.
void SeedNewYardLists(Database& db);

enum class SeedLedgerResult { Seeded, AlreadyPresent, PossibleError };
// Adds the three reserved account names and charge items to an empty price
// list. PossibleError: items exist without account names; nothing is added and
// the caller shows SeedLedgerWarningText().
SeedLedgerResult SeedGeneralLedger(Database& db);
inline QString SeedLedgerWarningText() {
    return QStringLiteral("Possible Error in General Ledger Detected!");
}
inline QString SeedLedgerWarningTitle() {
    return QStringLiteral("Warning");
}

// Brings columns up to date at start-up. The schema already carries the wide
// e-mail column and the pro-rata columns, so this only checks they are there
// and throws DbError when a column is missing.
void UpgradeSchema(Database& db);
// The same check for the tables the company and horse-invoice windows widen.
void EnsureProRataColumns(Database& db);

// Deletes the business data in one transaction: horses, owners, ledger rows,
// partnerships and every record that hangs off a horse, and the charge items
// above the three reserved ones. Settings, users, look-up lists, catalogues,
// stored invoices and scratch tables stay.
void ClearAllData(Database& db);
inline QString ClearAllDataQuestion() {
    return QStringLiteral("Do you want to delete all horses, owners, GL Entries and partnerships?");
}
inline QString ClearAllDataDone() {
    return QStringLiteral("Delete finished!");
}

}  // namespace kelvo
