#include "ledger/Ledger.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

double firstSystemValue(Database& db, const char* column) {
    return NullToZero(scalar(db, QStringLiteral("SELECT %1 FROM tSystem ORDER BY SystemIR LIMIT 1")
                                     .arg(QLatin1String(column))));
}

// Moves every charged owner of a horse by sign × his share of amount: the
// share is ShareFactor(percentage) × amount, times (1 + rate) when withVat is
// set and the owner is charged VAT. Postings and reversals of horse rows.
void moveHorseOwners(Database& db, qint64 horseId, double amount, bool withVat, double rate,
                     double sign) {
    Query owners(
        db,
        QStringLiteral(
            "SELECT tOwner.OwnerIR, tOwner.bChargeVAT, tHorseOwner.dblPercentage "
            "FROM tOwner INNER JOIN tHorseOwner ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
            "WHERE tHorseOwner.bCharge <> 0 AND tHorseOwner.refHorseID = ? "
            "ORDER BY tHorseOwner.HorseOwnerIR"),
        {horseId});
    owners.exec();
    struct Move {
        qint64 ownerId;
        double delta;
    };
    std::vector<Move> moves;
    while (owners.next()) {
        double share = ShareFactor(owners.dbl(2)) * amount;
        if (withVat && owners.value(1).toLongLong() != 0) {
            share = share * (1 + rate);
        }
        moves.push_back({owners.lng(0), sign * share});
    }
    Query update(db, QStringLiteral("UPDATE tOwner SET dblCurrent = COALESCE(dblCurrent, 0) + ?, "
                                    "dblClosingBalance = COALESCE(dblClosingBalance, 0) + ? "
                                    "WHERE OwnerIR = ?"));
    for (const Move& m : moves) {
        update.bind(m.delta).bind(m.delta).bind(m.ownerId).exec();
    }
}

qint64 insertHorseRow(Database& db, const QString& table, const HorseEntry& e, bool monthly) {
    return insertRow(db, table,
                     {{"refGLAccountNameID", e.accountNameId},
                      {"refHorseID", e.horseId},
                      {"strDescription", e.description},
                      {"dblAmount", e.amount},
                      {"dteDate", e.date},
                      {"bVATCharge", yesNo(e.vat)},
                      {"bDiscountable", yesNo(e.discountable)},
                      {"bMonthly", yesNo(monthly)}});
}

qint64 insertOwnerRow(Database& db, const QString& table, const OwnerEntry& e, bool discountable) {
    return insertRow(db, table,
                     {{"refGLAccountNameID", e.accountNameId},
                      {"refOwnerID", e.ownerId},
                      {"strDescription", e.description},
                      {"dblAmount", e.amount},
                      {"dteDate", e.date},
                      {"bVATCharge", yesNo(e.vat)},
                      {"bDiscountable", yesNo(discountable)},
                      {"bMonthly", 0},
                      {"strBalance", BucketCode(e.bucket)}});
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
    return RateAsFraction(firstSystemValue(db, "dblVAT"));
}

double GetInterestRate(Database& db) {
    return RateAsFraction(firstSystemValue(db, "dblInterestRate"));
}

double ShareFactor(double percentage) {
    return percentage / 100;
}

// ---- Owner balances ----

bool ReadOwnerBalances(Database& db, qint64 ownerId, OwnerBalances* out) {
    Query q(db,
            QStringLiteral("SELECT dblCurrent, dblThirty, dblSixty, dblNinety, dblClosingBalance, "
                           "bChargeVAT FROM tOwner WHERE OwnerIR = ?"),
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
    const qint64 key = insertHorseRow(db, QStringLiteral("tGLHorseCharge"), entry, entry.monthly);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, rate, +1.0);
    tx.commit();
    return key;
}

qint64 PostHorseCredit(Database& db, const HorseEntry& entry) {
    Transaction tx(db);
    const qint64 key = insertHorseRow(db, QStringLiteral("tGLHorseCredit"), entry, false);
    const double rate = GetVatRate(db);
    moveHorseOwners(db, entry.horseId, entry.amount, entry.vat, rate, -1.0);
    tx.commit();
    return key;
}

qint64 PostOwnerCharge(Database& db, const OwnerEntry& entry) {
    Transaction tx(db);
    const qint64 key =
        insertOwnerRow(db, QStringLiteral("tGLOwnerCharge"), entry, entry.discountable);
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
    result.rowId = insertOwnerRow(db, QStringLiteral("tGLOwnerCredit"), entry, false);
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

void RecalcOwnerBalance(Database& db, qint64 ownerId, double vatRate) {
    Transaction tx(db);
    Query owner(db,
                QStringLiteral("SELECT dblPrevCurrent, dblPrevThirty, dblPrevSixty, dblPrevNinety, "
                               "bChargeVAT FROM tOwner WHERE OwnerIR = ?"),
                {ownerId});
    owner.exec();
    if (!owner.next()) {
        return;
    }
    AgedBalances b;
    b.current = owner.dbl(0);
    b.thirty = owner.dbl(1);
    b.sixty = owner.dbl(2);
    b.ninety = owner.dbl(3);
    const bool chargeVat = owner.value(4).toLongLong() != 0;

    // Owner rows: charges as Debit, credits as Credit; identical rows each count.
    Query rows(db,
               QStringLiteral("SELECT dblAmount, 0, bVATCharge, strBalance, GLOwnerChargeIR "
                              "FROM tGLOwnerCharge WHERE refOwnerID = ? "
                              "UNION ALL "
                              "SELECT dblAmount, 1, bVATCharge, strBalance, GLOwnerCreditIR "
                              "FROM tGLOwnerCredit WHERE refOwnerID = ? "
                              "ORDER BY 2, 5"),
               {ownerId, ownerId});
    rows.exec();
    while (rows.next()) {
        const bool isCredit = rows.value(1).toLongLong() != 0;
        const double debit = isCredit ? 0.0 : rows.dbl(0);
        const double credit = isCredit ? rows.dbl(0) : 0.0;
        // A charge of zero or less counts as nothing.
        const double s = debit > 0 ? debit : -credit;
        double& bucket = b[BucketFromCode(rows.str(3))];
        if (rows.value(2).toLongLong() != 0 && chargeVat) {
            bucket += s * vatRate;
        }
        bucket += s;
    }

    // Horse rows of every charged partnership, credits negated, into current.
    Query horses(db,
                 QStringLiteral("SELECT tHorseOwner.dblPercentage, tGLHorseCharge.dblAmount, "
                                "tGLHorseCharge.bVATCharge, tHorseOwner.HorseOwnerIR, 0, "
                                "tGLHorseCharge.GLHorseChargeIR "
                                "FROM tHorseOwner INNER JOIN tGLHorseCharge "
                                "ON tGLHorseCharge.refHorseID = tHorseOwner.refHorseID "
                                "WHERE tHorseOwner.refOwnerID = ? AND tHorseOwner.bCharge <> 0 "
                                "UNION ALL "
                                "SELECT tHorseOwner.dblPercentage, -tGLHorseCredit.dblAmount, "
                                "tGLHorseCredit.bVATCharge, tHorseOwner.HorseOwnerIR, 1, "
                                "tGLHorseCredit.GLHorseCreditIR "
                                "FROM tHorseOwner INNER JOIN tGLHorseCredit "
                                "ON tGLHorseCredit.refHorseID = tHorseOwner.refHorseID "
                                "WHERE tHorseOwner.refOwnerID = ? AND tHorseOwner.bCharge <> 0 "
                                "ORDER BY 4, 5, 6"),
                 {ownerId, ownerId});
    horses.exec();
    while (horses.next()) {
        const double share = horses.dbl(1) * horses.dbl(0) / 100;
        b.current += share;
        if (horses.value(2).toLongLong() != 0 && chargeVat) {
            b.current += share * vatRate;
        }
    }

    execSql(db,
            QStringLiteral(
                "UPDATE tOwner SET dblCurrent = ?, dblThirty = ?, dblSixty = ?, dblNinety = ?, "
                "dblClosingBalance = ? WHERE OwnerIR = ?"),
            {b.current, b.thirty, b.sixty, b.ninety, b.total(), ownerId});
    tx.commit();
}

void RecalcHorseOwners(Database& db, qint64 horseId) {
    Transaction tx(db);
    const double rate = GetVatRate(db);
    Query owners(db,
                 QStringLiteral("SELECT tOwner.OwnerIR FROM tOwner INNER JOIN tHorseOwner "
                                "ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                                "WHERE tHorseOwner.bCharge <> 0 AND tHorseOwner.refHorseID = ? "
                                "ORDER BY tHorseOwner.HorseOwnerIR"),
                 {horseId});
    owners.exec();
    std::vector<qint64> ownerIds;
    while (owners.next()) {
        ownerIds.push_back(owners.lng(0));
    }
    for (qint64 ownerId : ownerIds) {
        RecalcOwnerBalance(db, ownerId, rate);
    }
    tx.commit();
}

// ---- Invoice numbers and message ----

qint64 GetOwnerInvoiceNo(Database& db, qint64 ownerId) {
    Transaction tx(db);
    Query owner(db, QStringLiteral("SELECT lngMonthInvNo FROM tOwner WHERE OwnerIR = ?"),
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
        QStringLiteral("SELECT SystemIR, lngNextInvoiceNo FROM tSystem ORDER BY SystemIR LIMIT 1"));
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
