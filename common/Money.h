#pragma once
// Money in whole cents. Every amount that moves a balance is whole cents:
// typed and stored amounts are taken to cents, shares of a horse amount are
// cut by one rule (HorseSharesSql), VAT and interest are worked out on cents
// and rounded half away from zero. Balances are stored as cents / 100.
//
// The rule for a horse amount shared among its charged owners:
// - an owner with several charged partnership lines in the horse is one
//   owner with the percentages added;
// - the charged total is amount x (the charged percentages added) / 100,
//   rounded half away from zero to cents;
// - each owner's exact share (amount x percentage / 100) is cut down to whole
//   cents, and the cents still missing from the charged total go one each to
//   the owners with the largest cut-off remainders (ties: the larger
//   percentage, then the lower owner key).
// The shares add up exactly to the charged total, each within a cent of its
// exact value. Percentages count to four decimals, in integer arithmetic.

#include <QString>
#include <QtGlobal>
#include <vector>

#include "common/MoneyText.h"

namespace kelvo {

// Whole cents of an amount, halves away from zero (an amount typed or stored
// with at most two decimals comes out exact).
qint64 ToCents(double amount);
// cents / 100, the double a balance column stores.
double FromCents(qint64 cents);
// A value taken to whole cents: FromCents(ToCents(value)).
double RoundCents(double value);

// Why an amount cannot be posted as a charge, credit or receipt: empty when
// it can (a number above 0.00 with at most two decimals), else the message,
// "Amount must be more than 0.00." or "Amount must have at most two decimals.".
QString PostedAmountProblem(double amount);

// A rate as a fraction of one (0.15), in millionths (150000).
qint64 RateMillionths(double rateFraction);
// cents x rate, rounded half away from zero to whole cents.
qint64 RateOfCents(qint64 cents, qint64 rateMillionths);

// A partnership percentage in ten-thousandths of a percent (33.333 -> 333330);
// negative or not a number counts as 0.
qint64 PercentUnits(double percentage);

struct ShareLine {
    qint64 owner = 0;
    double percentage = 0;
};
struct OwnerShare {
    qint64 owner = 0;
    qint64 cents = 0;
};
// The rule above, for one amount (cents >= 0) and a horse's charged lines
// (several lines of one owner are added). Owners come back in key order.
std::vector<OwnerShare> SplitCents(qint64 cents, const std::vector<ShareLine>& lines);

// The rule above in SQL, for both databases: common table expressions (to
// follow WITH, comma-joined with others) ending in
//   shares(kind, k, horse, owner, cents, sg, vat)
// one row per horse row and charged owner: cents >= 0 his share of the row,
// sg its sign (+1 a charge, -1 a credit), vat the row's VAT flag. rowsSql is a
// SELECT of the horse rows to share, with the columns
//   kind, k, horse, amount, sg, vat
// (kind and k tell rows apart; amount as stored, in currency units). horses
// is an SQL condition on a horse key column written "{horse}" that limits the
// partnership lines read (e.g. "1 = 1"); it must keep every horse of rowsSql.
QString HorseSharesSql(const QString& rowsSql, const QString& horses);

// SQL for whole cents of a stored amount expression, and back to currency.
QString CentsSql(const QString& amountExpression);
QString FromCentsSql(const QString& centsExpression);
// SQL for cents x rate (a bound value or expression in millionths), rounded
// half away from zero, for a cents expression of either sign.
QString RateOfCentsSql(const QString& centsExpression, const QString& rateMillionths);

}  // namespace kelvo
