#pragma once
// The VAT report: sums over one month's ledger rows (owner and horse charges
// and credits, VAT-able and not) written as the twenty rows of tmpVatReport
// that the crVatReport layout prints.
//
// The report shows what the invoices charge, in whole cents: a row is
// VAT-able only for an owner charged VAT (tOwner.bChargeVAT); a VAT-flagged
// row of any other owner counts as non-VAT-able. A horse row counts by the
// whole-cent shares of its charged owners (HorseSharesSql). The VAT lines add
// up the VAT of each owner row and of each owner's share of a horse row
// (RateOfCents), and every total is the sum of the lines above it.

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

    // The open month: tGLOwnerCharge, tGLOwnerCredit, tGLHorseCharge,
    // tGLHorseCredit, every row whatever its date.
    static VatSources OpenMonth();
    // The closed months: tMonthOwnerCharge ... tMonthHorseCredit, rows dated from..to.
    static VatSources ClosedMonths(const QString& from, const QString& to);
};

// The sums in currency (whole cents / 100), 0 where no row contributes.
struct VatSums {
    double ownerChargesVat = 0;     // A
    double horseChargesVat = 0;     // B, charged owners' shares
    double ownerCreditsVat = 0;     // C
    double horseCreditsVat = 0;     // D, charged owners' shares
    double ownerChargesNonVat = 0;  // E, excluding interest
    double horseChargesNonVat = 0;  // F, charged owners' shares
    double ownerCreditsNonVat = 0;  // G, excluding receipts
    double horseCreditsNonVat = 0;  // H, charged owners' shares
    // The VAT on A, B, C and D, and the output VAT (A + B - C - D's VAT).
    double vatOnOwnerCharges = 0;
    double vatOnHorseCharges = 0;
    double vatOnOwnerCredits = 0;
    double vatOnHorseCredits = 0;
    double outputVat = 0;
};

// Reads the sums. Throws DbError; std::invalid_argument for a table that is
// not one of the ledger's.
VatSums ReadVatSums(Database& db, const VatSources& sources);

// Deletes the rows of tmpVatReport and writes the twenty rows of the report
// for the sources, with the VAT rate of the settings, in one transaction.
// Returns the sums. Throws DbError (nothing is then changed).
VatSums ComputeVatReport(Database& db, const VatSources& sources);

// Keeps the open month's VAT report as it stands in tMonthVatReport, as the
// report of month (yyyy/mm) closed by the month end dated monthEndDate
// (yyyy/mm/dd); rows kept earlier for that month are replaced. Meant to run
// inside the month end's transaction, before the open month's rows move to
// the history. Returns the sums. Throws DbError; std::invalid_argument for a
// month or date not written as stated.
VatSums StoreClosedMonthVatReport(Database& db, const QString& month,
                                  const QString& monthEndDate);

// The VAT report of the closed months over from..to (yyyy/mm/dd) into
// tmpVatReport, in one transaction: the reports kept by the month ends dated
// from..to, added line by line; for the months closed before the reports were
// kept, the computation over their history rows dated from..to with today's
// partnerships. Returns the sums. Throws DbError.
VatSums ComputeClosedMonthsVatReport(Database& db, const QString& from, const QString& to);

// crVatReport: the rows of tmpVatReport by section and order.
ReportQuery VatReportStatement();

}  // namespace kelvo
