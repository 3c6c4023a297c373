#include "ledger/Interest.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include <cmath>

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/YardLock.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

double OwnerInterest(double rate, bool hasDaysCredit, qint64 daysCredit, double thirty,
                     double sixty, double ninety) {
    double interest = 0.0;
    if (!hasDaysCredit) {
        return interest;
    }
    if (daysCredit <= 30) {
        interest += rate * thirty;
    }
    if (daysCredit <= 60) {
        interest += rate * sixty;
    }
    if (daysCredit <= 90) {
        interest += rate * ninety;
    }
    return interest;
}

InterestRunResult RaiseInterestCharges(Database& db, const QDate& date, const RunOptions& options) {
    InterestRunResult result;
    // Computers sharing a server: one yard-wide run at a time.
    const YardActionLock lock(db, QStringLiteral("interest run"));
    if (!lock.acquired()) {
        result.outcome = RunOutcome::Busy;
        result.message = lock.refusal();
        return result;
    }
    result.record = NewRunRecord(RunKind::Interest, OpenMonth(db).key(), date);
    Transaction tx(db);

    bool discountable = false;
    {
        Query item(db, QStringLiteral("SELECT bDiscountable FROM tGL ORDER BY GLIR LIMIT 1"));
        item.exec();
        if (!item.next()) {
            result.message = InterestEmptyPriceListMessage();
            return result;
        }
        discountable = item.lng(0) != 0;
    }
    if (std::optional<RunRecord> earlier =
            RunBlocking(db, RunKind::Interest, result.record.month, options)) {
        result.ran = true;
        result.outcome = RunOutcome::AlreadyRan;
        result.record = *earlier;
        result.message = AlreadyRanText(*earlier);
        return result;
    }
    const double before = OwnersClosingTotal(db);
    const double rate = GetInterestRate(db);

    // OwnerInterest in SQL on whole cents: thirty for a credit term of 30
    // days or less, sixty for 60 or less, ninety for 90 or less, added, times
    // the rate, rounded half away from zero to cents; no credit term counts
    // nothing.
    const QString owed = QStringLiteral(
                             "(CASE WHEN lngDaysCredit <= 30 THEN %1 ELSE 0 END + "
                             "CASE WHEN lngDaysCredit <= 60 THEN %2 ELSE 0 END + "
                             "CASE WHEN lngDaysCredit <= 90 THEN %3 ELSE 0 END)")
                             .arg(CentsSql(QStringLiteral("dblThirty")),
                                  CentsSql(QStringLiteral("dblSixty")),
                                  CentsSql(QStringLiteral("dblNinety")));
    const QString cents = QStringLiteral("CAST(? AS BIGINT)");
    const QString interestCents = RateOfCentsSql(owed, cents);
    const QString interest = FromCentsSql(interestCents);
    const qint64 rateMillionths = RateMillionths(rate);
    // Each owner who owes interest has his current and closing balances
    // raised by it. The owners raised come back; their rows stay locked on a
    // server until the run ends, so the aged balances the interest comes
    // from cannot change before their charge rows are written from them.
    std::vector<qint64> owners;
    {
        Query raise(db,
                    QStringLiteral("UPDATE tOwner SET dblCurrent = %1, dblClosingBalance = %2 "
                                   "WHERE bChargeInterest <> 0 AND %3 > 0 RETURNING OwnerIR")
                        .arg(FromCentsSql(CentsSql(QStringLiteral("dblCurrent")) +
                                          QStringLiteral(" + ") + interestCents),
                             FromCentsSql(CentsSql(QStringLiteral("dblClosingBalance")) +
                                          QStringLiteral(" + ") + interestCents),
                             interestCents));
        for (int i = 0; i < 6; ++i) {
            raise.bind(rateMillionths);
        }
        raise.exec();
        while (raise.next()) {
            owners.push_back(raise.lng(0));
        }
    }
    if (!owners.empty()) {
        std::sort(owners.begin(), owners.end());
        QStringList keys;
        keys.reserve(qsizetype(owners.size()));
        for (qint64 owner : owners) {
            keys.append(QString::number(owner));
        }
        // ...and gets one row of the same amount, in owner key order, without
        // the VAT flag (no VAT is charged on interest).
        result.ownersCharged =
            execSql(db,
                    QStringLiteral("INSERT INTO tGLOwnerCharge (refGLAccountNameID, refOwnerID, "
                                   "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, "
                                   "bMonthly, strBalance) "
                                   "SELECT ?, OwnerIR, ?, %1, ?, 0, ?, 0, ? FROM tOwner "
                                   "WHERE OwnerIR IN (%2) ORDER BY OwnerIR")
                        .arg(interest, keys.join(QLatin1Char(','))),
                    {kInterestAccount, InterestDescription(), rateMillionths, rateMillionths,
                     result.record.date,
                     yesNo(discountable), BucketCode(Bucket::Current)});
    }
    result.ran = true;
    if (result.ownersCharged == 0) {
        result.message = InterestNothingText();
        return result;
    }
    result.record.rows = result.ownersCharged;
    result.record.owners = result.ownersCharged;
    result.record.total = std::round((OwnersClosingTotal(db) - before) * 100.0) / 100.0;
    WriteRunLog(db, result.record);
    CommitRun(tx, db, result);
    if (!result.stored()) {
        result.ownersCharged = 0;
    }
    return result;
}

}  // namespace kelvo
