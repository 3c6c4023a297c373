#pragma once
// The audit trail: one row for every change of the money and of the terms it
// is worked out by, written in the same transaction as the change, so a
// change that is rolled back leaves no row and a change that is kept always
// has one. Rows are only ever added; the yard's triggers refuse to change or
// delete them.

#include <QString>
#include <QStringList>
#include <vector>

namespace kelvo {

class Database;

// What happened, as the trail names it.
namespace audit {
inline constexpr const char* kHorseChargePosted = "Horse charge posted";
inline constexpr const char* kHorseCreditPosted = "Horse credit posted";
inline constexpr const char* kOwnerChargePosted = "Owner charge posted";
inline constexpr const char* kOwnerCreditPosted = "Owner credit posted";
inline constexpr const char* kHorseChargeDeleted = "Horse charge deleted";
inline constexpr const char* kHorseCreditDeleted = "Horse credit deleted";
inline constexpr const char* kOwnerChargeDeleted = "Owner charge deleted";
inline constexpr const char* kOwnerCreditDeleted = "Owner credit deleted";
inline constexpr const char* kHorseChargeProRata = "Horse charge pro rata";
inline constexpr const char* kHorseCreditProRata = "Horse credit pro rata";
inline constexpr const char* kInterestRun = "Interest run";
inline constexpr const char* kRecurringRun = "Recurring run";
inline constexpr const char* kInvoiceBuild = "Invoice build";
inline constexpr const char* kMonthEnd = "Month end";
inline constexpr const char* kRestore = "Restore";
inline constexpr const char* kImport = "Import";
inline constexpr const char* kRates = "Rates changed";
inline constexpr const char* kCompanyDetails = "Company details changed";
inline constexpr const char* kUser = "User changed";
inline constexpr const char* kOwnerTerms = "Owner terms changed";
}  // namespace audit

// Every kind above, in the order a filter lists them.
QStringList AuditKinds();

struct AuditEntry {
    QString kind;        // one of the kinds above
    QString table;       // the table of the record changed, where there is one
    qint64 record = 0;   // its key
    qint64 ownerId = 0;  // the owner it concerns, 0 for none
    qint64 horseId = 0;  // the horse it concerns, 0 for none
    double amount = 0.0;  // the amount it moved (excluding VAT), where there is one
    QString before;      // the record's figures and flags before; empty for a new one
    QString after;       // after; empty for one deleted
    QString description;
};

// Writes the row, stamped with this computer's time, user and name. Call it
// inside the transaction of the change it records. Throws DbError.
void WriteAudit(Database& db, const AuditEntry& entry);

// A money figure as the trail writes it: two decimals, a point.
QString AuditMoney(double amount);
// A flag as the trail writes it.
QString AuditFlag(bool on);

struct AuditFilter {
    QString from;  // yyyy/mm/dd, empty for no bound
    QString to;    // yyyy/mm/dd, empty for no bound; the day is included
    QString user;  // empty for everyone
    qint64 ownerId = 0;
    qint64 horseId = 0;
    QString kind;  // empty for every kind
};

struct AuditRow {
    qint64 key = 0;
    QString stamp;
    QString user;
    QString computer;
    QString kind;
    QString table;
    qint64 record = 0;
    qint64 ownerId = 0;
    qint64 horseId = 0;
    double amount = 0.0;
    QString before;
    QString after;
    QString description;
    QString owner;  // "Surname, First name" of the owner it concerns, while he exists
    QString horse;  // the horse's name, while it exists
};

// The rows the filter lets through, oldest first. Throws DbError.
std::vector<AuditRow> ReadAudit(Database& db, const AuditFilter& filter);

// Empty when the filter's dates are dates (yyyy/mm/dd) and in order, else a
// message naming the field and the form expected.
QString AuditFilterProblem(const AuditFilter& filter);

}  // namespace kelvo
