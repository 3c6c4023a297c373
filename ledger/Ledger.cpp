#include "ledger/Ledger.h"

#include <QRegularExpression>
#include <QSqlRecord>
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

// The VAT rate as the first tSystem row stores it (Null without one), for a
// statement that reads it along with its own work (RateAsFraction makes it
// the rate GetVatRate gives).
const QString& storedVatColumn() {
    static const QString sql =
        QStringLiteral("(SELECT dblVAT FROM tSystem ORDER BY SystemIR LIMIT 1)");
    return sql;
}

// The INSERT of a ledger row, its text written once per table. It returns the
// new row's key and the stored VAT rate, so a posting reads the rate without
// a statement of its own.
QString insertLedgerSql(const char* table, const char* subjectColumn, const char* keyColumn,
                        bool withBalance) {
    return QStringLiteral(
               "INSERT INTO %1 (refGLAccountNameID, %2, strDescription, dblAmount, "
               "dteDate, bVATCharge, bDiscountable, bMonthly%3) VALUES (?, ?, ?, ?, ?, "
               "?, ?, ?%4) RETURNING %5, %6")
        .arg(QLatin1String(table), QLatin1String(subjectColumn),
             withBalance ? QStringLiteral(", strBalance") : QString(),
             withBalance ? QStringLiteral(", ?") : QString(), QLatin1String(keyColumn),
             storedVatColumn());
}

// A ledger row just stored: its key and the VAT rate (as a fraction).
struct StoredRow {
    qint64 key = 0;
    double vatRate = 0.0;
};

StoredRow readStoredRow(Query& q) {
    if (!q.next()) {
        throw DbError(QStringLiteral("The new ledger row did not return its key."));
    }
    return {q.lng(0), RateAsFraction(q.dbl(1))};
}

StoredRow insertHorseRow(Database& db, bool credit, const HorseEntry& e, bool monthly) {
    static const QString charge =
        insertLedgerSql("tGLHorseCharge", "refHorseID", "GLHorseChargeIR", false);
    static const QString creditSql =
        insertLedgerSql("tGLHorseCredit", "refHorseID", "GLHorseCreditIR", false);
    Query q(db, credit ? creditSql : charge,
            {e.accountNameId, e.horseId, e.description, e.amount, e.date, yesNo(e.vat),
             yesNo(e.discountable), yesNo(monthly)});
    q.exec();
    return readStoredRow(q);
}

StoredRow insertOwnerRow(Database& db, bool credit, const OwnerEntry& e, bool discountable) {
    static const QString charge =
        insertLedgerSql("tGLOwnerCharge", "refOwnerID", "GLOwnerChargeIR", true);
    static const QString creditSql =
        insertLedgerSql("tGLOwnerCredit", "refOwnerID", "GLOwnerCreditIR", true);
    Query q(db, credit ? creditSql : charge,
            {e.accountNameId, e.ownerId, e.description, e.amount, e.date, yesNo(e.vat),
             yesNo(discountable), 0, BucketCode(e.bucket)});
    q.exec();
    return readStoredRow(q);
}

// Moves one bucket of an owner and his closing balance by sign x amount, in
// the statement itself (a delta on the row as it is, so a change another
// computer committed meanwhile is kept). amount is taken with VAT (amount x
// (1 + rate), worked out here) when withVat is set and the owner is charged
// VAT.
void moveOwnerBucket(Database& db, qint64 ownerId, Bucket bucket, double amount, bool withVat,
                     double rate, char sign) {
    static const QString amountSql = QStringLiteral(
        "(CASE WHEN bChargeVAT <> 0 THEN CAST(? AS DOUBLE PRECISION) "
        "ELSE CAST(? AS DOUBLE PRECISION) END)");
    auto text = [](const char* column, char op) {
        return QStringLiteral(
                   "UPDATE tOwner SET %1 = COALESCE(%1, 0) %2 %3, dblClosingBalance = "
                   "COALESCE(dblClosingBalance, 0) %2 %3 WHERE OwnerIR = ?")
            .arg(QLatin1String(column), QChar::fromLatin1(op), amountSql);
    };
    static const std::array<QString, 8> sql = {text("dblCurrent", '+'), text("dblThirty", '+'),
                                               text("dblSixty", '+'),   text("dblNinety", '+'),
                                               text("dblCurrent", '-'), text("dblThirty", '-'),
                                               text("dblSixty", '-'),   text("dblNinety", '-')};
    const double vatAmount = withVat ? amount * (1 + rate) : amount;
    Query q(db, sql[size_t(int(bucket) + (sign == '-' ? 4 : 0))]);
    for (int i = 0; i < 2; ++i) {
        q.bind(vatAmount).bind(amount);
    }
    q.bind(ownerId).exec();
}

// The statement that reads an owner's balances to be written back, with the
// VAT rate as stored (see storedVatColumn). Inside a transaction on a server
// the owner's row stays locked until the end, so no other computer's change
// is lost.
const QString& readOwnerSql(Backend backend) {
    static const QString base =
        QStringLiteral(
            "SELECT dblCurrent, dblThirty, dblSixty, dblNinety, dblClosingBalance, bChargeVAT, "
            "%1 FROM tOwner WHERE OwnerIR = ?")
            .arg(storedVatColumn());
    static const QString locked = base + ForUpdate(Backend::PostgreSQL);
    return backend == Backend::PostgreSQL ? locked : base;
}

// ReadOwnerBalances, and the VAT rate (as a fraction) in the same statement.
bool readOwner(Database& db, qint64 ownerId, OwnerBalances* out, double* vatRate) {
    Query q(db,
            db.transactionDepth() > 0 ? readOwnerSql(db.backend()) : readOwnerSql(Backend::SQLite),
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
    if (vatRate) {
        *vatRate = RateAsFraction(q.dbl(6));
    }
    return true;
}

// The ledger row of that key deleted, and what reversing it needs: the
// columns asked for, then the VAT rate as stored. No value when no row has
// that key.
std::optional<std::vector<QVariant>> deleteLedgerRow(Database& db, const char* table,
                                                     const char* keyColumn, const char* columns,
                                                     qint64 key) {
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ? RETURNING %3, %4")
                            .arg(QLatin1String(table), QLatin1String(keyColumn),
                                 QLatin1String(columns), storedVatColumn());
    Query q(db, sql, {key});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    std::vector<QVariant> values;
    for (int i = 0, n = q.raw().record().count(); i < n; ++i) {
        values.push_back(q.value(i));
    }
    return values;
}

// The reversals inside the caller's transaction.

// Takes the charge (VAT where due) off the row's bucket and the younger ones
// (ApplyCreditToBuckets) and off the closing balance.
void reverseOwnerChargeIn(Database& db, qint64 ownerId, double amount, bool vat, Bucket rowBucket) {
    OwnerBalances owner;
    double rate = 0.0;
    if (readOwner(db, ownerId, &owner, &rate)) {
        const double d = vat && owner.chargeVat ? amount * (1 + rate) : amount;
        ApplyCreditToBuckets(owner.buckets, rowBucket, d);
        owner.closing = owner.closing - d;
        WriteOwnerBalances(db, ownerId, owner);
    }
}

// Puts the credit (listedAmount is negative; VAT added where due) back into
// the row's own bucket only, whichever buckets the credit emptied when it was
// posted; the closing balance comes out right.
void reverseOwnerCreditIn(Database& db, qint64 ownerId, double listedAmount, bool vat,
                          Bucket rowBucket, double rate) {
    moveOwnerBucket(db, ownerId, rowBucket, listedAmount, vat, rate, '-');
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
    return readOwner(db, ownerId, out, nullptr);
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
//
// Each is one transaction of as few statements as the rule allows: the row's
// INSERT also reads the VAT rate, and balances move by deltas worked out in
// the UPDATE itself where no figure needs to come back.

qint64 PostHorseCharge(Database& db, const HorseEntry& entry) {
    Transaction tx(db);
    const StoredRow row = insertHorseRow(db, false, entry, entry.monthly);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, row.vatRate, +1.0);
    tx.commit();
    return row.key;
}

qint64 PostHorseCredit(Database& db, const HorseEntry& entry) {
    Transaction tx(db);
    const StoredRow row = insertHorseRow(db, true, entry, false);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, row.vatRate, -1.0);
    tx.commit();
    return row.key;
}

qint64 PostOwnerCharge(Database& db, const OwnerEntry& entry) {
    Transaction tx(db);
    const StoredRow row = insertOwnerRow(db, false, entry, entry.discountable);
    // A charge of zero or less counts as nothing, as in the recalculation.
    if (entry.amount > 0) {
        moveOwnerBucket(db, entry.ownerId, entry.bucket, entry.amount, entry.vat, row.vatRate, '+');
    }
    tx.commit();
    return row.key;
}

namespace {

// On a server, the credit's way through the buckets (ApplyCreditToBuckets,
// term by term in the same order, so every figure comes out to the last bit
// as there) worked out in the UPDATE itself, which first locks the owner's
// row and returns his figures as they were, so the caller learns where the
// credit stopped without a statement of its own. The first two values bound
// are the amount with VAT and without (taken as the owner's VAT flag says),
// the third the owner's key. (The data file cannot return figures from
// before an UPDATE; its writers take turns anyway.)
const QString& creditThroughBucketsSql(Bucket first) {
    static const std::array<QString, 4> sql = [] {
        std::array<QString, 4> texts;
        for (Bucket f : {Bucket::Current, Bucket::Thirty, Bucket::Sixty, Bucket::Ninety}) {
            const auto column = [](Bucket b) {
                switch (b) {
                    case Bucket::Ninety:
                        return QStringLiteral("a.n");
                    case Bucket::Sixty:
                        return QStringLiteral("a.s");
                    case Bucket::Thirty:
                        return QStringLiteral("a.t");
                    case Bucket::Current:
                        break;
                }
                return QStringLiteral("a.c");
            };
            // Each aged bucket from the first on: what is left of the credit
            // when it gets there, and whether it gets there at all.
            std::array<QString, 4> after = {column(Bucket::Current), column(Bucket::Thirty),
                                            column(Bucket::Sixty), column(Bucket::Ninety)};
            QString remaining = QStringLiteral("a.amt");
            QString reached;  // empty: always
            Bucket b = f;
            for (; b != Bucket::Current; b = YoungerBucket(b)) {
                const QString value = column(b);
                const QString here = QStringLiteral("CASE WHEN %1 > %2 THEN 0 ELSE %2 - %1 END")
                                         .arg(remaining, value);
                after[size_t(b)] = reached.isEmpty()
                                       ? here
                                       : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
                                             .arg(reached, here, value);
                const QString passes = QStringLiteral("%1 > %2").arg(remaining, value);
                reached =
                    reached.isEmpty() ? passes : QStringLiteral("%1 AND %2").arg(reached, passes);
                remaining = QStringLiteral("(%1 - %2)").arg(remaining, value);
            }
            const QString current =
                QStringLiteral("%1 - %2").arg(column(Bucket::Current), remaining);
            after[size_t(Bucket::Current)] =
                reached.isEmpty() ? current
                                  : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
                                        .arg(reached, current, column(Bucket::Current));
            texts[size_t(f)] =
                QStringLiteral(
                    "WITH a AS (SELECT OwnerIR AS id, COALESCE(dblCurrent, 0) AS c, "
                    "COALESCE(dblThirty, 0) AS t, COALESCE(dblSixty, 0) AS s, "
                    "COALESCE(dblNinety, 0) AS n, COALESCE(dblClosingBalance, 0) AS cl, "
                    "bChargeVAT AS vat, CASE WHEN bChargeVAT <> 0 THEN CAST(? AS DOUBLE "
                    "PRECISION) ELSE CAST(? AS DOUBLE PRECISION) END AS amt FROM tOwner "
                    "WHERE OwnerIR = ? FOR UPDATE) "
                    "UPDATE tOwner SET dblCurrent = %1, dblThirty = %2, dblSixty = %3, "
                    "dblNinety = %4, dblClosingBalance = a.cl - a.amt FROM a "
                    "WHERE tOwner.OwnerIR = a.id RETURNING a.c, a.t, a.s, a.n, a.cl, a.vat")
                    .arg(after[0], after[1], after[2], after[3]);
        }
        return texts;
    }();
    return sql[size_t(first)];
}

// PostOwnerCredit on a server: the row first (it returns the VAT rate), then
// the owner's figures in one statement.
OwnerCreditResult postOwnerCreditOnServer(Database& db, const OwnerEntry& entry) {
    Transaction tx(db);
    OwnerCreditResult result;
    result.stoppedAt = entry.bucket;
    const StoredRow row = insertOwnerRow(db, true, entry, false);
    result.rowId = row.key;
    const double withVat = entry.vat ? entry.amount * (1 + row.vatRate) : entry.amount;
    Query q(db, creditThroughBucketsSql(entry.bucket), {withVat, entry.amount, entry.ownerId});
    q.exec();
    if (q.next()) {
        AgedBalances before;
        before.current = q.dbl(0);
        before.thirty = q.dbl(1);
        before.sixty = q.dbl(2);
        before.ninety = q.dbl(3);
        const bool chargeVat = q.value(5).toLongLong() != 0;
        result.stoppedAt = ApplyCreditToBuckets(before, entry.bucket,
                                                chargeVat && entry.vat ? withVat : entry.amount);
    }
    tx.commit();
    return result;
}

}  // namespace

OwnerCreditResult PostOwnerCredit(Database& db, const OwnerEntry& entry) {
    if (db.backend() == Backend::PostgreSQL) {
        return postOwnerCreditOnServer(db, entry);
    }
    Transaction tx(db);
    OwnerCreditResult result;
    result.stoppedAt = entry.bucket;
    OwnerBalances owner;
    double rate = 0.0;
    // The buckets are read (and locked) to learn where the credit stops.
    if (readOwner(db, entry.ownerId, &owner, &rate)) {
        const double amount =
            entry.vat && owner.chargeVat ? entry.amount * (1 + rate) : entry.amount;
        result.stoppedAt = ApplyCreditToBuckets(owner.buckets, entry.bucket, amount);
        owner.closing = owner.closing - amount;
        WriteOwnerBalances(db, entry.ownerId, owner);
    }
    // The row keeps the bucket chosen, not the one where the credit stopped.
    result.rowId = insertOwnerRow(db, true, entry, false).key;
    tx.commit();
    return result;
}

// ---- Reversals ----

void ReverseOwnerCharge(Database& db, qint64 ownerId, double amount, bool vat, Bucket rowBucket) {
    Transaction tx(db);
    reverseOwnerChargeIn(db, ownerId, amount, vat, rowBucket);
    tx.commit();
}

void ReverseOwnerCredit(Database& db, qint64 ownerId, double listedAmount, bool vat,
                        Bucket rowBucket) {
    Transaction tx(db);
    reverseOwnerCreditIn(db, ownerId, listedAmount, vat, rowBucket, vat ? GetVatRate(db) : 0.0);
    tx.commit();
}

void ReverseHorseCharge(Database& db, qint64 horseId, double amount, bool vat) {
    Transaction tx(db);
    moveHorseOwners(db, horseId, amount, vat, vat ? GetVatRate(db) : 0.0, -1.0);
    tx.commit();
}

void ReverseHorseCredit(Database& db, qint64 horseId, double listedAmount, bool vat) {
    Transaction tx(db);
    moveHorseOwners(db, horseId, listedAmount, vat, vat ? GetVatRate(db) : 0.0, -1.0);
    tx.commit();
}

// Each deletes the row first (which returns what the reversal needs) and
// reverses it in the same transaction.

bool DeleteOwnerChargeRow(Database& db, qint64 glOwnerChargeIR) {
    Transaction tx(db);
    const auto row =
        deleteLedgerRow(db, "tGLOwnerCharge", "GLOwnerChargeIR",
                        "refOwnerID, dblAmount, bVATCharge, strBalance", glOwnerChargeIR);
    if (!row) {
        return false;
    }
    const double amount = NullToZero((*row)[1]);
    // A charge of zero or less moved nothing when it was posted.
    if (amount > 0) {
        reverseOwnerChargeIn(db, (*row)[0].toLongLong(), amount, (*row)[2].toLongLong() != 0,
                             BucketFromCode(NullToEmpty((*row)[3])));
    }
    tx.commit();
    return true;
}

bool DeleteOwnerCreditRow(Database& db, qint64 glOwnerCreditIR) {
    Transaction tx(db);
    const auto row =
        deleteLedgerRow(db, "tGLOwnerCredit", "GLOwnerCreditIR",
                        "refOwnerID, dblAmount, bVATCharge, strBalance", glOwnerCreditIR);
    if (!row) {
        return false;
    }
    reverseOwnerCreditIn(db, (*row)[0].toLongLong(), -NullToZero((*row)[1]),
                         (*row)[2].toLongLong() != 0, BucketFromCode(NullToEmpty((*row)[3])),
                         RateAsFraction(NullToZero((*row)[4])));
    tx.commit();
    return true;
}

bool DeleteHorseChargeRow(Database& db, qint64 glHorseChargeIR) {
    Transaction tx(db);
    const auto row = deleteLedgerRow(db, "tGLHorseCharge", "GLHorseChargeIR",
                                     "refHorseID, dblAmount, bVATCharge", glHorseChargeIR);
    if (!row) {
        return false;
    }
    moveHorseOwners(db, (*row)[0].toLongLong(), NullToZero((*row)[1]), (*row)[2].toLongLong() != 0,
                    RateAsFraction(NullToZero((*row)[3])), -1.0);
    tx.commit();
    return true;
}

bool DeleteHorseCreditRow(Database& db, qint64 glHorseCreditIR) {
    Transaction tx(db);
    const auto row = deleteLedgerRow(db, "tGLHorseCredit", "GLHorseCreditIR",
                                     "refHorseID, dblAmount, bVATCharge", glHorseCreditIR);
    if (!row) {
        return false;
    }
    moveHorseOwners(db, (*row)[0].toLongLong(), -NullToZero((*row)[1]), (*row)[2].toLongLong() != 0,
                    RateAsFraction(NullToZero((*row)[3])), -1.0);
    tx.commit();
    return true;
}

// ---- Recalculation ----

namespace {

// The rule, written once for both forms of the recalculation below:
//
// Owner rows go into their own bucket ("N", "S", "T" in either case, anything
// else current): a charge counts when above zero, a credit always, negated;
// VAT is added where the row bears it and the owner is charged VAT. Horse rows
// of every charged partnership go into current at amount x percentage / 100,
// credits negated, VAT likewise. Each bucket is last month's bucket plus the
// sum of the owner charges, plus that of the owner credits (plus, for
// current, that of the horse charges and that of the horse credits), added in
// that order; the closing balance is current + thirty + sixty + ninety.
//
// In the statement texts "{rate}" stands for the VAT rate and "{owner}" for
// the owner's key; Recalculation turns them into bound values.

struct BucketRule {
    const char* previous;  // last month's bucket
    const char* test;      // an owner row (r) of this bucket
    const char* name;      // column of the one-owner figures
};
constexpr BucketRule kBucketRules[] = {
    {"dblPrevCurrent", "UPPER(COALESCE(r.strBalance, '')) NOT IN ('N', 'S', 'T')", "c"},
    {"dblPrevThirty", "UPPER(r.strBalance) = 'T'", "t"},
    {"dblPrevSixty", "UPPER(r.strBalance) = 'S'", "s"},
    {"dblPrevNinety", "UPPER(r.strBalance) = 'N'", "n"}};

// What a row (r) adds to a balance: amount (an expression of r) with VAT
// where the row bears it and ownerVat (the owner's bChargeVAT) is set.
QString withRowVat(const QString& amount, const QString& ownerVat) {
    return QStringLiteral(
               "%1 + CASE WHEN r.bVATCharge <> 0 AND %2 <> 0 THEN %1 * {rate} ELSE 0 END")
        .arg(amount, ownerVat);
}

QString ownerRowAmount(bool credit) {
    return credit ? QStringLiteral("-COALESCE(r.dblAmount, 0)")
                  : QStringLiteral("CASE WHEN r.dblAmount > 0 THEN r.dblAmount ELSE 0 END");
}

QString horseRowShare(bool credit) {
    return QStringLiteral("(%1COALESCE(r.dblAmount, 0) * COALESCE(ho.dblPercentage, 0) / 100.0)")
        .arg(credit ? QStringLiteral("-") : QString());
}

// FROM and WHERE of the horse rows of table that the charged partnerships
// of owner (an SQL expression) reach.
QString horseRowsOf(const char* table, const QString& owner) {
    return QStringLiteral(
               "FROM tHorseOwner ho INNER JOIN %1 r ON r.refHorseID = ho.refHorseID "
               "WHERE ho.refOwnerID = %2 AND ho.bCharge <> 0")
        .arg(QLatin1String(table), owner);
}

// A statement with "{rate}" and "{owner}" stand-ins, as text with '?' and the
// order in which the two values are bound.
struct Recalculation {
    QString sql;
    std::vector<bool> rateAt;  // per '?': the rate (true) or the owner's key

    explicit Recalculation(QString text) {
        static const QRegularExpression standIn(QStringLiteral("\\{(rate|owner)\\}"));
        auto it = standIn.globalMatch(text);
        while (it.hasNext()) {
            rateAt.push_back(it.next().captured(1) == QLatin1String("rate"));
        }
        text.replace(standIn, QStringLiteral("?"));
        sql = std::move(text);
    }
    void bind(Query& q, double rate, qint64 owner) const {
        for (bool isRate : rateAt) {
            if (isRate) {
                q.bind(rate);
            } else {
                q.bind(owner);
            }
        }
    }
};

// The owners a filter on tOwner selects, every owner row and partnership
// reached by a subquery per bucket and table (correlated with the owner), in
// one statement: the four buckets, and the closing balance as their sum.
const Recalculation& recalcBucketsStatement() {
    static const Recalculation statement = [] {
        const QString ownerVat = QStringLiteral("o.bChargeVAT");
        auto ownerRows = [&](const char* table, const BucketRule& b, bool credit) {
            return QStringLiteral(
                       "(SELECT COALESCE(SUM(%1), 0) FROM %2 r WHERE r.refOwnerID = "
                       "o.OwnerIR AND %3)")
                .arg(withRowVat(ownerRowAmount(credit), ownerVat), QLatin1String(table),
                     QLatin1String(b.test));
        };
        auto bucket = [&](const BucketRule& b) {
            return QStringLiteral("COALESCE(o.%1, 0) + %2 + %3")
                .arg(QLatin1String(b.previous), ownerRows("tGLOwnerCharge", b, false),
                     ownerRows("tGLOwnerCredit", b, true));
        };
        auto horseRows = [&](const char* table, bool credit) {
            return QStringLiteral("(SELECT COALESCE(SUM(%1), 0) %2)")
                .arg(withRowVat(horseRowShare(credit), ownerVat),
                     horseRowsOf(table, QStringLiteral("o.OwnerIR")));
        };
        // The figures are worked out once (materialized) and then written:
        // folded into the UPDATE, every subquery would run again for the
        // closing balance.
        return Recalculation(
            QStringLiteral(
                "WITH v AS MATERIALIZED (SELECT o.OwnerIR AS id, %1 + %2 + %3 AS c, %4 AS t, "
                "%5 AS s, %6 AS n FROM tOwner o WHERE {filter}) "
                "UPDATE tOwner SET dblCurrent = v.c, dblThirty = v.t, dblSixty = v.s, "
                "dblNinety = v.n, dblClosingBalance = v.c + v.t + v.s + v.n "
                "FROM v WHERE tOwner.OwnerIR = v.id")
                .arg(bucket(kBucketRules[0]), horseRows("tGLHorseCharge", false),
                     horseRows("tGLHorseCredit", true), bucket(kBucketRules[1]),
                     bucket(kBucketRules[2]), bucket(kBucketRules[3])));
    }();
    return statement;
}

// Recalculates the owners that filter (an SQL condition on tOwner o, with at
// most one '?', bound to key when given) selects, in one statement.
void recalcOwnersWhere(Database& db, double vatRate, const QString& filter,
                       std::optional<qint64> key) {
    const Recalculation& statement = recalcBucketsStatement();
    QString sql = statement.sql;
    sql.replace(QLatin1String("{filter}"), filter);
    Query buckets(db, sql);
    statement.bind(buckets, vatRate, 0);
    if (key) {
        buckets.bind(*key);
    }
    buckets.exec();
}

// One owner in one statement: his rows of each owner table read once (a sum
// per bucket) and those of each horse table once, in the same order as the
// subqueries above read them, so every figure comes out to the last bit as
// there; the closing balance is written by the same statement. A server plans
// this far better than twelve correlated subqueries.
const Recalculation& recalcOneOwnerStatement() {
    static const Recalculation statement = [] {
        const QString owner = QStringLiteral("{owner}");
        const QString ownerVat =
            QStringLiteral("(SELECT w.bChargeVAT FROM tOwner w WHERE w.OwnerIR = {owner})");
        auto ownerRows = [&](const char* table, bool credit) {
            QStringList sums;
            for (const BucketRule& b : kBucketRules) {
                sums << QStringLiteral("SUM(CASE WHEN %1 THEN %2 END) AS %3")
                            .arg(QLatin1String(b.test),
                                 withRowVat(ownerRowAmount(credit), ownerVat),
                                 QLatin1String(b.name));
            }
            return QStringLiteral("(SELECT %1 FROM %2 r WHERE r.refOwnerID = %3)")
                .arg(sums.join(QStringLiteral(", ")), QLatin1String(table), owner);
        };
        auto horseRows = [&](const char* table, bool credit) {
            return QStringLiteral("(SELECT SUM(%1) AS x %2)")
                .arg(withRowVat(horseRowShare(credit), ownerVat), horseRowsOf(table, owner));
        };
        QStringList figures;
        for (const BucketRule& b : kBucketRules) {
            QString f =
                QStringLiteral("COALESCE(o.%1, 0) + COALESCE(oc.%2, 0) + COALESCE(ocr.%2, 0)")
                    .arg(QLatin1String(b.previous), QLatin1String(b.name));
            if (&b == &kBucketRules[0]) {
                f += QStringLiteral(" + COALESCE(hc.x, 0) + COALESCE(hcr.x, 0)");
            }
            figures << f + QStringLiteral(" AS ") + QLatin1String(b.name);
        }
        return Recalculation(
            QStringLiteral(
                "UPDATE tOwner SET dblCurrent = v.c, dblThirty = v.t, dblSixty = v.s, "
                "dblNinety = v.n, dblClosingBalance = v.c + v.t + v.s + v.n "
                "FROM (SELECT o.OwnerIR AS id, %1 FROM tOwner o, %2 oc, %3 ocr, %4 hc, %5 hcr "
                "WHERE o.OwnerIR = {owner}) v WHERE tOwner.OwnerIR = v.id")
                .arg(figures.join(QStringLiteral(", ")), ownerRows("tGLOwnerCharge", false),
                     ownerRows("tGLOwnerCredit", true), horseRows("tGLHorseCharge", false),
                     horseRows("tGLHorseCredit", true)));
    }();
    return statement;
}

}  // namespace

void RecalcOwnerBalance(Database& db, qint64 ownerId, double vatRate) {
    const Recalculation& statement = recalcOneOwnerStatement();
    auto recalc = [&] {
        Query q(db, statement.sql);
        statement.bind(q, vatRate, ownerId);
        q.exec();
    };
    // One statement is all or nothing by itself: inside a caller's
    // transaction it needs no savepoint of its own.
    if (db.transactionDepth() > 0) {
        recalc();
        return;
    }
    Transaction tx(db);
    recalc();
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
                      QStringLiteral("o.OwnerIR IN (SELECT refOwnerID FROM tHorseOwner "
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
