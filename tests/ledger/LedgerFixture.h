/*
 * A test base that seeds the default records after the base set-up, then writes owners, horses and
 * partnerships straight into their tables and sets the VAT and interest rates. It reads an owner's
 * stored balances back and builds horse and owner entries with a fixed date and description, ready
 * for posting. Per-fixture counters give each owner surname and horse name a distinct number.
 * EXPECT_BALANCES checks all four buckets and the closing balance to within 1e-9.
 */
#pragma once
// A small yard for ledger tests: owners with opening buckets, horses,
// partnerships and the rates, written straight into the tables.

#include "ledger/Ledger.h"
#include "support/TestDb.h"

namespace kelvo::test {

class LedgerFixture : public DbTest {
  protected:
    // The base set-up runs first, so the defaults go into the database it has just prepared.
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }

    // Updates every tSystem row. The interest rate falls back to zero when a test sets only VAT.
    void setRates(double vat, double interest = 0.0) {
        execSql(db, QStringLiteral("UPDATE tSystem SET dblVAT = ?, dblInterestRate = ?"),
                {vat, interest});
    }

    // An owner created with opening buckets: they go into both the buckets and
    // last month's buckets, as the owner window does.
    qint64 addOwner(bool chargeVat, const AgedBalances& opening = {}) {
        // The opening total becomes both the opening and the closing balance, so a new owner
        // starts with the closing balance equal to the sum of the buckets.
        const double total = opening.total();
        return insertRow(db, QStringLiteral("tOwner"),
                         {{"strSurname", QStringLiteral("Owner %1").arg(++m_owners)},
                          {"bChargeVAT", yesNo(chargeVat)},
                          {"dblCurrent", opening.current},
                          {"dblThirty", opening.thirty},
                          {"dblSixty", opening.sixty},
                          {"dblNinety", opening.ninety},
                          {"dblPrevCurrent", opening.current},
                          {"dblPrevThirty", opening.thirty},
                          {"dblPrevSixty", opening.sixty},
                          {"dblPrevNinety", opening.ninety},
                          {"dblOpeningBalance", total},
                          {"dblClosingBalance", total}});
    }

    // The counter is pre-incremented, so the first horse of a test is "HORSE 1".
    qint64 addHorse() {
        return insertRow(db, QStringLiteral("tHorse"),
                         {{"strName", QStringLiteral("HORSE %1").arg(++m_horses)}, {"bStatus", 1}});
    }

    // The percentage is stored as given and is never checked against the horse's other partners.
    // Pass charge=false to make a partnership that is not charged.
    qint64 addPartner(qint64 horse, qint64 owner, double percentage, bool charge = true) {
        return insertRow(db, QStringLiteral("tHorseOwner"),
                         {{"refHorseID", horse},
                          {"refOwnerID", owner},
                          {"dblPercentage", percentage},
                          {"bCharge", yesNo(charge)}});
    }

    // A missing owner is recorded as a non-fatal failure, and a default-built OwnerBalances is
    // returned so the test can go on.
    OwnerBalances balances(qint64 owner) {
        OwnerBalances b;
        if (!ReadOwnerBalances(db, owner, &b)) {
            ADD_FAILURE() << "no owner " << owner;
        }
        return b;
    }

    // Only the horse, the amount and the VAT flag vary. The account, description and date are the
    // same for every entry.
    static HorseEntry horseEntry(qint64 horse, double amount, bool vat = false) {
        HorseEntry e;
        e.horseId = horse;
        e.accountNameId = 4;
        e.description = QStringLiteral("Livery");
        e.amount = amount;
        e.date = QStringLiteral("2011/05/15");
        e.vat = vat;
        return e;
    }

    // With no bucket given, the entry goes to the current bucket.
    static OwnerEntry ownerEntry(qint64 owner, double amount, Bucket bucket = Bucket::Current,
                                 bool vat = false) {
        OwnerEntry e;
        e.ownerId = owner;
        e.accountNameId = 3;
        e.description = QStringLiteral("Payment - Thank You");
        e.amount = amount;
        e.date = QStringLiteral("2011/05/15");
        e.vat = vat;
        e.bucket = bucket;
        return e;
    }

  private:
    // These start at zero for each fixture, so names repeat across tests but never within one
    // test.
    int m_owners = 0;
    int m_horses = 0;
};

// Compares every bucket and the closing balance.
#define EXPECT_BALANCES(actual, cur, thi, six, nin, clo)           \
    do {                                                           \
        const ::kelvo::OwnerBalances b_ = (actual);                \
        EXPECT_NEAR(b_.buckets.current, (cur), 1e-9) << "current"; \
        EXPECT_NEAR(b_.buckets.thirty, (thi), 1e-9) << "thirty";   \
        EXPECT_NEAR(b_.buckets.sixty, (six), 1e-9) << "sixty";     \
        EXPECT_NEAR(b_.buckets.ninety, (nin), 1e-9) << "ninety";   \
        EXPECT_NEAR(b_.closing, (clo), 1e-9) << "closing";         \
    } while (0)

}  // namespace kelvo::test
