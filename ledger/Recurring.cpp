#include "ledger/Recurring.h"

#include <QSet>
#include <QVariant>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Ledger.h"

namespace kelvo {

RecurringPeriod RecurringPeriodOf(const QDate& runDate) {
    const QDate first(runDate.year(), runDate.month(), 1);
    return {DateText(first), DateText(first.addMonths(-1))};
}

namespace {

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

RecurringRunResult RaiseRecurringCharges(Database& db, const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    const QString date = DateText(runDate);
    RecurringRunResult result;
    Transaction tx(db);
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
    // Each copied row moves its owners as its posting would.
    MoveOwnersForHorseRows(db, HorseRows::CurrentCharges, copied);
    tx.commit();
    return result;
}

}  // namespace kelvo
