/*
 * Writes the default rows of a new yard, checks that required columns exist, and clears the
 * business data. SeedDefaultRecords, SeedNewYardLists and ClearAllData each do their writing
 * inside one Transaction that commits at the end. SeedGeneralLedger counts its tables first and
 * opens its transaction only when it will insert. Each seeding step adds rows to a table only when
 * that table is empty, so running the steps again on a yard that is already filled adds nothing.
 */
#include "db/Seed.h"

#include <QSqlRecord>
#include <QStringList>

#include "db/Database.h"
#include "db/RecordStamp.h"

namespace kelvo {

// Both rows go in inside one transaction. The default user gets every permission flag set to 1.
// storedPassword is called only when tUser is empty; an empty std::function stores an empty
// password.
bool SeedDefaultRecords(Database& db, const std::function<QString()>& storedPassword) {
    Transaction tx(db);
    // Two computers may start on a new yard at once: the first to find a
    // table empty locks it (on a server), so the other waits and then finds
    // the row it added.
    const auto empty = [&db](const QString& table) {
        const QString count = QStringLiteral("SELECT count(*) FROM ") + table;
        if (scalar(db, count).toInt() != 0) {
            return false;
        }
        LockTableOnServer(db, table, TableLock::AgainstWritersAndItself);
        return scalar(db, count).toInt() == 0;
    };
    // No user yet: a new yard.
    const bool newYard = empty(QStringLiteral("tUser"));
    if (newYard) {
        insertRow(db, QStringLiteral("tUser"),
                  {{"strUserName", QStringLiteral("admin")},
                   {"strPassword", storedPassword ? storedPassword() : QString()},
                   {"blnDebtors", 1},
                   {"blnMonthEnd", 1},
                   {"blnTrainer", 1},
                   {"blnBreeder", 1},
                   {"blnCurrent", 1},
                   {"blnHistory", 1},
                   {"blnSetup", 1},
                   {"blnOrig", 1}});
    }
    if (empty(QStringLiteral("tSystem"))) {
        // The system row starts with zero interest and VAT, and the next invoice number is 1.
        insertRow(db, QStringLiteral("tSystem"),
                  {{"dblInterestRate", 0.0}, {"dblVAT", 0.0}, {"lngNextInvoiceNo", 1}});
    }
    tx.commit();
    return newYard;
}

void SeedNewYardLists(Database& db) {
    Transaction tx(db);
    // Unlike the check in SeedDefaultRecords, this one takes no table lock.
    const auto emptyTable = [&db](const char* table) {
        return scalar(db, QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table))
                   .toInt() == 0;
    };
    const auto described = [&db](const char* table, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            insertRow(db, QString::fromLatin1(table),
                      {{"strDescription", QString::fromLatin1(name)}});
        }
    };
    if (emptyTable("tColour")) {
        described("tColour", {"Bay", "Bay Brown", "Black", "Brown", "Chestnut", "Dark Bay", "Grey",
                              "Palomino", "Roan", "White"});
    }
    if (emptyTable("tTrack")) {
        // The track window keeps ten characters and a one-letter code.
        const std::pair<const char*, const char*> tracks[] = {{"Grass", "G"},
                                                              {"Sand", "S"},
                                                              {"Woodchip", "W"},
                                                              {"Polytrack", "P"},
                                                              {"Treadmill", "T"}};
        for (const auto& [name, code] : tracks) {
            // Each track has a description and its one-letter code.
            insertRow(db, QStringLiteral("tTrack"),
                      {{"strDescription", QString::fromLatin1(name)},
                       {"strCode", QString::fromLatin1(code)}});
        }
    }
    if (emptyTable("tTrainingActivities")) {
        for (const char* name : {"Walk", "Trot", "Canter", "Gallop", "Fast Work", "Swim", "Lunge",
                                 "Horse Walker", "Rest", "Race"}) {
            // Seeded activities have refGLID 0, so they are linked to no charge item.
            insertRow(db, QStringLiteral("tTrainingActivities"),
                      {{"strDescription", QString::fromLatin1(name)}, {"refGLID", 0}});
        }
    }
    // The treatment schedules, each with its usual interval in days.
    struct Schedule {
        const char* table;
        const char* name;
        int days;
    };
    const Schedule schedules[] = {
        {"tHealthFarrier", "Shoeing", 35},
        {"tHealthFarrier", "Trimming", 42},
        {"tHealthDeworming", "Deworming", 56},
        {"tHealthImmunisation", "Equine Influenza", 365},
        {"tHealthImmunisation", "Tetanus", 730},
        {"tHealthImmunisation", "Equine Herpes Virus", 180},
        {"tHealthDental", "Dental Check", 180},
        {"tHealthDental", "Teeth Rasping", 365},
    };
    // Several schedules share one table, so after the first insert that table is no longer empty.
    // seeded lets its later rows through. For example, with tHealthFarrier empty, Shoeing is
    // inserted and the table is added to seeded, so Trimming skips the emptiness check and is
    // inserted too. If tHealthFarrier already had rows, both are skipped.
    QStringList seeded;
    for (const Schedule& s : schedules) {
        const QString table = QString::fromLatin1(s.table);
        if (!seeded.contains(table) && !emptyTable(s.table)) {
            continue;
        }
        seeded << table;
        insertRow(db, table,
                  {{"strDescription", QString::fromLatin1(s.name)},
                   {"lngDaysFrequency", s.days},
                   {"refGLID", 0}});
    }
    tx.commit();
}

// An account name count above zero returns AlreadyPresent whatever tGL holds. Items without
// account names return PossibleError, and nothing is written in either case.
SeedLedgerResult SeedGeneralLedger(Database& db) {
    const int names = scalar(db, QStringLiteral("SELECT count(*) FROM tGLAccountName")).toInt();
    if (names > 0) {
        return SeedLedgerResult::AlreadyPresent;
    }
    const int items = scalar(db, QStringLiteral("SELECT count(*) FROM tGL")).toInt();
    if (items > 0) {
        return SeedLedgerResult::PossibleError;
    }
    Transaction tx(db);
    // Ids 1 to 3 are written explicitly. Item i points at account name i+1, so both arrays must
    // keep this order and exactly three entries, because both loops are fixed at 3.
    const char* accountNames[] = {"Int", "Comm", "Receipts"};
    for (int i = 0; i < 3; ++i) {
        insertRow(
            db, QStringLiteral("tGLAccountName"),
            {{"GLAccountNameIR", i + 1}, {"strDescription", QString::fromLatin1(accountNames[i])}});
    }
    struct Item {
        const char* description;
        int vat, discountable, monthly, ownerCharge;
    };
    const Item itemRows[] = {
        {"Interest on Overdue Accounts", 0, 0, 0, 1},
        {"Commission on Stakes", 1, 0, 0, 0},
        {"Payment - Thank You", 0, 0, 0, 1},
    };
    for (int i = 0; i < 3; ++i) {
        insertRow(db, QStringLiteral("tGL"),
                  {{"GLIR", i + 1},
                   {"refGLAccountNameID", i + 1},
                   {"strDescription", QString::fromLatin1(itemRows[i].description)},
                   {"bVATCharge", itemRows[i].vat},
                   {"bDiscountable", itemRows[i].discountable},
                   {"bMonthly", itemRows[i].monthly},
                   {"bOwnerCharge", itemRows[i].ownerCharge}});
    }
    tx.commit();
    return SeedLedgerResult::Seeded;
}

namespace {
// Reads the table's column list from the driver and throws DbError naming the first column it
// lacks. A table that does not exist yields an empty record, so its first listed column is
// reported as missing.
void requireColumns(Database& db, const QString& table, const QStringList& columns) {
    // The server keeps names in lower case.
    const QSqlRecord record =
        db.handle().record(db.backend() == Backend::PostgreSQL ? table.toLower() : table);
    for (const QString& c : columns) {
        if (record.indexOf(c) < 0) {
            throw DbError(QStringLiteral("The data file lacks column %1.%2").arg(table, c));
        }
    }
}
}  // namespace

void UpgradeSchema(Database& db) {
    requireColumns(db, QStringLiteral("tOwner"), {QStringLiteral("strAccountsEmail")});
}

// Both the charge and credit tables must carry the same four columns.
void EnsureProRataColumns(Database& db) {
    const QStringList cols = {QStringLiteral("dblOriginalAmt"), QStringLiteral("intDaysIn"),
                              QStringLiteral("intDaysAway"), QStringLiteral("dblperProRata")};
    requireColumns(db, QStringLiteral("tGLHorseCharge"), cols);
    requireColumns(db, QStringLiteral("tGLHorseCredit"), cols);
}

void ClearAllData(Database& db) {
    // The last statement keeps the charge items with GLIR 1 to 3, which are the reserved items
    // SeedGeneralLedger writes. Every other charge item goes.
    static const char* const statements[] = {
        "DELETE FROM tBlood",
        "DELETE FROM tGLOwnerCharge",
        "DELETE FROM tGLOwnerCredit",
        "DELETE FROM tGLHorseCharge",
        "DELETE FROM tGLHorseCredit",
        "DELETE FROM tHorseHealthDental",
        "DELETE FROM tHorseHealthDeworming",
        "DELETE FROM tHorseHealthFarrier",
        "DELETE FROM tHorseHealthImmunisation",
        "DELETE FROM tHorse",
        "DELETE FROM tHorseArrival",
        "DELETE FROM tHorseOwner",
        "DELETE FROM tMonthHorseCharge",
        "DELETE FROM tMonthHorseCredit",
        "DELETE FROM tMonthOwnerCharge",
        "DELETE FROM tMonthOwnerCredit",
        "DELETE FROM tTrainingHorseActivities",
        "DELETE FROM tTrainingHorseForecast",
        "DELETE FROM tTrainingHorseLeavings",
        "DELETE FROM tBreedingStallionBookings",
        "DELETE FROM tBreedingStallion",
        "DELETE FROM tBreeding",
        "DELETE FROM tBreedingActivity",
        "DELETE FROM tBreedingPregnancy",
        "DELETE FROM tOwner",
        "DELETE FROM tGL WHERE GLIR > 3",
    };
    // All the deletes run in one transaction that commits only after the last statement.
    Transaction tx(db);
    for (const char* sql : statements) {
        execSql(db, QString::fromLatin1(sql));
    }
    tx.commit();
}

}  // namespace kelvo
