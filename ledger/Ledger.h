#pragma once
// The debtors ledger engine: every operation that raises, reverses or
// recalculates money, the VAT and interest rates, the partnership share rule,
// invoice numbers and the invoice message. GUI-free; windows call these and
// show the messages.
//
// Rules that hold for every operation here:
// - Every amount that moves a balance is whole cents (common/Money.h): a
//   horse amount is shared among its charged owners by HorseSharesSql's rule,
//   VAT is worked out on each whole-cent share or owner amount and rounded
//   half away from zero, and every balance written is whole cents.
// - Each posting and each reversal is one transaction: the ledger row and
//   every owner balance it moves are written together or not at all. Called
//   inside a caller's Transaction they nest (savepoints). A database failure
//   throws DbError and leaves nothing of the operation behind.
// - An owner's closing balance is kept equal to the sum of the four buckets by
//   every operation that changes a bucket.
// - A horse row is shared among the horse's charged owners: the partnerships
//   of tHorseOwner whose bCharge is set, an owner holding two lines in one
//   horse counted once with the percentages added.
// - VAT is added to an owner's share or amount only when the row bears VAT
//   (bVATCharge) and the owner is charged VAT (tOwner.bChargeVAT): the share
//   or amount in cents x GetVatRate(), rounded half away from zero.
//
// One rule for money, kept by postings, reversals, runs and the
// recalculation alike: after any of them every owner's closing balance equals
// what RecalcOwnerBalance computes from the rows.
// - A partnership percentage is always a percentage: a share is
//   percentage / 100 of the horse's amount (0.5 means half a percent).
// - A horse credit that bears VAT takes VAT off a VAT-charged owner's share,
//   as a horse charge adds it.
// - An owner charge of zero or less (only in rows of older files) counts as
//   nothing; a posting of one is refused.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "ledger/Aging.h"

namespace kelvo {

class Database;

// ---- Rates and shares ----

// The VAT rate of the first tSystem row as a fraction of one (15 and 0.15 both
// give 0.15, see RateAsFraction). No tSystem row gives 0. Read anew each call.
double GetVatRate(Database& db);
// The interest rate per interest run of the first tSystem row, by the same
// rule. No tSystem row gives 0.
double GetInterestRate(Database& db);

// A partnership percentage as the fraction of a horse amount its owner pays:
// always percentage / 100 (50 -> 0.5, 0.5 -> 0.005, 100 -> 1).
double ShareFactor(double percentage);

// ---- Postings ----

// A horse charge or credit as entered: the whole horse's amount excluding VAT.
struct HorseEntry {
    qint64 horseId = 0;
    qint64 accountNameId = 0;  // refGLAccountNameID of the charge item
    QString description;
    double amount = 0.0;  // positive for charges and credits alike
    QString date;         // "yyyy/mm/dd"
    bool vat = false;     // the item bears VAT
    bool discountable = false;
    bool monthly = false;  // charges only; credits are stored with No
};

// An owner charge or credit as entered, booked against one aged bucket.
struct OwnerEntry {
    qint64 ownerId = 0;
    qint64 accountNameId = 0;
    QString description;
    double amount = 0.0;        // excluding VAT; positive for charges and credits alike
    QString date;               // "yyyy/mm/dd"
    bool vat = false;           // the item bears VAT
    bool discountable = false;  // charges only; credits are stored with No
    Bucket bucket = Bucket::Current;
};

// Stores a tGLHorseCharge row and adds each charged owner's share (with VAT
// where due) to his current and closing balances. A horse without charged
// partnerships takes the row and moves no balance. Returns GLHorseChargeIR.
qint64 PostHorseCharge(Database& db, const HorseEntry& entry);

// Stores a tGLHorseCredit row (bMonthly No, bVATCharge as given) and takes
// each charged owner's share (with VAT where due) off his current and closing
// balances. Returns GLHorseCreditIR.
qint64 PostHorseCredit(Database& db, const HorseEntry& entry);

// Stores a tGLOwnerCharge row (bMonthly No, strBalance = the entry's bucket)
// and adds the amount, with VAT where due, to that bucket and to the closing
// balance. An owner key that finds no owner stores the row and moves nothing.
// Every posting refuses (DbError, nothing stored) an amount of 0.00 or less
// or with more than two decimals (PostedAmountProblem).
// Returns GLOwnerChargeIR.
qint64 PostOwnerCharge(Database& db, const OwnerEntry& entry);

struct OwnerCreditResult {
    qint64 rowId = 0;                    // GLOwnerCreditIR of the stored row
    Bucket stoppedAt = Bucket::Current;  // where ApplyCreditToBuckets stopped
};
// Takes the amount, with VAT where due, off the owner's buckets with
// ApplyCreditToBuckets starting at the entry's bucket, and off the closing
// balance; stores a tGLOwnerCredit row with the amount as entered (without
// VAT), bDiscountable No and strBalance = the bucket chosen (not the one where
// the credit stopped). The result tells where the credit stopped; the windows
// move their bucket choice to it. An owner key that finds no owner stores the
// row, moves nothing and reports the chosen bucket.
OwnerCreditResult PostOwnerCredit(Database& db, const OwnerEntry& entry);

// The stored current horse charge of that key as an entry (amount as
// stored); no value when there is no such row.
std::optional<HorseEntry> ReadHorseChargeRow(Database& db, qint64 glHorseChargeIR);

// Stored horse rows a run moves owners for.
enum class HorseRows { CurrentCharges, CurrentCredits, HistoryCharges };
// Moves every charged owner of the stored horse rows with these keys by what
// posting each row moves: his whole-cent share, VAT where due (credits
// taken off). A history row counts at the amount a recurring run raises
// (RecurringAmountSql). One transaction; for runs that touch many rows.
void MoveOwnersForHorseRows(Database& db, HorseRows table, const std::vector<qint64>& rowKeys);
// The amount a recurring run raises again for a horse charge row (alias its
// table's alias in SQL): the amount before a pro-rata reduction where the row
// keeps one, else the amount.
QString RecurringAmountSql(const QString& alias);

// ---- Reversals (before a current row is deleted) ----
//
// These take the amounts as the invoice windows list them: charges positive,
// credits negated (negative). They only move balances; the Delete...Row
// operations below reverse and delete a stored row in one go and are what the
// windows should use.

// Takes the charge (with VAT where due) off the row's bucket first and what
// that bucket cannot take off the younger ones (ApplyCreditToBuckets), and off
// the closing balance.
void ReverseOwnerCharge(Database& db, qint64 ownerId, double amount, bool vat, Bucket rowBucket);
// Puts the credit (listedAmount is negative; VAT added where due) back into
// the row's own bucket, whichever buckets the credit emptied when it was
// posted, and back onto the closing balance.
void ReverseOwnerCredit(Database& db, qint64 ownerId, double listedAmount, bool vat,
                        Bucket rowBucket);
// Takes each charged owner's share (ShareFactor, VAT where due) off his
// current and closing balances.
void ReverseHorseCharge(Database& db, qint64 horseId, double amount, bool vat);
// Gives each charged owner his share of the credit back (listedAmount is
// negative; VAT where due), mirroring PostHorseCredit.
void ReverseHorseCredit(Database& db, qint64 horseId, double listedAmount, bool vat);

// Reverse a stored current-ledger row by its stored values and delete it, in
// one transaction. The stored amount is used (not the two-decimal text of a
// list), so nothing of the row is left on the balances. Returns false, having
// changed nothing, when no row has that key.
bool DeleteOwnerChargeRow(Database& db, qint64 glOwnerChargeIR);
bool DeleteOwnerCreditRow(Database& db, qint64 glOwnerCreditIR);
bool DeleteHorseChargeRow(Database& db, qint64 glHorseChargeIR);
bool DeleteHorseCreditRow(Database& db, qint64 glHorseCreditIR);

// ---- Recalculation ----

// Rebuilds one owner's four buckets and closing balance from last month's
// buckets (dblPrevCurrent...dblPrevNinety) and the current ledger rows:
// owner rows into their own bucket (a charge of zero or less counts as
// nothing; VAT where due), his whole-cent share of every horse row of the
// horses he is charged in into current (VAT where due, horse credits
// included), all in whole cents. An owner key that finds no owner does
// nothing. One statement (all or nothing by itself), so inside a caller's
// transaction it takes no savepoint. The same rule as RecalcAllOwners and
// as the postings: the figures agree to the cent.
void RecalcOwnerBalance(Database& db, qint64 ownerId, double vatRate);
// The same rule for every owner of the file, set-based, in one transaction
// (the runs and the month end).
void RecalcAllOwners(Database& db, double vatRate);
// Recalculates every charged owner of the horse once (the VAT rate read
// once), in one transaction. Windows that insert or delete horse charge rows themselves
// (health, training) call it afterwards.
void RecalcHorseOwners(Database& db, qint64 horseId);

// ---- Invoice numbers and message ----

// The owner's invoice number for the month: the one he already holds, else
// the next number of tSystem (which moves on by one). No owner gives 0; no
// tSystem row gives 0 and allocates nothing.
qint64 GetOwnerInvoiceNo(Database& db, qint64 ownerId);
// Gives number n back when it was the last one handed out (the next number
// becomes n again); any other number changes nothing. Owners keep their
// lngMonthInvNo.
void ReleaseInvoiceNo(Database& db, qint64 n);
// The message printed on invoices (first tSystem row); empty when none.
QString GetInvoiceMessage(Database& db);
// Stores the invoice message in the first tSystem row; no row: nothing.
void SaveInvoiceMessage(Database& db, const QString& message);

// ---- Start-up tidy-up ----

// Every owner's ten balance fields (current, thirty, sixty, ninety, opening,
// closing and last month's four) through ZeroIfNegligible: values strictly
// between -0.01 and 0.01 become 0; an empty field becomes 0. One transaction.
void ZeroNegligibleBalances(Database& db);

// ---- Owner balances for windows and other operations ----

struct OwnerBalances {
    AgedBalances buckets;
    double closing = 0.0;
    bool chargeVat = false;
};
// Reads an owner's buckets, closing balance and VAT flag (empty fields read
// as 0). False when there is no such owner.
bool ReadOwnerBalances(Database& db, qint64 ownerId, OwnerBalances* out);
// Writes the four buckets and the closing balance of an owner.
void WriteOwnerBalances(Database& db, qint64 ownerId, const OwnerBalances& balances);

// ---- Upgrades ----

// Registers the ledger's steps of a yard's upgrade (RegisterUpgradeStep): an
// older yard's balances recalculated in whole cents, the owners whose figures
// moved listed in KelvoData-upgrade.log beside the data file. Every program
// calls it before it opens a yard.
void RegisterLedgerUpgrades();

}  // namespace kelvo
