#include "db/Seed.h"

#include <QSqlRecord>
#include <QStringList>

#include "db/Database.h"
#include "db/RecordStamp.h"

namespace kelvo {

void SeedDefaultRecords(Database& db, const std::function<QString()>& storedPassword) {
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
    if (empty(QStringLiteral("tUser"))) {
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
        insertRow(db, QStringLiteral("tSystem"),
                  {{"dblInterestRate", 0.0}, {"dblVAT", 0.0}, {"lngNextInvoiceNo", 1}});
    }
    tx.commit();
}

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

void EnsureProRataColumns(Database& db) {
    const QStringList cols = {QStringLiteral("dblOriginalAmt"), QStringLiteral("intDaysIn"),
                              QStringLiteral("intDaysAway"), QStringLiteral("dblperProRata")};
    requireColumns(db, QStringLiteral("tGLHorseCharge"), cols);
    requireColumns(db, QStringLiteral("tGLHorseCredit"), cols);
}

void ClearAllData(Database& db) {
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
    Transaction tx(db);
    for (const char* sql : statements) {
        execSql(db, QString::fromLatin1(sql));
    }
    tx.commit();
}

}  // namespace kelvo
