#include "ledger/Ledger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "common/Audit.h"
#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

// What each charged owner of the given horse rows is moved by (cents): his
// whole-cent share of each row (HorseSharesSql) with VAT on the share where
// the row bears VAT and he is charged VAT, credits negated. The text ends in
// the CTE "moves(owner, delta)". The shares' '?' come first, then the rate
// (in millionths; a shares' cents are never below zero).
QString ownerMovesSql(const QString& rowsSql, const QString& horses,
                      const QString& rate = QStringLiteral("?")) {
    return HorseSharesSql(rowsSql, horses) +
           QStringLiteral(
               ", moves AS (SELECT s.owner AS owner, SUM(s.sg * (s.cents + CASE WHEN s.vat <> 0 "
               "AND o.bChargeVAT <> 0 THEN %1 ELSE 0 END)) AS delta FROM shares s "
               "JOIN tOwner o ON o.OwnerIR = s.owner GROUP BY s.owner)")
               .arg(QStringLiteral("(CAST(s.cents AS BIGINT) * CAST(%1 AS BIGINT) + 500000) / 1000000")
                        .arg(rate));
}

// Moves every charged owner of a horse by sign x his share of amount (with
// VAT where due), in one statement: postings and reversals of horse rows.
// Current and closing move by the same whole cents.
void moveHorseOwners(Database& db, qint64 horseId, double amount, bool withVat, double rate,
                     double sign) {
    static const QString sql = [] {
        const QString one = QStringLiteral(
            "SELECT 0 AS kind, 0 AS k, CAST(? AS BIGINT) AS horse, CAST(? AS DOUBLE PRECISION) "
            "AS amount, 1 AS sg, CAST(? AS BIGINT) AS vat");
        return QStringLiteral("WITH ") + ownerMovesSql(one, QStringLiteral("{horse} = ?")) +
               QStringLiteral(" UPDATE tOwner SET dblCurrent = %1, dblClosingBalance = %2 "
                              "FROM moves WHERE tOwner.OwnerIR = moves.owner")
                   .arg(FromCentsSql(CentsSql(QStringLiteral("tOwner.dblCurrent")) +
                                     QStringLiteral(" + CAST(? AS BIGINT) * moves.delta")),
                        FromCentsSql(CentsSql(QStringLiteral("tOwner.dblClosingBalance")) +
                                     QStringLiteral(" + CAST(? AS BIGINT) * moves.delta")));
    }();
    const qint64 direction = sign < 0 ? -1 : 1;
    Query update(db, sql);
    update.bind(horseId)
        .bind(horseId)
        .bind(amount)
        .bind(yesNo(withVat))
        .bind(RateMillionths(withVat ? rate : 0.0))
        .bind(direction)
        .bind(direction)
        .exec();
}

// Moves the charged owners of the horse rows rowsSql selects (columns as
// HorseSharesSql takes them; its '?' bound to rowValues) by their shares with
// VAT where due, in one statement. horses limits the partnership lines read
// ("{horse}" the column) and has no '?'.
void moveOwnersByRows(Database& db, const QString& rowsSql, const QString& horses,
                      const QVariantList& rowValues, double rate) {
    const QString sql =
        QStringLiteral("WITH ") + ownerMovesSql(rowsSql, horses) +
        QStringLiteral(" UPDATE tOwner SET dblCurrent = %1, dblClosingBalance = %2 "
                       "FROM moves WHERE tOwner.OwnerIR = moves.owner")
            .arg(FromCentsSql(CentsSql(QStringLiteral("tOwner.dblCurrent")) +
                              QStringLiteral(" + moves.delta")),
                 FromCentsSql(CentsSql(QStringLiteral("tOwner.dblClosingBalance")) +
                              QStringLiteral(" + moves.delta")));
    Query update(db, sql);
    for (const QVariant& v : rowValues) {
        update.bind(v);
    }
    update.bind(RateMillionths(rate)).exec();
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

StoredRow readStoredRow(Database& db, Query& q, const char* table, const char* keyColumn) {
    if (!q.next()) {
        throw DbError(QStringLiteral("The new ledger row did not return its key."));
    }
    const StoredRow row{q.lng(0), RateAsFraction(q.dbl(1))};
    // The posting's row is what a lost answer to its COMMIT is settled by.
    InsertedRow& first = db.firstInserted();
    if (db.transactionDepth() > 0 && first.key == 0 && row.key != 0) {
        first = {QLatin1String(table), QLatin1String(keyColumn), row.key, db.transactionDepth()};
    }
    return row;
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
    return credit ? readStoredRow(db, q, "tGLHorseCredit", "GLHorseCreditIR")
                  : readStoredRow(db, q, "tGLHorseCharge", "GLHorseChargeIR");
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
    return credit ? readStoredRow(db, q, "tGLOwnerCredit", "GLOwnerCreditIR")
                  : readStoredRow(db, q, "tGLOwnerCharge", "GLOwnerChargeIR");
}

// Moves one bucket of an owner and his closing balance by sign x amount, in
// the statement itself (a delta on the row as it is, so a change another
// computer committed meanwhile is kept). The amount is taken to whole cents,
// with VAT (RateOfCents, worked out here) when withVat is set and the owner
// is charged VAT.
void moveOwnerBucket(Database& db, qint64 ownerId, Bucket bucket, double amount, bool withVat,
                     double rate, char sign) {
    static const QString amountSql = QStringLiteral(
        "(CASE WHEN bChargeVAT <> 0 THEN CAST(? AS BIGINT) ELSE CAST(? AS BIGINT) END)");
    auto text = [](const char* column, char op) {
        const QString c = QLatin1String(column);
        return QStringLiteral("UPDATE tOwner SET %1 = %2, dblClosingBalance = %3 WHERE OwnerIR = ?")
            .arg(c,
                 FromCentsSql(CentsSql(c) + QStringLiteral(" %1 ").arg(QChar::fromLatin1(op)) +
                              amountSql),
                 FromCentsSql(CentsSql(QStringLiteral("dblClosingBalance")) +
                              QStringLiteral(" %1 ").arg(QChar::fromLatin1(op)) + amountSql));
    };
    static const std::array<QString, 8> sql = {text("dblCurrent", '+'), text("dblThirty", '+'),
                                               text("dblSixty", '+'),   text("dblNinety", '+'),
                                               text("dblCurrent", '-'), text("dblThirty", '-'),
                                               text("dblSixty", '-'),   text("dblNinety", '-')};
    const qint64 cents = ToCents(amount);
    const qint64 vatCents = withVat ? cents + RateOfCents(cents, RateMillionths(rate)) : cents;
    Query q(db, sql[size_t(int(bucket) + (sign == '-' ? 4 : 0))]);
    for (int i = 0; i < 2; ++i) {
        q.bind(vatCents).bind(cents);
    }
    q.bind(ownerId).exec();
}

// An amount with VAT as a VAT-charged owner pays it: whole cents plus the
// VAT on them.
double withVatCents(double amount, double rate) {
    const qint64 cents = ToCents(amount);
    return FromCents(cents + RateOfCents(cents, RateMillionths(rate)));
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
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? RETURNING %3, %4, strDescription, dteDate")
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
        const double d = vat && owner.chargeVat ? withVatCents(amount, rate) : RoundCents(amount);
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
            {RoundCents(b.buckets.current), RoundCents(b.buckets.thirty),
             RoundCents(b.buckets.sixty), RoundCents(b.buckets.ninety), RoundCents(b.closing),
             ownerId});
}

// ---- Postings ----

namespace {

// Every posting is of an amount above 0.00 in whole cents; anything else is
// refused before a row is written (the windows refuse it first, naming the
// field).
void refuseUnpostable(double amount) {
    const QString problem = PostedAmountProblem(amount);
    if (!problem.isEmpty()) {
        throw DbError(problem);
    }
}

// A bucket as the audit trail names it.
QString bucketName(Bucket bucket) {
    switch (bucket) {
        case Bucket::Thirty:
            return QStringLiteral("30 days");
        case Bucket::Sixty:
            return QStringLiteral("60 days");
        case Bucket::Ninety:
            return QStringLiteral("90 days");
        case Bucket::Current:
            break;
    }
    return QStringLiteral("Current");
}

// A ledger row's figures and flags as the audit trail keeps them.
QString rowFigures(double amount, bool vat, const QString& date, const QString& bucket) {
    QString text = QStringLiteral("Amount %1; VAT %2; Date %3")
                       .arg(AuditMoney(amount), AuditFlag(vat), date);
    if (!bucket.isEmpty()) {
        text += QStringLiteral("; Balance %1").arg(bucket);
    }
    return text;
}

void auditPosting(Database& db, const char* kind, const char* table, qint64 key,
                  qint64 ownerId, qint64 horseId, double amount, bool vat, const QString& date,
                  const QString& bucket, const QString& description) {
    AuditEntry e;
    e.kind = QLatin1String(kind);
    e.table = QLatin1String(table);
    e.record = key;
    e.ownerId = ownerId;
    e.horseId = horseId;
    e.amount = amount;
    e.after = rowFigures(amount, vat, date, bucket);
    e.description = description;
    WriteAudit(db, e);
}

// The deleted row's values as deleteLedgerRow returned them: the subject's
// key first, its amount second, VAT third, description and date last.
void auditDeletion(Database& db, const char* kind, const char* table, qint64 key, bool owner,
                   const std::vector<QVariant>& row, const QString& bucket) {
    AuditEntry e;
    e.kind = QLatin1String(kind);
    e.table = QLatin1String(table);
    e.record = key;
    (owner ? e.ownerId : e.horseId) = row[0].toLongLong();
    e.amount = NullToZero(row[1]);
    e.before = rowFigures(e.amount, row[2].toLongLong() != 0,
                          NullToEmpty(row[row.size() - 1]), bucket);
    e.description = NullToEmpty(row[row.size() - 2]);
    WriteAudit(db, e);
}

}  // namespace

//
// Each is one transaction of as few statements as the rule allows: the row's
// INSERT also reads the VAT rate, and balances move by deltas worked out in
// the UPDATE itself where no figure needs to come back.

qint64 PostHorseCharge(Database& db, const HorseEntry& entry) {
    refuseUnpostable(entry.amount);
    Transaction tx(db);
    const StoredRow row = insertHorseRow(db, false, entry, entry.monthly);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, row.vatRate, +1.0);
    auditPosting(db, audit::kHorseChargePosted, "tGLHorseCharge", row.key, 0, entry.horseId,
                 entry.amount, entry.vat, entry.date, {}, entry.description);
    tx.commit();
    return row.key;
}

qint64 PostHorseCredit(Database& db, const HorseEntry& entry) {
    refuseUnpostable(entry.amount);
    Transaction tx(db);
    const StoredRow row = insertHorseRow(db, true, entry, false);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, row.vatRate, -1.0);
    auditPosting(db, audit::kHorseCreditPosted, "tGLHorseCredit", row.key, 0, entry.horseId,
                 entry.amount, entry.vat, entry.date, {}, entry.description);
    tx.commit();
    return row.key;
}

qint64 PostOwnerCharge(Database& db, const OwnerEntry& entry) {
    refuseUnpostable(entry.amount);
    Transaction tx(db);
    const StoredRow row = insertOwnerRow(db, false, entry, entry.discountable);
    // A charge of zero or less counts as nothing, as in the recalculation.
    if (entry.amount > 0) {
        moveOwnerBucket(db, entry.ownerId, entry.bucket, entry.amount, entry.vat, row.vatRate, '+');
    }
    auditPosting(db, audit::kOwnerChargePosted, "tGLOwnerCharge", row.key, entry.ownerId, 0,
                 entry.amount, entry.vat, entry.date, bucketName(entry.bucket), entry.description);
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
                    "UPDATE tOwner SET dblCurrent = round(%1, 2), dblThirty = round(%2, 2), "
                    "dblSixty = round(%3, 2), dblNinety = round(%4, 2), "
                    "dblClosingBalance = round(a.cl - a.amt, 2) FROM a "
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
    const double plain = RoundCents(entry.amount);
    const double withVat = entry.vat ? withVatCents(entry.amount, row.vatRate) : plain;
    Query q(db, creditThroughBucketsSql(entry.bucket), {withVat, plain, entry.ownerId});
    q.exec();
    if (q.next()) {
        AgedBalances before;
        before.current = q.dbl(0);
        before.thirty = q.dbl(1);
        before.sixty = q.dbl(2);
        before.ninety = q.dbl(3);
        const bool chargeVat = q.value(5).toLongLong() != 0;
        result.stoppedAt =
            ApplyCreditToBuckets(before, entry.bucket, chargeVat && entry.vat ? withVat : plain);
    }
    auditPosting(db, audit::kOwnerCreditPosted, "tGLOwnerCredit", row.key, entry.ownerId, 0,
                 entry.amount, entry.vat, entry.date, bucketName(entry.bucket), entry.description);
    tx.commit();
    return result;
}

}  // namespace

OwnerCreditResult PostOwnerCredit(Database& db, const OwnerEntry& entry) {
    refuseUnpostable(entry.amount);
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
        const double amount = entry.vat && owner.chargeVat ? withVatCents(entry.amount, rate)
                                                           : RoundCents(entry.amount);
        result.stoppedAt = ApplyCreditToBuckets(owner.buckets, entry.bucket, amount);
        owner.closing = owner.closing - amount;
        WriteOwnerBalances(db, entry.ownerId, owner);
    }
    // The row keeps the bucket chosen, not the one where the credit stopped.
    result.rowId = insertOwnerRow(db, true, entry, false).key;
    auditPosting(db, audit::kOwnerCreditPosted, "tGLOwnerCredit", result.rowId, entry.ownerId,
                 0, entry.amount, entry.vat, entry.date, bucketName(entry.bucket),
                 entry.description);
    tx.commit();
    return result;
}

std::optional<HorseEntry> ReadHorseChargeRow(Database& db, qint64 glHorseChargeIR) {
    Query q(db,
            QStringLiteral("SELECT refHorseID, refGLAccountNameID, strDescription, dblAmount, "
                           "dteDate, bVATCharge, bDiscountable, bMonthly FROM tGLHorseCharge "
                           "WHERE GLHorseChargeIR = ?"),
            {glHorseChargeIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    HorseEntry e;
    e.horseId = q.lng(0);
    e.accountNameId = q.lng(1);
    e.description = q.str(2);
    e.amount = q.dbl(3);
    e.date = q.str(4);
    e.vat = q.lng(5) != 0;
    e.discountable = q.lng(6) != 0;
    e.monthly = q.lng(7) != 0;
    return e;
}

void MoveOwnersForHorseRows(Database& db, HorseRows table, const std::vector<qint64>& rowKeys) {
    if (rowKeys.empty()) {
        return;
    }
    QStringList keys;
    keys.reserve(qsizetype(rowKeys.size()));
    for (qint64 k : rowKeys) {
        keys << QString::number(k);
    }
    QString name = QStringLiteral("tGLHorseCharge");
    QString amount = QStringLiteral("r.dblAmount");
    QString sign = QStringLiteral("1");
    if (table == HorseRows::CurrentCredits) {
        name = QStringLiteral("tGLHorseCredit");
        sign = QStringLiteral("-1");
    } else if (table == HorseRows::HistoryCharges) {
        name = QStringLiteral("tMonthHorseCharge");
        amount = RecurringAmountSql(QStringLiteral("r"));
    }
    const QString key = name.mid(1) + QStringLiteral("IR");
    const QString list = keys.join(QLatin1Char(','));
    const QString rows =
        QStringLiteral(
            "SELECT 0 AS kind, r.%2 AS k, r.refHorseID AS horse, %5 AS amount, %4 AS sg, "
            "r.bVATCharge AS vat FROM %1 r WHERE r.%2 IN (%3)")
            .arg(name, key, list, sign, amount);
    const QString horses =
        QStringLiteral("{horse} IN (SELECT r.refHorseID FROM %1 r WHERE r.%2 IN (%3))")
            .arg(name, key, list);
    Transaction tx(db);
    moveOwnersByRows(db, rows, horses, {}, GetVatRate(db));
    tx.commit();
}

QString RecurringAmountSql(const QString& alias) {
    return QStringLiteral("CASE WHEN %1.dblOriginalAmt > 0 THEN %1.dblOriginalAmt ELSE %1.dblAmount END")
        .arg(alias);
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
    auditDeletion(db, audit::kOwnerChargeDeleted, "tGLOwnerCharge", glOwnerChargeIR, true, *row,
                  bucketName(BucketFromCode(NullToEmpty((*row)[3]))));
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
    auditDeletion(db, audit::kOwnerCreditDeleted, "tGLOwnerCredit", glOwnerCreditIR, true, *row,
                  bucketName(BucketFromCode(NullToEmpty((*row)[3]))));
    // A receipt posted from a bank statement line frees that line again.
    execSql(db,
            QStringLiteral("UPDATE tBankLine SET strStatus = 'Open', refReceiptID = NULL "
                           "WHERE refReceiptID = ?"),
            {glOwnerCreditIR});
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
    auditDeletion(db, audit::kHorseChargeDeleted, "tGLHorseCharge", glHorseChargeIR, false, *row,
                  {});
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
    auditDeletion(db, audit::kHorseCreditDeleted, "tGLHorseCredit", glHorseCreditIR, false, *row,
                  {});
    tx.commit();
    return true;
}

// ---- Recalculation ----

namespace {

// The rule, written once for every form of the recalculation below:
//
// Owner rows go into their own bucket ("N", "S", "T" in either case, anything
// else current): a charge counts when above zero, a credit always, negated;
// each in whole cents, with VAT on those cents where the row bears VAT and
// the owner is charged VAT. Horse rows go into current as each charged
// owner's whole-cent share (HorseSharesSql), VAT on the share likewise,
// credits negated. Each bucket is last month's bucket plus these, in cents;
// the closing balance is current + thirty + sixty + ninety.
//
// In the statement texts "{rate}" stands for the VAT rate (in millionths) and
// "{key}" for the key the owners are chosen by; Recalculation turns them into
// bound values.

struct BucketRule {
    const char* previous;  // last month's bucket
    const char* test;      // an owner row (x) of this bucket
    const char* name;      // column of the figures
};
constexpr BucketRule kBucketRules[] = {
    {"dblPrevCurrent", "UPPER(COALESCE(x.b, '')) NOT IN ('N', 'S', 'T')", "c"},
    {"dblPrevThirty", "UPPER(x.b) = 'T'", "t"},
    {"dblPrevSixty", "UPPER(x.b) = 'S'", "s"},
    {"dblPrevNinety", "UPPER(x.b) = 'N'", "n"}};

// A statement with "{rate}" and "{key}" stand-ins, as text with '?' and the
// order in which the two values are bound.
struct Recalculation {
    QString sql;
    std::vector<bool> rateAt;  // per '?': the rate (true) or the key

    explicit Recalculation(QString text) {
        static const QRegularExpression standIn(QStringLiteral("\\{(rate|key)\\}"));
        auto it = standIn.globalMatch(text);
        while (it.hasNext()) {
            rateAt.push_back(it.next().captured(1) == QLatin1String("rate"));
        }
        text.replace(standIn, QStringLiteral("?"));
        sql = std::move(text);
    }
    void bind(Query& q, qint64 rateMillionths, qint64 key) const {
        for (bool isRate : rateAt) {
            q.bind(isRate ? rateMillionths : key);
        }
    }
};

// Which owners a recalculation takes: conditions on an owner key column and
// on a horse key column (the horses whose rows reach those owners).
struct OwnerChoice {
    QString owners;  // with "%1" for the column
    QString horses;  // with "%1" for the column
};

const OwnerChoice& everyOwner() {
    static const OwnerChoice c{QStringLiteral("1 = 1"), QStringLiteral("1 = 1")};
    return c;
}
const OwnerChoice& oneOwner() {
    static const OwnerChoice c{
        QStringLiteral("%1 = {key}"),
        QStringLiteral("%1 IN (SELECT hx.refHorseID FROM tHorseOwner hx WHERE hx.bCharge <> 0 "
                       "AND hx.refOwnerID = {key})")};
    return c;
}
const OwnerChoice& ownersOfHorse() {
    static const OwnerChoice c{
        QStringLiteral("%1 IN (SELECT hy.refOwnerID FROM tHorseOwner hy WHERE hy.bCharge <> 0 "
                       "AND hy.refHorseID = {key})"),
        QStringLiteral("%1 IN (SELECT hx.refHorseID FROM tHorseOwner hx WHERE hx.bCharge <> 0 "
                       "AND hx.refOwnerID IN (SELECT hy.refOwnerID FROM tHorseOwner hy "
                       "WHERE hy.bCharge <> 0 AND hy.refHorseID = {key}))")};
    return c;
}

Recalculation recalcStatement(const OwnerChoice& choice) {
    const auto fill = [](QString condition, const char* column) {
        return condition.replace(QLatin1String("%1"), QLatin1String(column));
    };
    const auto owners = [&](const char* column) { return fill(choice.owners, column); };
    const auto horses = [&](const char* column) { return fill(choice.horses, column); };
    const QString horseRows =
        QStringLiteral(
            "SELECT 0 AS kind, r.GLHorseChargeIR AS k, r.refHorseID AS horse, r.dblAmount AS "
            "amount, 1 AS sg, r.bVATCharge AS vat FROM tGLHorseCharge r WHERE %1 "
            "UNION ALL SELECT 1 AS kind, r.GLHorseCreditIR AS k, r.refHorseID AS horse, "
            "r.dblAmount AS amount, -1 AS sg, r.bVATCharge AS vat FROM tGLHorseCredit r "
            "WHERE %1")
            .arg(horses("r.refHorseID"));
    const QString cents = CentsSql(QStringLiteral("r.dblAmount"));
    // Owner rows: the bucket code, the cents (never below zero) and their sign.
    const QString ownerRows =
        QStringLiteral(
            "ownRows AS (SELECT r.refOwnerID AS owner, r.strBalance AS b, CASE WHEN "
            "r.dblAmount > 0 THEN %1 ELSE 0 END AS c, 1 AS sg, r.bVATCharge AS vat "
            "FROM tGLOwnerCharge r WHERE %2 "
            "UNION ALL SELECT r.refOwnerID AS owner, r.strBalance AS b, ABS(%1) AS c, "
            "CASE WHEN r.dblAmount < 0 THEN 1 ELSE -1 END AS sg, r.bVATCharge AS vat "
            "FROM tGLOwnerCredit r WHERE %2)")
            .arg(cents, owners("r.refOwnerID"));
    QStringList sums;
    for (const BucketRule& b : kBucketRules) {
        sums << QStringLiteral("SUM(CASE WHEN %1 THEN x.amt ELSE 0 END) AS %2")
                    .arg(QLatin1String(b.test), QLatin1String(b.name));
    }
    const QString ownerSums =
        QStringLiteral(
            "ownSums AS (SELECT x.owner, %1 FROM (SELECT r.owner, r.b, r.sg * (r.c + CASE WHEN "
            "r.vat <> 0 AND o.bChargeVAT <> 0 THEN (CAST(r.c AS BIGINT) * CAST({rate} AS BIGINT) + "
            "500000) / 1000000 ELSE 0 END) "
            "AS amt FROM ownRows r JOIN tOwner o ON o.OwnerIR = r.owner) x GROUP BY x.owner)")
            .arg(sums.join(QStringLiteral(", ")));
    QStringList figures;
    for (const BucketRule& b : kBucketRules) {
        QString f = QStringLiteral("%1 + COALESCE(os.%2, 0)")
                        .arg(CentsSql(QStringLiteral("o.") + QLatin1String(b.previous)),
                             QLatin1String(b.name));
        if (&b == &kBucketRules[0]) {
            f += QStringLiteral(" + COALESCE(mv.delta, 0)");
        }
        figures << f + QStringLiteral(" AS ") + QLatin1String(b.name);
    }
    const QString v = FromCentsSql(QStringLiteral("v.%1"));
    return Recalculation(
        QStringLiteral("WITH ") +
        ownerMovesSql(horseRows, horses("{horse}"), QStringLiteral("{rate}")) +
        QStringLiteral(", %1, %2, v AS (SELECT o.OwnerIR AS id, %3 FROM tOwner o "
                       "LEFT JOIN ownSums os ON os.owner = o.OwnerIR "
                       "LEFT JOIN moves mv ON mv.owner = o.OwnerIR WHERE %4) "
                       "UPDATE tOwner SET dblCurrent = %5, dblThirty = %6, dblSixty = %7, "
                       "dblNinety = %8, dblClosingBalance = %9 FROM v "
                       "WHERE tOwner.OwnerIR = v.id")
            .arg(ownerRows, ownerSums, figures.join(QStringLiteral(", ")), owners("o.OwnerIR"),
                 v.arg(QStringLiteral("c")), v.arg(QStringLiteral("t")), v.arg(QStringLiteral("s")),
                 v.arg(QStringLiteral("n")), FromCentsSql(QStringLiteral("v.c + v.t + v.s + v.n"))));
}

void recalcOwners(Database& db, const OwnerChoice& choice, double vatRate, qint64 key) {
    static const Recalculation all = recalcStatement(everyOwner());
    static const Recalculation one = recalcStatement(oneOwner());
    static const Recalculation horse = recalcStatement(ownersOfHorse());
    const Recalculation& statement =
        &choice == &everyOwner() ? all : (&choice == &oneOwner() ? one : horse);
    Query q(db, statement.sql);
    statement.bind(q, RateMillionths(vatRate), key);
    q.exec();
}

}  // namespace

void RecalcOwnerBalance(Database& db, qint64 ownerId, double vatRate) {
    // One statement is all or nothing by itself: inside a caller's
    // transaction it needs no savepoint of its own.
    if (db.transactionDepth() > 0) {
        recalcOwners(db, oneOwner(), vatRate, ownerId);
        return;
    }
    Transaction tx(db);
    recalcOwners(db, oneOwner(), vatRate, ownerId);
    tx.commit();
}

void RecalcAllOwners(Database& db, double vatRate) {
    Transaction tx(db);
    recalcOwners(db, everyOwner(), vatRate, 0);
    tx.commit();
}

void RecalcHorseOwners(Database& db, qint64 horseId) {
    // Each distinct charged owner of the horse once, the VAT rate read once.
    Transaction tx(db);
    recalcOwners(db, ownersOfHorse(), GetVatRate(db), horseId);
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

// ---- Upgrade to whole cents ----

namespace {

struct StoredFigures {
    QString name;
    std::array<double, 5> values{};  // current, thirty, sixty, ninety, closing
};

std::map<qint64, StoredFigures> readStoredFigures(Database& db) {
    std::map<qint64, StoredFigures> out;
    Query q(db, QStringLiteral("SELECT OwnerIR, strSurname, strFName, dblCurrent, dblThirty, "
                               "dblSixty, dblNinety, dblClosingBalance FROM tOwner"));
    q.exec();
    while (q.next()) {
        StoredFigures f;
        f.name = QStringLiteral("%1, %2").arg(q.str(1), q.str(2));
        for (int i = 0; i < 5; ++i) {
            f.values[size_t(i)] = q.dbl(3 + i);
        }
        out.emplace(q.lng(0), f);
    }
    return out;
}

// An older yard's balances under the whole-cent rule: last month's buckets
// and the opening balance taken to cents, every owner recalculated from the
// rows, and the owners whose figures moved listed in a log beside the data
// file (appended; the data folder's "KelvoData-upgrade.log").
void upgradeToWholeCents(Database& db) {
    const auto before = readStoredFigures(db);
    QStringList sets;
    for (const char* column : {"dblPrevCurrent", "dblPrevThirty", "dblPrevSixty", "dblPrevNinety",
                               "dblOpeningBalance"}) {
        const QString c = QLatin1String(column);
        sets << QStringLiteral("%1 = %2").arg(c, FromCentsSql(CentsSql(c)));
    }
    execSql(db, QStringLiteral("UPDATE tOwner SET %1").arg(sets.join(QStringLiteral(", "))));
    recalcOwners(db, everyOwner(), GetVatRate(db), 0);
    const auto after = readStoredFigures(db);
    QStringList lines;
    static const char* const kNames[] = {"current", "thirty", "sixty", "ninety", "closing"};
    for (const auto& [owner, was] : before) {
        const auto now = after.find(owner);
        if (now == after.end() || now->second.values == was.values) {
            continue;
        }
        QStringList changes;
        for (size_t i = 0; i < 5; ++i) {
            if (was.values[i] != now->second.values[i]) {
                changes << QStringLiteral("%1 %2 -> %3")
                               .arg(QLatin1String(kNames[i]),
                                    QString::number(was.values[i], 'f', 6),
                                    QString::number(now->second.values[i], 'f', 2));
            }
        }
        lines << QStringLiteral("%1 %2: %3").arg(owner).arg(was.name, changes.join(QStringLiteral("; ")));
    }
    if (lines.isEmpty() || db.dataDir().isEmpty()) {
        return;
    }
    QFile log(QDir(db.dataDir()).filePath(QStringLiteral("KelvoData-upgrade.log")));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QTextStream out(&log);
        out << QDateTime::currentDateTime().toString(Qt::ISODate)
            << " Balances recalculated in whole cents; owners whose figures moved:\n";
        for (const QString& l : lines) {
            out << "  " << l << "\n";
        }
    }
}

}  // namespace

void RegisterLedgerUpgrades() {
    RegisterUpgradeStep(6, upgradeToWholeCents);
}

}  // namespace kelvo
