#pragma once
// Statements of the journals: every owner or horse charge or credit in
// detail, and their sums per charge account, over the open month's ledger or
// over the closed months' rows dated within a period. Each delivers the
// company's strName and strLogoPath columns.

#include <vector>

#include "reports/ReportData.h"

namespace kelvo {

enum class Journal {
    DetailedOwnerCharges,
    DetailedOwnerCredits,
    DetailedOwnerCreditsExclRcpts,
    DetailedOwnerCreditsRcptsOnly,
    DetailedHorseCharges,
    DetailedHorseCredits,
    SummaryOwnerCharges,
    SummaryOwnerCredits,
    SummaryHorseCharges,
    SummaryHorseCredits,
};

struct JournalReport {
    Journal journal;
    const char* definition;  // "crDetailedOwnerCharges"
    const char* caption;     // the console's option: "Detailed Owner Charges"
};

// The ten journals in the console's order.
const std::vector<JournalReport>& JournalReports();

// Where a journal's rows come from: the open month's ledger (tGL...) or the
// closed months (tMonth...) dated from..to, both bounds included (the bounds
// are bound values, compared as yyyy/mm/dd texts).
struct JournalSource {
    bool closedMonths = false;
    QString from;
    QString to;

    static JournalSource OpenMonth() { return {}; }
    static JournalSource ClosedMonths(const QString& from, const QString& to) {
        return {true, from, to};
    }
};

// Detailed owner journals: OwnerIR, strSurname, strDescription, Amt, dteDate,
// refGLAccountNameID, Account (the account's name), by owner.
// Detailed horse journals: HorseIR, strName, the same columns, by horse.
// Summary owner journals: GLAccountNameIR, strDescription, VATAmt, NVATAmt,
// Amt per account.
// Summary horse journals: one row per account, horse and VAT flag with the
// charged and uncharged owners' shares of the amount in whole cents (NonVATCh,
// NonVATNoCh for a non-VAT group, VATCh, VATNoCh for a VAT-able one, otherwise
// Null; the charged owners' shares as their invoices bill them), Amt,
// the uncharged percentage summed over the group's rows (NoCharge, for
// credits NoCredit), refHorseID and HorseName. A horse without partnership
// rows has Null shares.
// Over the closed months the owner summaries give Amt only, and the horse
// summaries give one row per account, horse, VAT flag and date, with the
// date (dteDate) and the uncharged percentage named NoCharge for credits too.
ReportQuery JournalStatement(Journal journal,
                             const JournalSource& source = JournalSource::OpenMonth());

}  // namespace kelvo
