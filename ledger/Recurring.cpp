#include "ledger/Recurring.h"

#include <vector>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Ledger.h"

namespace kelvo {

RecurringPeriod RecurringPeriodOf(const QDate& runDate) {
    const QDate first(runDate.year(), runDate.month(), 1);
    return {DateText(first), DateText(first.addMonths(-1))};
}

int PostRecurringToOwners(Database& db, qint64 horseId, const QString& previous,
                          const QString& first) {
    Query rows(db,
               QStringLiteral("SELECT dblAmount, bVATCharge FROM tMonthHorseCharge "
                              "WHERE refHorseID = ? AND dteDate >= ? AND dteDate < ? "
                              "AND bMonthly <> 0"),
               {horseId, previous, first});
    rows.exec();
    int count = 0;
    double total = 0.0;
    double taxable = 0.0;
    while (rows.next()) {
        ++count;
        const double amount = rows.dbl(0);
        total += amount;
        if (rows.bln("bVATCharge")) {
            taxable += amount;
        }
    }
    if (count == 0) {
        return 0;
    }
    const double rate = GetVatRate(db);

    struct Line {
        qint64 ownerId;
        double percentage;
    };
    std::vector<Line> lines;
    {
        Query owners(db,
                     QStringLiteral("SELECT tOwner.OwnerIR, tHorseOwner.dblPercentage "
                                    "FROM tOwner INNER JOIN tHorseOwner "
                                    "ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                                    "WHERE tHorseOwner.bCharge <> 0 AND tHorseOwner.refHorseID = ? "
                                    "ORDER BY tHorseOwner.HorseOwnerIR"),
                     {horseId});
        owners.exec();
        while (owners.next()) {
            lines.push_back({owners.lng(0), owners.dbl(1)});
        }
    }
    for (const Line& line : lines) {
        OwnerBalances balances;
        if (!ReadOwnerBalances(db, line.ownerId, &balances)) {
            continue;
        }
        const double base = balances.chargeVat ? total + taxable * rate : total;
        const double share = ShareFactor(line.percentage) * base;
        balances.buckets.current += share;
        balances.closing += share;
        WriteOwnerBalances(db, line.ownerId, balances);
    }
    return count;
}

RecurringRunResult RaiseRecurringCharges(Database& db, const QDate& runDate) {
    const RecurringPeriod period = RecurringPeriodOf(runDate);
    const QString date = DateText(runDate);
    RecurringRunResult result;
    Transaction tx(db);

    std::vector<qint64> horses;
    {
        Query q(db, QStringLiteral("SELECT HorseIR FROM tHorse ORDER BY HorseIR"));
        q.exec();
        while (q.next()) {
            horses.push_back(q.lng(0));
        }
    }
    for (qint64 horse : horses) {
        const bool moved =
            scalar(db,
                   QStringLiteral(
                       "SELECT count(*) FROM tHorseArrival WHERE refHorseID = ? AND dteDate > ?"),
                   {horse, period.previous})
                .toInt() > 0;
        if (moved) {
            continue;
        }
        const int copied = execSql(
            db,
            QStringLiteral(
                "INSERT INTO tGLHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate, bVATCharge, bDiscountable, bMonthly) "
                "SELECT refHorseID, refGLAccountNameID, strDescription, dblAmount, ?, "
                "bVATCharge, bDiscountable, bMonthly FROM tMonthHorseCharge "
                "WHERE refHorseID = ? AND dteDate >= ? AND dteDate < ? AND bMonthly <> 0 "
                "ORDER BY MonthHorseChargeIR"),
            {date, horse, period.previous, period.first});
        if (PostRecurringToOwners(db, horse, period.previous, period.first) > 0) {
            ++result.horsesCharged;
        }
        result.rowsCopied += copied;
    }
    tx.commit();
    return result;
}

}  // namespace kelvo
