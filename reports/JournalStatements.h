#pragma once
// Statements of the open month's journals: every owner or horse charge or
// credit in detail, and their sums per charge account. Each delivers the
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

// Detailed owner journals: OwnerIR, strSurname, strDescription, Amt, dteDate,
// refGLAccountNameID, Account (the account's name), by owner.
// Detailed horse journals: HorseIR, strName, the same columns, by horse.
// Summary owner journals: GLAccountNameIR, strDescription, VATAmt, NVATAmt,
// Amt per account.
// Summary horse journals: one row per account, horse and VAT flag with the
// charged and uncharged owners' shares of the amount (NonVATCh, NonVATNoCh for
// a non-VAT group, VATCh, VATNoCh for a VAT-able one, otherwise Null), Amt,
// the uncharged percentage summed over the group's rows (NoCharge, for
// credits NoCredit), refHorseID and HorseName. A horse without partnership
// rows has Null shares.
ReportQuery JournalStatement(Journal journal);

}  // namespace kelvo
