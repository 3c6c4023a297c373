#pragma once
// The VAT report: eight sums over one month's ledger rows (owner and horse
// charges and credits, VAT-able and not) written as the twenty rows of
// tmpVatReport that the crVatReport layout prints.

#include <QString>

#include "reports/ReportData.h"

namespace kelvo {

class Database;

// The four tables the sums are read from, and the period their rows are
// limited to (empty bounds: every row). The table names are the program's
// own; only the open month's and the closed months' tables are accepted.
struct VatSources {
    QString ownerCharge;
    QString ownerCredit;
    QString horseCharge;
    QString horseCredit;
    QString from;  // yyyy/mm/dd, both bounds included
    QString to;

    // The open month: tGLOwnerCharge, tGLOwnerCredit, tGLHorseCharge, tGLHorseCredit.
    static VatSources OpenMonth();
    // The closed months: tMonthOwnerCharge ... tMonthHorseCredit, rows dated from..to.
    static VatSources ClosedMonths(const QString& from, const QString& to);
};

// The eight sums, 0 where no row contributes.
struct VatSums {
    double ownerChargesVat = 0;     // A
    double horseChargesVat = 0;     // B, charged owners' shares
    double ownerCreditsVat = 0;     // C
    double horseCreditsVat = 0;     // D, charged owners' shares
    double ownerChargesNonVat = 0;  // E, excluding interest
    double horseChargesNonVat = 0;  // F, charged owners' shares
    double ownerCreditsNonVat = 0;  // G, excluding receipts
    double horseCreditsNonVat = 0;  // H, charged owners' shares
};

// Reads the eight sums. Throws DbError; std::invalid_argument for a table
// that is not one of the ledger's.
VatSums ReadVatSums(Database& db, const VatSources& sources);

// Deletes the rows of tmpVatReport and writes the twenty rows of the report
// for the sources, with the VAT rate of the settings, in one transaction.
// Returns the sums. Throws DbError (nothing is then changed).
VatSums ComputeVatReport(Database& db, const VatSources& sources);

// crVatReport: the rows of tmpVatReport by section and order.
ReportQuery VatReportStatement();

}  // namespace kelvo
