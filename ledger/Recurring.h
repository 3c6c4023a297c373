#pragma once
// The recurring-charges run: after a month end it raises again, for the new
// month, every monthly horse charge of the month just closed, for each horse
// that has not arrived or left since the start of that month, and shares each
// among the horse's charged owners.

#include <QDate>
#include <QString>

#include "ledger/RunLog.h"

namespace kelvo {

class Database;

// The month a run date D copies from: first is the 1st of D's month (F),
// previous the 1st of the month before (P), both "yyyy/mm/dd".
struct RecurringPeriod {
    QString first;
    QString previous;
};
RecurringPeriod RecurringPeriodOf(const QDate& runDate);

struct RecurringRunResult : RunReport {
    int horsesCharged = 0;  // horses that had monthly charges to copy (stored runs)
    int rowsCopied = 0;
};

// For every horse (key order, active or not) without a movement dated after
// P: copies its monthly tMonthHorseCharge rows dated from P up to (not
// including) F into tGLHorseCharge with the run date, then PostRecurringToOwners.
// A row pro rata reduced is raised at its amount before the reduction
// (dblOriginalAmt, when above 0). The whole run is one transaction with its
// tRunLog row for the open month; a month that already has a run is refused
// (AlreadyRan, nothing changed) unless the options allow repeating it. A run
// with nothing to copy changes nothing and is not logged.
RecurringRunResult RaiseRecurringCharges(Database& db, const QDate& runDate,
                                         const RunOptions& options = {});

// "No recurring charges were raised: ..." for a run date.
QString RecurringNothingText(const QDate& runDate);

// Moves the charged owners' balances for one horse's monthly history rows of
// [previous, first) as posting each row again would (whole-cent shares, VAT
// where due; a pro-rated row at its amount before the reduction), on current
// and closing. No rows: nothing. Returns the number of history rows found.
int PostRecurringToOwners(Database& db, qint64 horseId, const QString& previous,
                          const QString& first);

}  // namespace kelvo
