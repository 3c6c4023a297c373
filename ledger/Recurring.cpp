#include "ledger/Recurring.h"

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
    return QStringLiteral(
               "m.dteDate >= ? AND m.dteDate < ? AND m.bMonthly <> 0 AND m.refHorseID IN "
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
    const QString history = historyCondition(horseCondition);
    const QString total = QStringLiteral(
                              "(SELECT SUM(COALESCE(m.dblAmount, 0)) FROM tMonthHorseCharge m "
                              "WHERE m.refHorseID = ho.refHorseID AND %1)")
                              .arg(history);
    const QString taxable =
        QStringLiteral(
            "(SELECT COALESCE(SUM(COALESCE(m.dblAmount, 0)), 0) FROM tMonthHorseCharge m "
            "WHERE m.refHorseID = ho.refHorseID AND m.bVATCharge <> 0 AND %1)")
            .arg(history);
    const QString share = QStringLiteral(
                              "(SELECT COALESCE(SUM(COALESCE(ho.dblPercentage, 0) / 100.0 * "
                              "CASE WHEN tOwner.bChargeVAT <> 0 THEN %1 + %2 * ? ELSE %1 END), 0) "
                              "FROM tHorseOwner ho WHERE ho.refOwnerID = tOwner.OwnerIR AND "
                              "ho.bCharge <> 0 AND EXISTS (SELECT 1 FROM tMonthHorseCharge m "
                              "WHERE m.refHorseID = ho.refHorseID AND %3))")
                              .arg(total, taxable, history);
    Query update(db, QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + %1, "
                                    "dblClosingBalance = COALESCE(dblClosingBalance, 0) + %1 "
                                    "WHERE OwnerIR IN (SELECT ho.refOwnerID FROM tHorseOwner ho "
                                    "WHERE ho.bCharge <> 0 AND EXISTS (SELECT 1 FROM "
                                    "tMonthHorseCharge m WHERE m.refHorseID = ho.refHorseID "
                                    "AND %2))")
                         .arg(share, history));
    // The placeholders in the order they stand: per share term (twice) the
    // total's range, the taxable part's range, the rate and the horse test's
    // range; then the owner filter's range.
    const double rate = GetVatRate(db);
    auto bindRange = [&] { update.bind(previous).bind(first).bind(conditionValue); };
    for (int i = 0; i < 2; ++i) {
        bindRange();  // total, in CASE ... THEN
        bindRange();  // taxable
        update.bind(rate);
        bindRange();  // total, in ELSE
        bindRange();  // EXISTS
    }
    bindRange();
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

RecurringRunResult RaiseRecurringCharges(Database& db, const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    const QString date = DateText(runDate);
    RecurringRunResult result;
    Transaction tx(db);
    // Horses with a movement dated after P are left out; the rest get their
    // monthly rows of last month again, in horse order, dated D.
    const QString history = historyCondition(notMovedSince());
    Query horses(db,
                 QStringLiteral("SELECT count(DISTINCT m.refHorseID) FROM tMonthHorseCharge m "
                                "WHERE ") +
                     history,
                 {period.previous, period.first, period.previous});
    horses.exec();
    result.horsesCharged = horses.next() ? int(horses.lng(0)) : 0;
    if (result.horsesCharged > 0) {
        result.rowsCopied = execSql(
            db,
            QStringLiteral(
                "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                "SELECT m.refHorseID, m.refGLAccountNameID, m.strDescription, m.dblAmount, ?, "
                "m.bVATCharge, m.bDiscountable, m.bMonthly FROM tMonthHorseCharge m WHERE ") +
                history + QStringLiteral(" ORDER BY m.refHorseID, m.MonthHorseChargeIR"),
            {date, period.previous, period.first, period.previous});
        shareHistoryAmongOwners(db, notMovedSince(), period.previous, period.previous,
                                period.first);
    }
    tx.commit();
    return result;
}

}  // namespace kelvo
