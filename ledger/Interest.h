#pragma once
// The interest run: one interest charge per owner who is charged interest
// and has balances older than his credit term.

#include <QDate>
#include <QString>

#include "ledger/RunLog.h"

namespace kelvo {

class Database;

// The text of every interest row.
inline QString InterestDescription() {
    return QStringLiteral("Interest on Overdue Accounts");
}
// The account name interest rows are booked to.
inline constexpr qint64 kInterestAccount = 1;

// The interest one owner owes at this rate (a fraction of one) on the aged
// balances as they stand: thirty counts for a credit term of 30 days or less,
// sixty for 60 or less, ninety for 90 or less; no credit term counts nothing.
double OwnerInterest(double rate, bool hasDaysCredit, qint64 daysCredit, double thirty,
                     double sixty, double ninety);

struct InterestRunResult : RunReport {
    bool ran = false;  // false: the price list is empty and nothing was changed
    int ownersCharged = 0;
};

// For every owner whose bChargeInterest is set (in key order) whose interest
// comes to more than 0: adds the interest, unrounded and without VAT, to his
// current and closing balances and stores a tGLOwnerCharge row on account 1,
// "Interest on Overdue Accounts", dated with the run's date, in the current
// bucket, without the VAT flag (no VAT is charged on interest) and with the
// discountable flag of the first price-list item. The whole run is one
// transaction with its tRunLog row for the open month; a month that already
// has a run is refused (AlreadyRan, nothing changed) unless the options
// allow repeating it. An empty price list changes nothing (ran is false); a
// run that charges nobody changes nothing and is not logged.
InterestRunResult RaiseInterestCharges(Database& db, const QDate& date,
                                       const RunOptions& options = {});

inline QString InterestNothingText() {
    return QStringLiteral(
        "No interest was charged: no owner who is charged interest has a balance older than "
        "his credit term.");
}

inline QString InterestEmptyPriceListMessage() {
    return QStringLiteral(
        "The price list is empty, so there is no interest item to charge. No interest was "
        "charged.");
}

}  // namespace kelvo
