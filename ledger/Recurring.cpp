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

QString notMovedSince() {
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM tHorseArrival a WHERE a.refHorseID = tHorse.HorseIR "
        "AND a.dteDate > ?)");
}

}  // namespace

int PostRecurringToOwners(Database& db, qint64 horseId, const QString& previous,
                          const QString& first) {
    Transaction tx(db);
    std::vector<qint64> rows;
    Query q(db,
            QStringLiteral("SELECT MonthHorseChargeIR FROM tMonthHorseCharge "
                           "WHERE refHorseID = ? AND dteDate >= ? AND dteDate < ? AND "
                           "bMonthly <> 0 ORDER BY MonthHorseChargeIR"),
            {horseId, previous, first});
    q.exec();
    while (q.next()) {
        rows.push_back(q.lng(0));
    }
    MoveOwnersForHorseRows(db, HorseRows::HistoryCharges, rows);
    tx.commit();
    return int(rows.size());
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
    std::vector<qint64> copied;
    {
        Query copy(db,
                   QStringLiteral(
                       "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, "
                       "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                       "SELECT m.refHorseID, m.refGLAccountNameID, m.strDescription, ") +
                       RecurringAmountSql(QStringLiteral("m")) +
                       QStringLiteral(", ?, m.bVATCharge, m.bDiscountable, m.bMonthly "
                                      "FROM tMonthHorseCharge m WHERE ") +
                       history +
                       QStringLiteral(" ORDER BY m.refHorseID, m.MonthHorseChargeIR "
                                      "RETURNING refHorseID, GLHorseChargeIR"),
                   {date, period.previous, period.first, period.previous});
        copy.exec();
        QSet<qint64> horses;
        while (copy.next()) {
            horses.insert(copy.lng(0));
            copied.push_back(copy.lng(1));
            ++result.rowsCopied;
        }
        result.horsesCharged = int(horses.size());
    }
    if (result.rowsCopied == 0) {
        result.outcome = RunOutcome::NothingToDo;
        result.message = RecurringNothingText(runDate);
        return result;
    }
    // Each copied row moves its owners as its posting would.
    MoveOwnersForHorseRows(db, HorseRows::CurrentCharges, copied);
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
