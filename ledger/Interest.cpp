#include "ledger/Interest.h"

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Ledger.h"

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

InterestRunResult RaiseInterestCharges(Database& db) {
    InterestRunResult result;
    Transaction tx(db);

    Query item(db, QStringLiteral("SELECT bDiscountable FROM tGL ORDER BY GLIR LIMIT 1"));
    item.exec();
    if (!item.next()) {
        return result;
    }
    const bool discountable = item.bln("bDiscountable");
    const double rate = GetInterestRate(db);

    // OwnerInterest in SQL, term by term in the same order: thirty for a
    // credit term of 30 days or less, sixty for 60 or less, ninety for 90 or
    // less; no credit term counts nothing.
    const QString interest = QStringLiteral(
        "(CASE WHEN lngDaysCredit <= 30 THEN ? * COALESCE(dblThirty, 0) ELSE 0 END + "
        "CASE WHEN lngDaysCredit <= 60 THEN ? * COALESCE(dblSixty, 0) ELSE 0 END + "
        "CASE WHEN lngDaysCredit <= 90 THEN ? * COALESCE(dblNinety, 0) ELSE 0 END)");
    const qint64 lastBefore =
        scalar(db, QStringLiteral("SELECT COALESCE(MAX(GLOwnerChargeIR), 0) FROM tGLOwnerCharge"))
            .toLongLong();
    // One row per owner who owes interest, in owner key order, without the
    // VAT flag (no VAT is charged on interest)...
    result.ownersCharged =
        execSql(db,
                QStringLiteral("INSERT INTO tGLOwnerCharge (refGLAccountNameID, refOwnerID, "
                               "strDescription, dblAmount, dteDate, bVATCharge, bDiscountable, "
                               "bMonthly, strBalance) "
                               "SELECT ?, OwnerIR, ?, %1, ?, 0, ?, 0, ? FROM tOwner "
                               "WHERE bChargeInterest <> 0 AND %1 > 0 ORDER BY OwnerIR")
                    .arg(interest),
                {kInterestAccount, InterestDescription(), rate, rate, rate, DateText(Today()),
                 yesNo(discountable), BucketCode(Bucket::Current), rate, rate, rate});
    // ...and each such owner's current and closing balances up by the amount
    // his row holds.
    const QString charged = QStringLiteral(
        "(SELECT c.dblAmount FROM tGLOwnerCharge c WHERE c.refOwnerID = tOwner.OwnerIR "
        "AND c.GLOwnerChargeIR > ?)");
    execSql(db,
            QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + %1, "
                           "dblClosingBalance = COALESCE(dblClosingBalance, 0) + %1 "
                           "WHERE OwnerIR IN (SELECT refOwnerID FROM tGLOwnerCharge "
                           "WHERE GLOwnerChargeIR > ?)")
                .arg(charged),
            {lastBefore, lastBefore, lastBefore});
    tx.commit();
    result.ran = true;
    return result;
}

}  // namespace kelvo
