#include "ledger/Ledger.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

double firstSystemValue(Database& db, const QString& sql) {
    return NullToZero(scalar(db, sql));
}

// Moves every charged owner of a horse by sign x his share of amount: the
// share is ShareFactor(percentage) x amount, times (1 + rate) when withVat is
// set and the owner is charged VAT; an owner holding two charged lines in the
// horse moves by both. Postings and reversals of horse rows, in one statement.
void moveHorseOwners(Database& db, qint64 horseId, double amount, bool withVat, double rate,
                     double sign) {
    static const QString delta = QStringLiteral(
        "(SELECT SUM(? * (COALESCE(ho.dblPercentage, 0) / 100.0 * ?) * "
        "CASE WHEN ? <> 0 AND tOwner.bChargeVAT <> 0 THEN 1 + ? ELSE 1 END) "
        "FROM tHorseOwner ho WHERE ho.refHorseID = ? AND ho.refOwnerID = tOwner.OwnerIR "
        "AND ho.bCharge <> 0)");
    static const QString sql = QStringLiteral(
                                   "UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + %1, "
                                   "dblClosingBalance = COALESCE(dblClosingBalance, 0) + %1 "
                                   "WHERE OwnerIR IN (SELECT refOwnerID FROM tHorseOwner "
                                   "WHERE bCharge <> 0 AND refHorseID = ?)")
                                   .arg(delta);
    Query update(db, sql);
    for (int i = 0; i < 2; ++i) {
        update.bind(sign).bind(amount).bind(yesNo(withVat)).bind(rate).bind(horseId);
    }
    update.bind(horseId).exec();
}

// The INSERT of a ledger row, its text written once per table.
QString insertLedgerSql(const char* table, const char* subjectColumn, bool withBalance) {
    return QStringLiteral(
               "INSERT INTO %1 (refGLAccountNameID, %2, strDescription, dblAmount, "
               "dteDate, bVATCharge, bDiscountable, bMonthly%3) VALUES (?, ?, ?, ?, ?, "
               "?, ?, ?%4)")
        .arg(QLatin1String(table), QLatin1String(subjectColumn),
             withBalance ? QStringLiteral(", strBalance") : QString(),
             withBalance ? QStringLiteral(", ?") : QString());
}

qint64 insertHorseRow(Database& db, bool credit, const HorseEntry& e, bool monthly) {
    static const QString charge = insertLedgerSql("tGLHorseCharge", "refHorseID", false);
    static const QString creditSql = insertLedgerSql("tGLHorseCredit", "refHorseID", false);
    Query q(db, credit ? creditSql : charge,
            {e.accountNameId, e.horseId, e.description, e.amount, e.date, yesNo(e.vat),
             yesNo(e.discountable), yesNo(monthly)});
    q.exec();
    return q.lastInsertId();
}

qint64 insertOwnerRow(Database& db, bool credit, const OwnerEntry& e, bool discountable) {
    static const QString charge = insertLedgerSql("tGLOwnerCharge", "refOwnerID", true);
    static const QString creditSql = insertLedgerSql("tGLOwnerCredit", "refOwnerID", true);
    Query q(db, credit ? creditSql : charge,
            {e.accountNameId, e.ownerId, e.description, e.amount, e.date, yesNo(e.vat),
             yesNo(discountable), 0, BucketCode(e.bucket)});
    q.exec();
    return q.lastInsertId();
}

// amount, times (1 + VAT rate) when the row bears VAT and the owner is charged
// VAT. The rate is read only in that case.
double withOwnerVat(Database& db, double amount, bool rowVat, bool ownerChargeVat) {
    if (rowVat && ownerChargeVat) {
        return amount * (1 + GetVatRate(db));
    }
    return amount;
}

}  // namespace

// ---- Rates and shares ----

double GetVatRate(Database& db) {
    static const QString sql =
        QStringLiteral("SELECT dblVAT FROM tSystem ORDER BY SystemIR LIMIT 1");
    return RateAsFraction(firstSystemValue(db, sql));
}

double GetInterestRate(Database& db) {
    static const QString sql =
        QStringLiteral("SELECT dblInterestRate FROM tSystem ORDER BY SystemIR LIMIT 1");
    return RateAsFraction(firstSystemValue(db, sql));
}

double ShareFactor(double percentage) {
    return percentage / 100;
}

// ---- Owner balances ----

bool ReadOwnerBalances(Database& db, qint64 ownerId, OwnerBalances* out) {
    // Read to be written back (inside a transaction): on a server the row
    // stays locked until the end, so no other computer's change is lost.
    const QString lock = db.transactionDepth() > 0 ? ForUpdate(db.backend()) : QString();
    Query q(db,
            QStringLiteral("SELECT dblCurrent, dblThirty, dblSixty, dblNinety, dblClosingBalance, "
                           "bChargeVAT FROM tOwner WHERE OwnerIR = ?") +
                lock,
            {ownerId});
    q.exec();
    if (!q.next()) {
        return false;
    }
    out->buckets.current = q.dbl(0);
    out->buckets.thirty = q.dbl(1);
    out->buckets.sixty = q.dbl(2);
    out->buckets.ninety = q.dbl(3);
    out->closing = q.dbl(4);
    out->chargeVat = q.value(5).toLongLong() != 0;
    return true;
}

void WriteOwnerBalances(Database& db, qint64 ownerId, const OwnerBalances& b) {
    execSql(db,
            QStringLiteral(
                "UPDATE tOwner SET dblCurrent = ?, dblThirty = ?, dblSixty = ?, dblNinety = ?, "
                "dblClosingBalance = ? WHERE OwnerIR = ?"),
            {b.buckets.current, b.buckets.thirty, b.buckets.sixty, b.buckets.ninety, b.closing,
             ownerId});
}

// ---- Postings ----

qint64 PostHorseCharge(Database& db, const HorseEntry& entry) {
    Transaction tx(db);
    const qint64 key = insertHorseRow(db, false, entry, entry.monthly);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, rate, +1.0);
    tx.commit();
    return key;
}

qint64 PostHorseCredit(Database& db, const HorseEntry& entry) {
    Transaction tx(db);
    const qint64 key = insertHorseRow(db, true, entry, false);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, rate, -1.0);
    tx.commit();
    return key;
}

qint64 PostOwnerCharge(Database& db, const OwnerEntry& entry) {
    Transaction tx(db);
    const qint64 key = insertOwnerRow(db, false, entry, entry.discountable);
    OwnerBalances owner;
    // A charge of zero or less counts as nothing, as in the recalculation.
    if (entry.amount > 0 && ReadOwnerBalances(db, entry.ownerId, &owner)) {
        const double amount = withOwnerVat(db, entry.amount, entry.vat, owner.chargeVat);
        owner.buckets[entry.bucket] += amount;
        owner.closing += amount;
        WriteOwnerBalances(db, entry.ownerId, owner);
    }
    tx.commit();
    return key;
}

OwnerCreditResult PostOwnerCredit(Database& db, const OwnerEntry& entry) {
    Transaction tx(db);
    OwnerCreditResult result;
    result.stoppedAt = entry.bucket;
    OwnerBalances owner;
    if (ReadOwnerBalances(db, entry.ownerId, &owner)) {
        const double amount = withOwnerVat(db, entry.amount, entry.vat, owner.chargeVat);
        result.stoppedAt = ApplyCreditToBuckets(owner.buckets, entry.bucket, amount);
        owner.closing = owner.closing - amount;
        WriteOwnerBalances(db, entry.ownerId, owner);
    }
    // The row keeps the bucket chosen, not the one where the credit stopped.
    result.rowId = insertOwnerRow(db, true, entry, false);
    tx.commit();
    return result;
}

// ---- Reversals ----

void ReverseOwnerCharge(Database& db, qint64 ownerId, double amount, bool vat, Bucket rowBucket) {
    Transaction tx(db);
    OwnerBalances owner;
    if (ReadOwnerBalances(db, ownerId, &owner)) {
        const double d = withOwnerVat(db, amount, vat, owner.chargeVat);
        ApplyCreditToBuckets(owner.buckets, rowBucket, d);
        owner.closing = owner.closing - d;
        WriteOwnerBalances(db, ownerId, owner);
    }
    tx.commit();
}

void ReverseOwnerCredit(Database& db, qint64 ownerId, double listedAmount, bool vat,
                        Bucket rowBucket) {
    Transaction tx(db);
    OwnerBalances owner;
    if (ReadOwnerBalances(db, ownerId, &owner)) {
        const double a = withOwnerVat(db, listedAmount, vat, owner.chargeVat);
        // Back into the row's own bucket only, whichever buckets the credit
        // emptied when it was posted; the closing balance comes out right.
        owner.buckets[rowBucket] = owner.buckets[rowBucket] - a;
        owner.closing = owner.closing - a;
        WriteOwnerBalances(db, ownerId, owner);
    }
    tx.commit();
}

void ReverseHorseCharge(Database& db, qint64 horseId, double amount, bool vat) {
    Transaction tx(db);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, horseId, amount, vat, rate, -1.0);
    tx.commit();
}

void ReverseHorseCredit(Database& db, qint64 horseId, double listedAmount, bool vat) {
    Transaction tx(db);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, horseId, listedAmount, vat, rate, -1.0);
    tx.commit();
}

bool DeleteOwnerChargeRow(Database& db, qint64 glOwnerChargeIR) {
    Transaction tx(db);
    Query row(
        db,
        QStringLiteral("SELECT refOwnerID, dblAmount, bVATCharge, strBalance FROM tGLOwnerCharge "
                       "WHERE GLOwnerChargeIR = ?"),
        {glOwnerChargeIR});
    row.exec();
    if (!row.next()) {
        return false;
    }
    // A charge of zero or less moved nothing when it was posted.
    if (row.dbl(1) > 0) {
        ReverseOwnerCharge(db, row.lng(0), row.dbl(1), row.value(2).toLongLong() != 0,
                           BucketFromCode(row.str(3)));
    }
    execSql(db, QStringLiteral("DELETE FROM tGLOwnerCharge WHERE GLOwnerChargeIR = ?"),
            {glOwnerChargeIR});
    tx.commit();
    return true;
}

bool DeleteOwnerCreditRow(Database& db, qint64 glOwnerCreditIR) {
    Transaction tx(db);
    Query row(
        db,
        QStringLiteral("SELECT refOwnerID, dblAmount, bVATCharge, strBalance FROM tGLOwnerCredit "
                       "WHERE GLOwnerCreditIR = ?"),
        {glOwnerCreditIR});
    row.exec();
    if (!row.next()) {
        return false;
    }
    ReverseOwnerCredit(db, row.lng(0), -row.dbl(1), row.value(2).toLongLong() != 0,
                       BucketFromCode(row.str(3)));
    execSql(db, QStringLiteral("DELETE FROM tGLOwnerCredit WHERE GLOwnerCreditIR = ?"),
            {glOwnerCreditIR});
    tx.commit();
    return true;
}

bool DeleteHorseChargeRow(Database& db, qint64 glHorseChargeIR) {
    Transaction tx(db);
    Query row(db,
              QStringLiteral("SELECT refHorseID, dblAmount, bVATCharge FROM tGLHorseCharge "
                             "WHERE GLHorseChargeIR = ?"),
              {glHorseChargeIR});
    row.exec();
    if (!row.next()) {
        return false;
    }
    ReverseHorseCharge(db, row.lng(0), row.dbl(1), row.value(2).toLongLong() != 0);
    execSql(db, QStringLiteral("DELETE FROM tGLHorseCharge WHERE GLHorseChargeIR = ?"),
            {glHorseChargeIR});
    tx.commit();
    return true;
}

bool DeleteHorseCreditRow(Database& db, qint64 glHorseCreditIR) {
    Transaction tx(db);
    Query row(db,
              QStringLiteral("SELECT refHorseID, dblAmount, bVATCharge FROM tGLHorseCredit "
                             "WHERE GLHorseCreditIR = ?"),
              {glHorseCreditIR});
    row.exec();
    if (!row.next()) {
        return false;
    }
    ReverseHorseCredit(db, row.lng(0), -row.dbl(1), row.value(2).toLongLong() != 0);
    execSql(db, QStringLiteral("DELETE FROM tGLHorseCredit WHERE GLHorseCreditIR = ?"),
            {glHorseCreditIR});
    tx.commit();
    return true;
}

// ---- Recalculation ----

namespace {

// The recalculation of the owners a filter on tOwner selects, as two
// statements: the four buckets from last month's buckets and the current
// rows, then the closing balance as their sum. Every '?' before the filter's
// own takes the VAT rate.
//
// Owner rows go into their own bucket ("N", "S", "T" in either case, anything
// else current): a charge counts when above zero, a credit always, negated;
// VAT is added where the row bears it and the owner is charged VAT. Horse rows
// of every charged partnership go into current at amount x percentage / 100,
// credits negated, VAT likewise.
QString ownerRowsTerm(const char* table, const char* bucketTest, bool credit) {
    const QString s = credit
                          ? QStringLiteral("-COALESCE(r.dblAmount, 0)")
                          : QStringLiteral("CASE WHEN r.dblAmount > 0 THEN r.dblAmount ELSE 0 END");
    return QStringLiteral(
               "(SELECT COALESCE(SUM(%1 + CASE WHEN r.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 "
               "THEN %1 * ? ELSE 0 END), 0) FROM %2 r "
               "WHERE r.refOwnerID = tOwner.OwnerIR AND %3)")
        .arg(s, QLatin1String(table), QLatin1String(bucketTest));
}

QString horseRowsTerm(const char* table, bool credit) {
    const QString share =
        QStringLiteral("(%1COALESCE(r.dblAmount, 0) * COALESCE(ho.dblPercentage, 0) / 100.0)")
            .arg(credit ? QStringLiteral("-") : QString());
    return QStringLiteral(
               "(SELECT COALESCE(SUM(%1 + CASE WHEN r.bVATCharge <> 0 AND tOwner.bChargeVAT <> 0 "
               "THEN %1 * ? ELSE 0 END), 0) "
               "FROM tHorseOwner ho INNER JOIN %2 r ON r.refHorseID = ho.refHorseID "
               "WHERE ho.refOwnerID = tOwner.OwnerIR AND ho.bCharge <> 0)")
        .arg(share, QLatin1String(table));
}

QString bucketTerm(const char* previous, const char* bucketTest) {
    return QStringLiteral("COALESCE(%1, 0) + %2 + %3")
        .arg(QLatin1String(previous), ownerRowsTerm("tGLOwnerCharge", bucketTest, false),
             ownerRowsTerm("tGLOwnerCredit", bucketTest, true));
}

const QString& recalcBucketsSql() {
    static const QString sql = [] {
        const char* current = "UPPER(COALESCE(r.strBalance, '')) NOT IN ('N', 'S', 'T')";
        return QStringLiteral(
                   "UPDATE tOwner SET dblCurrent = %1 + %2 + %3, dblThirty = %4, "
                   "dblSixty = %5, dblNinety = %6 WHERE ")
            .arg(bucketTerm("dblPrevCurrent", current), horseRowsTerm("tGLHorseCharge", false),
                 horseRowsTerm("tGLHorseCredit", true),
                 bucketTerm("dblPrevThirty", "UPPER(r.strBalance) = 'T'"),
                 bucketTerm("dblPrevSixty", "UPPER(r.strBalance) = 'S'"),
                 bucketTerm("dblPrevNinety", "UPPER(r.strBalance) = 'N'"));
    }();
    return sql;
}

// Recalculates the owners that filter (an SQL condition on tOwner, with at
// most one '?', bound to key when given) selects. The caller holds the
// transaction the two statements share.
void recalcOwnersWhere(Database& db, double vatRate, const QString& filter,
                       std::optional<qint64> key) {
    Query buckets(db, recalcBucketsSql() + filter);
    const int rates = int(recalcBucketsSql().count(QLatin1Char('?')));
    for (int i = 0; i < rates; ++i) {
        buckets.bind(vatRate);
    }
    if (key) {
        buckets.bind(*key);
    }
    buckets.exec();
    Query closing(db, QStringLiteral("UPDATE tOwner SET dblClosingBalance = "
                                     "dblCurrent + dblThirty + dblSixty + dblNinety WHERE ") +
                          filter);
    if (key) {
        closing.bind(*key);
    }
    closing.exec();
}

}  // namespace

void RecalcOwnerBalance(Database& db, qint64 ownerId, double vatRate) {
    Transaction tx(db);
    recalcOwnersWhere(db, vatRate, QStringLiteral("OwnerIR = ?"), ownerId);
    tx.commit();
}

void RecalcAllOwners(Database& db, double vatRate) {
    Transaction tx(db);
    recalcOwnersWhere(db, vatRate, QStringLiteral("1 = 1"), std::nullopt);
    tx.commit();
}

void RecalcHorseOwners(Database& db, qint64 horseId) {
    // Each distinct charged owner of the horse once, the VAT rate read once.
    Transaction tx(db);
    recalcOwnersWhere(db, GetVatRate(db),
                      QStringLiteral("OwnerIR IN (SELECT refOwnerID FROM tHorseOwner "
                                     "WHERE bCharge <> 0 AND refHorseID = ?)"),
                      horseId);
    tx.commit();
}

// ---- Invoice numbers and message ----

qint64 GetOwnerInvoiceNo(Database& db, qint64 ownerId) {
    Transaction tx(db);
    // On a server the owner's row and the counter stay locked until the end,
    // so two computers never hand out one number twice.
    Query owner(db,
                QStringLiteral("SELECT lngMonthInvNo FROM tOwner WHERE OwnerIR = ?") +
                    ForUpdate(db.backend()),
                {ownerId});
    owner.exec();
    if (!owner.next()) {
        return 0;
    }
    // An empty number counts as none yet, like 0.
    const qint64 held = owner.lng(0);
    if (held != 0) {
        return held;
    }
    Query system(
        db,
        QStringLiteral("SELECT SystemIR, lngNextInvoiceNo FROM tSystem ORDER BY SystemIR LIMIT 1") +
            ForUpdate(db.backend()));
    system.exec();
    if (!system.next()) {
        return 0;
    }
    const qint64 n = system.lng(1);
    execSql(db, QStringLiteral("UPDATE tSystem SET lngNextInvoiceNo = ? WHERE SystemIR = ?"),
            {n + 1, system.lng(0)});
    execSql(db, QStringLiteral("UPDATE tOwner SET lngMonthInvNo = ? WHERE OwnerIR = ?"),
            {n, ownerId});
    tx.commit();
    return n;
}

void ReleaseInvoiceNo(Database& db, qint64 n) {
    execSql(
        db,
        QStringLiteral(
            "UPDATE tSystem SET lngNextInvoiceNo = ? "
            "WHERE SystemIR = (SELECT min(SystemIR) FROM tSystem) AND lngNextInvoiceNo - 1 = ?"),
        {n, n});
}

QString GetInvoiceMessage(Database& db) {
    return NullToEmpty(scalar(
        db, QStringLiteral("SELECT strInvoiceMessage FROM tSystem ORDER BY SystemIR LIMIT 1")));
}

void SaveInvoiceMessage(Database& db, const QString& message) {
    execSql(db,
            QStringLiteral("UPDATE tSystem SET strInvoiceMessage = ? "
                           "WHERE SystemIR = (SELECT min(SystemIR) FROM tSystem)"),
            {message});
}

// ---- Start-up tidy-up ----

void ZeroNegligibleBalances(Database& db) {
    static const char* const kFields[] = {
        "dblCurrent",        "dblThirty",      "dblSixty",      "dblNinety",    "dblOpeningBalance",
        "dblClosingBalance", "dblPrevCurrent", "dblPrevThirty", "dblPrevSixty", "dblPrevNinety"};
    constexpr size_t kCount = sizeof(kFields) / sizeof(kFields[0]);
    QStringList names;
    QStringList sets;
    for (const char* f : kFields) {
        names << QLatin1String(f);
        sets << QLatin1String(f) + QStringLiteral(" = ?");
    }
    struct Change {
        qint64 ownerId;
        std::array<double, kCount> values;
    };
    std::vector<Change> changes;
    Transaction tx(db);
    Query owners(db, QStringLiteral("SELECT OwnerIR, %1 FROM tOwner").arg(names.join(", ")));
    owners.exec();
    while (owners.next()) {
        Change c{owners.lng(0), {}};
        bool changed = false;
        for (size_t i = 0; i < kCount; ++i) {
            const QVariant stored = owners.value(int(i) + 1);
            c.values[i] = ZeroIfNegligible(NullToZero(stored));
            if (stored.isNull() || c.values[i] != stored.toDouble()) {
                changed = true;
            }
        }
        if (changed) {
            changes.push_back(c);
        }
    }
    Query update(db, QStringLiteral("UPDATE tOwner SET %1 WHERE OwnerIR = ?").arg(sets.join(", ")));
    for (const Change& c : changes) {
        for (double v : c.values) {
            update.bind(v);
        }
        update.bind(c.ownerId).exec();
    }
    tx.commit();
}

}  // namespace kelvo
