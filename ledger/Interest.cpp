#include "ledger/Interest.h"

#include <vector>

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
    const QString today = DateText(Today());

    struct Due {
        qint64 ownerId;
        double interest;
    };
    std::vector<Due> due;
    {
        Query owners(db,
                     QStringLiteral("SELECT OwnerIR, lngDaysCredit, dblThirty, dblSixty, dblNinety "
                                    "FROM tOwner WHERE bChargeInterest <> 0 ORDER BY OwnerIR"));
        owners.exec();
        while (owners.next()) {
            const double interest = OwnerInterest(
                rate, !owners.isNull(QStringLiteral("lngDaysCredit")), owners.lng("lngDaysCredit"),
                owners.dbl("dblThirty"), owners.dbl("dblSixty"), owners.dbl("dblNinety"));
            if (interest > 0) {
                due.push_back({owners.lng("OwnerIR"), interest});
            }
        }
    }

    for (const Due& d : due) {
        OwnerBalances balances;
        if (!ReadOwnerBalances(db, d.ownerId, &balances)) {
            continue;
        }
        balances.buckets.current += d.interest;
        balances.closing += d.interest;
        WriteOwnerBalances(db, d.ownerId, balances);
        insertRow(db, QStringLiteral("tGLOwnerCharge"),
                  {{QStringLiteral("refGLAccountNameID"), kInterestAccount},
                   {QStringLiteral("refOwnerID"), d.ownerId},
                   {QStringLiteral("strDescription"), InterestDescription()},
                   {QStringLiteral("dblAmount"), d.interest},
                   {QStringLiteral("dteDate"), today},
                   // No VAT is charged on interest, so the row bears none.
                   {QStringLiteral("bVATCharge"), 0},
                   {QStringLiteral("bDiscountable"), yesNo(discountable)},
                   {QStringLiteral("bMonthly"), 0},
                   {QStringLiteral("strBalance"), BucketCode(Bucket::Current)}});
        ++result.ownersCharged;
    }
    tx.commit();
    result.ran = true;
    return result;
}

}  // namespace kelvo
