/*
 * Keeps money as whole cents in 64-bit integers. Amounts are rounded to cents once, rates are held
 * in millionths and percentages in units of 1/10000, and the rounded divisions go half away from
 * zero. SplitCents divides an amount among owners by percentage so the shares add up to the
 * rounded total. HorseSharesSql builds the same split as SQL, and the other Sql helpers mirror the
 * C++ conversions so the database and the program round alike.
 */
#include "common/Money.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvo {

namespace {

// 12.5% is 125000 units. With cents, cents × units / 1000000 gives cents × percentage / 100, so
// 1000 cents at 50% gives 1000 × 500000 / 1000000 = 500.
constexpr qint64 kPercentScale = 10000;             // a percentage's units
constexpr qint64 kShareDivisor = 100 * kPercentScale;  // cents x units / this = cents
constexpr qint64 kMillion = 1000000;

// a / b rounded half away from zero, b > 0.
qint64 divideRounded(qint64 a, qint64 b) {
    // Both signs are rounded on the magnitude: 7/2 gives 4 and -7/2 gives -4.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

qint64 ToCents(double amount) {
    if (!std::isfinite(amount)) {
        return 0;
    }
    // An amount with two decimals is near a whole number of cents; the
    // rounding of amount x 100 is decided far from the half.
    return qint64(std::llround(amount * 100.0));
}

double FromCents(qint64 cents) {
    return double(cents) / 100.0;
}

double RoundCents(double value) {
    return FromCents(ToCents(value));
}

// An amount that rounds to 0 cents, such as 0.004, is refused as not more than 0.00.
QString PostedAmountProblem(double amount) {
    if (!std::isfinite(amount) || ToCents(amount) <= 0) {
        return QStringLiteral("Amount must be more than 0.00.");
    }
    // The check allows for binary error, scaled by the amount. 12.34 × 100 is within the tolerance
    // of 1234 and passes, while 12.345 × 100 is 0.5 from its rounded cents and is refused.
    if (std::fabs(amount * 100.0 - double(ToCents(amount))) > 1e-6 * std::max(1.0, std::fabs(amount))) {
        return QStringLiteral("Amount must have at most two decimals.");
    }
    return {};
}

qint64 RateMillionths(double rateFraction) {
    if (!std::isfinite(rateFraction)) {
        return 0;
    }
    return qint64(std::llround(rateFraction * double(kMillion)));
}

// 10000 cents at 1.5% (15000 millionths) gives (150000000 + 500000) / 1000000 = 150 cents.
qint64 RateOfCents(qint64 cents, qint64 rateMillionths) {
    return divideRounded(cents * rateMillionths, kMillion);
}

qint64 PercentUnits(double percentage) {
    if (!std::isfinite(percentage) || percentage <= 0) {
        return 0;
    }
    return qint64(std::llround(percentage * double(kPercentScale)));
}

// Lines for the same owner are summed, and a percentage of 0 or less adds nothing. The total is
// the rounded share of all units together, each owner first gets the floor of their exact share,
// and the cents left over go one each by largest remainder, then most units, then lowest owner
// key. For 100 cents at 33.33/33.33/33.34%, the floors are 33 each and the last cent goes to the
// 33.34% owner.
std::vector<OwnerShare> SplitCents(qint64 cents, const std::vector<ShareLine>& lines) {
    std::map<qint64, qint64> units;  // owner -> percentage units, owners in key order
    for (const ShareLine& l : lines) {
        units[l.owner] += PercentUnits(l.percentage);
    }
    std::vector<OwnerShare> shares;
    if (units.empty()) {
        return shares;
    }
    const qint64 magnitude = cents < 0 ? -cents : cents;
    qint64 allUnits = 0;
    for (const auto& [owner, u] : units) {
        allUnits += u;
    }
    // This need not equal the amount. Percentages summing to 50% give half of it.
    const qint64 total = divideRounded(magnitude * allUnits, kShareDivisor);
    struct Cut {
        size_t index;
        qint64 remainder;
        qint64 units;
        qint64 owner;
    };
    std::vector<Cut> cuts;
    qint64 given = 0;
    for (const auto& [owner, u] : units) {
        const qint64 exact = magnitude * u;
        shares.push_back({owner, exact / kShareDivisor});
        given += exact / kShareDivisor;
        cuts.push_back({shares.size() - 1, exact % kShareDivisor, u, owner});
    }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        if (a.remainder != b.remainder) {
            return a.remainder > b.remainder;
        }
        if (a.units != b.units) {
            return a.units > b.units;
        }
        return a.owner < b.owner;
    });
    // The loop is capped by the number of owners, so at most one extra cent goes to each.
    for (qint64 i = 0; i < total - given && size_t(i) < cuts.size(); ++i) {
        shares[cuts[size_t(i)].index].cents += 1;
    }
    // A negative amount is split on its magnitude and then negated, so a credit rounds the same
    // way as the charge it mirrors.
    if (cents < 0) {
        for (OwnerShare& s : shares) {
            s.cents = -s.cents;
        }
    }
    return shares;
}

// NULL counts as 0 cents.
QString CentsSql(const QString& amountExpression) {
    return QStringLiteral("CAST(ROUND(COALESCE(%1, 0) * 100) AS BIGINT)").arg(amountExpression);
}

QString FromCentsSql(const QString& centsExpression) {
    return QStringLiteral("(CAST(%1 AS DOUBLE PRECISION) / 100)").arg(centsExpression);
}

// The CASE mirrors divideRounded on the magnitude with the 500000 half-step, so SQL gives the same
// cents as RateOfCents.
QString RateOfCentsSql(const QString& centsExpression, const QString& rateMillionths) {
    return QStringLiteral(
               "(CASE WHEN (%1) >= 0 THEN (CAST(%1 AS BIGINT) * CAST(%2 AS BIGINT) + 500000) / "
               "1000000 ELSE -((-CAST(%1 AS BIGINT) * CAST(%2 AS BIGINT) + 500000) / 1000000) END)")
        .arg(centsExpression, rateMillionths);
}

// The rows query must yield kind, k, horse, amount, sg and vat. {horse} in the horses filter
// stands for the owner line's horse column. Only owner lines with bCharge set take a share. Each
// row's cents are split as SplitCents splits them: floors, a rounded total, and the remaining
// cents ranked by remainder, then units, then owner. The amount's sign moves onto sg and the split
// is done on its absolute cents.
QString HorseSharesSql(const QString& rowsSql, const QString& horses) {
    QString lineFilter = horses;
    lineFilter.replace(QLatin1String("{horse}"), QLatin1String("ho.refHorseID"));
    return QStringLiteral(
               "shLines AS (SELECT ho.refHorseID AS horse, ho.refOwnerID AS owner, "
               "CAST(SUM(CASE WHEN ho.dblPercentage > 0 THEN CAST(ROUND(ho.dblPercentage * "
               "10000) AS BIGINT) ELSE 0 END) AS BIGINT) AS p FROM tHorseOwner ho "
               "WHERE ho.bCharge <> 0 AND (%2) GROUP BY ho.refHorseID, ho.refOwnerID), "
               "shTotals AS (SELECT horse, CAST(SUM(p) AS BIGINT) AS pp FROM shLines "
               "GROUP BY horse), "
               "shRows AS (SELECT kind, k, horse, ABS(%3) AS c, CASE WHEN amount < 0 THEN -sg ELSE sg END "
               "AS sg, vat FROM (%1) AS given), "
               "shCut AS (SELECT r.kind, r.k, r.horse, l.owner, l.p, r.sg, r.vat, "
               "r.c * l.p / 1000000 AS fl, r.c * l.p % 1000000 AS rem, "
               "(r.c * t.pp + 500000) / 1000000 AS total "
               "FROM shRows r JOIN shLines l ON l.horse = r.horse "
               "JOIN shTotals t ON t.horse = r.horse), "
               "shares AS (SELECT kind, k, horse, owner, sg, vat, fl + CASE WHEN "
               "ROW_NUMBER() OVER (PARTITION BY kind, k ORDER BY rem DESC, p DESC, owner) <= "
               "total - CAST(SUM(fl) OVER (PARTITION BY kind, k) AS BIGINT) THEN 1 ELSE 0 END "
               "AS cents "
               "FROM shCut)")
        .arg(rowsSql, lineFilter, CentsSql(QStringLiteral("amount")));
}

}  // namespace kelvo
