#pragma once
// Owners' invoices (which are at the same time their statements) built from
// the open month's ledger, and the pro-rata reduction of a current horse row.
//
// One computation serves both builds: the current-month invoices written into
// the scratch tables (tmpInvoice, tmpInvoiceItem) for printing and exporting,
// and the month end's numbered invoices written into tInvoice and
// tInvoiceItem. InvoiceBuild says how the two differ.

#include <QString>
#include <QtGlobal>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

enum class InvoiceTables {
    Scratch,  // tmpInvoice / tmpInvoiceItem, emptied at the start of each build
    Stored,   // tInvoice / tInvoiceItem, appended to (month end)
};

struct InvoiceBuild {
    InvoiceTables tables = InvoiceTables::Scratch;
    // "yyyy/mm/dd": every invoice's date and the date of its VAT and total lines.
    QString invoiceDate;
    // The owners to invoice (keys that find no owner are passed over); empty
    // with allOwners set: every owner.
    std::vector<qint64> ownerIds;
    bool allOwners = false;
    // Owners are invoiced (and numbered) by surname; with this also by first
    // name. Ties keep the owners' key order.
    bool orderByFirstName = false;
    // Last month's ages whose magnitude is below 0.01 start as 0.
    bool zeroNegligiblePrevious = true;
    // An invoice left empty (no lines, every age 0) is deleted and its number
    // given back; with this the owner's month number is also reset to 0.
    bool resetMonthNumberOfEmpty = true;
};

// The current-month build: the chosen owners by surname, the scratch tables.
InvoiceBuild CurrentInvoiceBuild(const std::vector<qint64>& ownerIds, const QString& invoiceDate);
// The month end's build: every owner by surname and first name, the stored
// tables, previous ages taken as stored, month numbers left to the roll.
InvoiceBuild MonthEndInvoiceBuild(const QString& monthEndDate);

struct InvoiceBuildResult {
    qint64 firstInvoiceIR = 0;  // the first invoice row the build created (0: none kept)
    int invoices = 0;           // invoices kept
    int released = 0;           // empty invoices deleted
};

// Builds the owners' invoices and writes each owner's settled ages and
// closing balance back to tOwner, all in one transaction: a failure leaves
// the tables and balances as they were. Each owner gets (or keeps) his
// invoice number for the month with GetOwnerInvoiceNo. Throws DbError.
InvoiceBuildResult BuildInvoices(Database& db, const InvoiceBuild& build);

// The current-month build into the scratch tables.
InvoiceBuildResult BuildInvoiceScratch(Database& db, const std::vector<qint64>& ownerIds,
                                       const QString& invoiceDate);

// The label of an owner's horse lines: the percentage as a plain number, "%   "
// and the horse's name in capitals ("50%   BAY LADY").
QString InvoiceHorseLabel(double percentage, const QString& horseName);

// ---- Pro rata on the current horse rows ----

enum class HorseRowKind { Charge, Credit };

// The whole-number pro-rata percentage for days away out of days in: days in
// 0 or less counts as 30, days away below 0 as 0 and above days in as days
// in; (in - away) / in * 100 rounded with halves to the even number.
int ProRataPercent(int daysIn, int daysAway);

// Reduces a current horse row to percent of its amount (not yet pro-rated),
// or restores its original amount (pro-rated), in one transaction with the
// change of the horse's charged owners' balances by the difference, so that
// the balances always follow the stored amount. Returns false, changing
// nothing, when there is no such row. With a stamp of the row as listed
// (ListedHorseRow), a row changed or deleted on another computer since
// throws RecordChangedError and nothing is stored.
bool ToggleProRata(Database& db, HorseRowKind kind, qint64 rowId, int percent, int daysIn,
                   int daysAway, const RecordStamp& listed = {});
// The stamp of a current horse row as a list shows it: its amount and
// original amount, both negated for a credit (as a credit is listed).
RecordStamp ListedHorseRow(HorseRowKind kind, qint64 rowId, double listedAmount,
                           double listedOriginal);

}  // namespace kelvo
