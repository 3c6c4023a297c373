#include "ledger/Recurring.h"

#include <QSet>
#include <QVariant>

#include <cmath>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/YardLock.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

RecurringPeriod RecurringPeriodOf(const QDate& runDate) {
    const QDate first(runDate.year(), runDate.month(), 1);
    return {DateText(first), DateText(first.addMonths(-1))};
}

namespace {

// What a history row recurs at: a charge pro rata reduced keeps its amount
// before the reduction, which is what the next month is billed; older rows
// (Null or 0) recur at their amount.
const QString kRecurringAmount = QStringLiteral(
    "CASE WHEN COALESCE(m.dblOriginalAmt, 0) > 0 THEN m.dblOriginalAmt "
    "ELSE m.dblAmount END");

// The monthly history rows of [previous, first) of the horses a condition on
// tHorse selects; they are what a run copies and shares.
QString historyCondition(const QString& horseCondition) {
    // The monthly flag first: it is the cheap test and rules out most rows
    // before the dates are compared (case-blind text on the server).
    return QStringLiteral(
               "m.bMonthly <> 0 AND m.dteDate >= ? AND m.dteDate < ? AND m.refHorseID IN "
               "(SELECT HorseIR FROM tHorse WHERE %1)")
        .arg(horseCondition);
}

// Adds to each charged owner of the horses a condition on tHorse selects
// ShareFactor(percentage) x (the horse's monthly total of [previous, first),
// plus its VAT-bearing part x the VAT rate when the owner is charged VAT), on
// current and closing, in one statement. The condition has one '?', bound to
// conditionValue. Horses without such rows move nothing.
void shareHistoryAmongOwners(Database& db, const QString& horseCondition,
                             const QVariant& conditionValue, const QString& previous,
                             const QString& first) {
    // Each horse's monthly total (and its VAT-bearing part) is summed once,
    // then each owner's share of all his horses; the owners are joined to
    // their sums once (a look-up per owner into the sums would read them all
    // again for every owner on the server).
    const QString history = historyCondition(horseCondition);
    Query update(
        db,
        QStringLiteral(
            "WITH horseTotals AS (SELECT m.refHorseID AS horse, "
            "SUM(COALESCE(%2, 0)) AS total, "
            "SUM(CASE WHEN m.bVATCharge <> 0 THEN COALESCE(%2, 0) ELSE 0 END) AS taxable "
            "FROM tMonthHorseCharge m WHERE %1 GROUP BY m.refHorseID), "
            "ownerShares AS (SELECT ho.refOwnerID AS owner, "
            "SUM(COALESCE(ho.dblPercentage, 0) / 100.0 * CASE WHEN o.bChargeVAT <> 0 "
            "THEN t.total + t.taxable * ? ELSE t.total END) AS amount "
            "FROM tHorseOwner ho JOIN horseTotals t ON t.horse = ho.refHorseID "
            "JOIN tOwner o ON o.OwnerIR = ho.refOwnerID WHERE ho.bCharge <> 0 "
            "GROUP BY ho.refOwnerID) "
            "UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + s.amount, "
            "dblClosingBalance = COALESCE(dblClosingBalance, 0) + s.amount "
            "FROM ownerShares s WHERE s.owner = tOwner.OwnerIR")
            .arg(history, kRecurringAmount));
    update.bind(previous).bind(first).bind(conditionValue).bind(GetVatRate(db));
    update.exec();
}

QString notMovedSince() {
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM tHorseArrival a WHERE a.refHorseID = tHorse.HorseIR "
        "AND a.dteDate > ?)");
}

}  // namespace

int PostRecurringToOwners(Database& db, qint64 horseId, const QString& previous,
                          const QString& first) {
    Transaction tx(db);
    const int count = int(scalar(db,
                                 QStringLiteral("SELECT count(*) FROM tMonthHorseCharge "
                                                "WHERE refHorseID = ? AND dteDate >= ? AND "
                                                "dteDate < ? AND bMonthly <> 0"),
                                 {horseId, previous, first})
                              .toLongLong());
    if (count > 0) {
        shareHistoryAmongOwners(db, QStringLiteral("HorseIR = ?"), horseId, previous, first);
    }
    tx.commit();
    return count;
}

QString RecurringNothingText(const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    return QStringLiteral(
               "No recurring charges were raised: no horse that has stayed in the yard since %1 "
               "had monthly charges in %2.")
        .arg(period.previous, MonthName(period.previous));
}

RecurringRunResult RaiseRecurringCharges(Database& db, const QDate& runDate,
                                         const RunOptions& options) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    const QString date = DateText(runDate);
    RecurringRunResult result;
    // Computers sharing a server: one yard-wide run at a time.
    const YardActionLock lock(db, QStringLiteral("recurring run"));
    if (!lock.acquired()) {
        result.outcome = RunOutcome::Busy;
        result.message = lock.refusal();
        return result;
    }
    result.record = NewRunRecord(RunKind::Recurring, OpenMonth(db).key(), runDate);
    Transaction tx(db);
    if (std::optional<RunRecord> earlier =
            RunBlocking(db, RunKind::Recurring, result.record.month, options)) {
        result.outcome = RunOutcome::AlreadyRan;
        result.record = *earlier;
        result.message = AlreadyRanText(*earlier);
        return result;
    }
    const double before = OwnersClosingTotal(db);
    // Horses with a movement dated after P are left out; the rest get their
    // monthly rows of last month again, in horse order, dated D. The copied
    // rows' horses come back with them, so the history is read twice only:
    // for the copy and for the owners' shares.
    const QString history = historyCondition(notMovedSince());
    {
        Query copy(db,
                   QStringLiteral(
                       "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, "
                       "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                       "SELECT m.refHorseID, m.refGLAccountNameID, m.strDescription, "
                       "%1, ?, m.bVATCharge, m.bDiscountable, m.bMonthly "
                       "FROM tMonthHorseCharge m WHERE ")
                           .arg(kRecurringAmount) +
                       history +
                       QStringLiteral(" ORDER BY m.refHorseID, m.MonthHorseChargeIR "
                                      "RETURNING refHorseID"),
                   {date, period.previous, period.first, period.previous});
        copy.exec();
        QSet<qint64> horses;
        while (copy.next()) {
            horses.insert(copy.lng(0));
            ++result.rowsCopied;
        }
        result.horsesCharged = int(horses.size());
    }
    if (result.rowsCopied == 0) {
        result.outcome = RunOutcome::NothingToDo;
        result.message = RecurringNothingText(runDate);
        return result;
    }
    shareHistoryAmongOwners(db, notMovedSince(), period.previous, period.previous, period.first);
    result.record.rows = result.rowsCopied;
    result.record.horses = result.horsesCharged;
    result.record.owners = int(
        scalar(db,
               QStringLiteral("SELECT COUNT(DISTINCT ho.refOwnerID) FROM tHorseOwner ho "
                              "JOIN tOwner o ON o.OwnerIR = ho.refOwnerID WHERE ho.bCharge <> 0 "
                              "AND ho.refHorseID IN (SELECT m.refHorseID FROM tMonthHorseCharge m "
                              "WHERE ") +
                   history + QStringLiteral(")"),
               {period.previous, period.first, period.previous})
            .toLongLong());
    result.record.total = std::round((OwnersClosingTotal(db) - before) * 100.0) / 100.0;
    WriteRunLog(db, result.record);
    CommitRun(tx, db, result);
    if (!result.stored()) {
        result.rowsCopied = 0;
        result.horsesCharged = 0;
    }
    return result;
}

}  // namespace kelvo
