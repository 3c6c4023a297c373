/*
 * Tests the shared ledger routines on owners' aged balances (current, thirty, sixty and ninety
 * days) and on their charge and credit rows. A table of edge cases runs each case on a new
 * fixture, and the tests after it cover the rates and share factors, a credit's walk through the
 * buckets, owners that do not exist, single-transaction atomicity and the start-up tidy of
 * negligible balances. The credit test checks the posted figures against ApplyCreditToBuckets run
 * in memory, so that rule and the posting have to stay in step.
 */
#include <QSqlQuery>
#include <functional>

#include "common/ui/WindowRegistry.h"
#include "common/Money.h"
#include "ledger/Ledger.h"
#include "support/RefusedWrites.h"
#include "tests/ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

// ---- The edge cases of the shared ledger routines, one fresh yard each ----

class LedgerEdgeCases;

// The name becomes the gtest test name through the generator below, so it has to be unique and
// made only of letters, digits and underscores.
struct EdgeCase {
    const char* name;
    std::function<void(LedgerEdgeCases&)> run;
};

// The using declarations make these members public in this class, so that the lambdas in
// kEdgeCases, which are not members, can call them through f.
class LedgerEdgeCases : public LedgerFixture, public ::testing::WithParamInterface<EdgeCase> {
  public:
    using LedgerFixture::addHorse;
    using LedgerFixture::addOwner;
    using LedgerFixture::addPartner;
    using LedgerFixture::balances;
    using LedgerFixture::db;
    using LedgerFixture::horseEntry;
    using LedgerFixture::ownerEntry;
    using LedgerFixture::setRates;
};

// Each entry runs on its own fixture instance, so no case sees rows left by another.
const EdgeCase kEdgeCases[] = {
    {"PercentageHalfIsHalfAPercentInPostingsAndRecalculation",
     [](LedgerEdgeCases& f) {
         const qint64 fifty = f.addOwner(false);
         const qint64 half = f.addOwner(false);
         const qint64 h1 = f.addHorse();
         const qint64 h2 = f.addHorse();
         f.addPartner(h1, fifty, 50);
         // A share stored as 0.5 means half a percent: 100 × 0.005 = 0.5, not 50.
         f.addPartner(h2, half, 0.5);
         PostHorseCharge(f.db, f.horseEntry(h1, 100));
         const qint64 row = PostHorseCharge(f.db, f.horseEntry(h2, 100));
         EXPECT_BALANCES(f.balances(fifty), 50, 0, 0, 0, 50);
         EXPECT_BALANCES(f.balances(half), 0.5, 0, 0, 0, 0.5);
         // The recalculation reads 0.5 as half a percent too.
         RecalcHorseOwners(f.db, h2);
         EXPECT_BALANCES(f.balances(half), 0.5, 0, 0, 0, 0.5);
         // The delete must take off exactly the 0.5 posted; a recalculation that read 0.5 as 50 %
         // would show up here.
         EXPECT_TRUE(DeleteHorseChargeRow(f.db, row));
         EXPECT_BALANCES(f.balances(half), 0, 0, 0, 0, 0);
     }},
    {"OnePercentPartnerPaysOnePercent",
     [](LedgerEdgeCases& f) {
         const qint64 major = f.addOwner(false);
         const qint64 minor = f.addOwner(false);
         const qint64 h = f.addHorse();
         f.addPartner(h, major, 99);
         f.addPartner(h, minor, 1);
         PostHorseCharge(f.db, f.horseEntry(h, 100));
         EXPECT_BALANCES(f.balances(major), 99, 0, 0, 0, 99);
         EXPECT_BALANCES(f.balances(minor), 1, 0, 0, 0, 1);
     }},
    {"VatHorseChargeOnFiftyPercentOwners",
     [](LedgerEdgeCases& f) {
         f.setRates(15);
         const qint64 payer = f.addOwner(true);
         const qint64 exempt = f.addOwner(false);
         const qint64 h = f.addHorse();
         f.addPartner(h, payer, 50);
         f.addPartner(h, exempt, 50);
         const qint64 row = PostHorseCharge(f.db, f.horseEntry(h, 100, true));
         // The payer's half is 50 + 15 % VAT = 57.5. The exempt owner pays 50 with no VAT.
         EXPECT_BALANCES(f.balances(payer), 57.5, 0, 0, 0, 57.5);
         EXPECT_BALANCES(f.balances(exempt), 50, 0, 0, 0, 50);
         Query q(
             f.db,
             "SELECT dblAmount, bVATCharge, dteDate, bMonthly, dblOriginalAmt FROM tGLHorseCharge "
             "WHERE GLHorseChargeIR = ?",
             {row});
         q.exec();
         ASSERT_TRUE(q.next());
         // The row keeps the net 100 and the VAT flag, and an original amount of 0 because it has
         // not been pro-rated.
         EXPECT_EQ(q.dbl(0), 100.0);
         EXPECT_TRUE(q.bln("bVATCharge"));
         EXPECT_EQ(q.str(2), "2011/05/15");
         EXPECT_EQ(q.dbl(4), 0.0);
         // Deleting the row takes half plus VAT off again.
         EXPECT_TRUE(DeleteHorseChargeRow(f.db, row));
         EXPECT_BALANCES(f.balances(payer), 0, 0, 0, 0, 0);
         EXPECT_BALANCES(f.balances(exempt), 0, 0, 0, 0, 0);
         EXPECT_EQ(countRows(f.db, "tGLHorseCharge"), 0);
     }},
    {"VatHorseCreditTakesVatOffWhenPostedAndWhenRecalculated",
     [](LedgerEdgeCases& f) {
         // 0.15 is stored here where the other cases store 15; both read as 15 % (see
         // StoredRatesReadAsFractions), so the figures are the same.
         f.setRates(0.15);
         const qint64 owner = f.addOwner(true);
         const qint64 h = f.addHorse();
         f.addPartner(h, owner, 50);
         PostHorseCredit(f.db, f.horseEntry(h, 100, true));
         EXPECT_BALANCES(f.balances(owner), -57.5, 0, 0, 0, -57.5);
         EXPECT_EQ(countRows(f.db, "tGLHorseCredit", "bVATCharge = 1 AND bMonthly = 0"), 1);
         RecalcHorseOwners(f.db, h);
         EXPECT_BALANCES(f.balances(owner), -57.5, 0, 0, 0, -57.5);
     }},
    {"HorseCreditOfNinetyOnFiftyFiftyTakesFortyFiveEachPlusVat",
     [](LedgerEdgeCases& f) {
         f.setRates(15);
         const qint64 a = f.addOwner(true, {100, 0, 0, 0});
         const qint64 b = f.addOwner(false);
         const qint64 h = f.addHorse();
         f.addPartner(h, a, 50);
         f.addPartner(h, b, 50);
         const qint64 row = PostHorseCredit(f.db, f.horseEntry(h, 90, true));
         // The credit is 45 each. A also pays VAT: 45 + 6.75 = 51.75, and 100 - 51.75 = 48.25. B
         // has no VAT and goes to -45.
         EXPECT_BALANCES(f.balances(a), 48.25, 0, 0, 0, 48.25);
         EXPECT_BALANCES(f.balances(b), -45, 0, 0, 0, -45);
         EXPECT_TRUE(DeleteHorseCreditRow(f.db, row));
         EXPECT_BALANCES(f.balances(a), 100, 0, 0, 0, 100);
         EXPECT_BALANCES(f.balances(b), 0, 0, 0, 0, 0);
     }},
    {"UnchargedPartnershipAndHorseWithoutPartnersMoveNothing",
     [](LedgerEdgeCases& f) {
         const qint64 charged = f.addOwner(false);
         const qint64 uncharged = f.addOwner(false);
         const qint64 h = f.addHorse();
         const qint64 lonely = f.addHorse();
         f.addPartner(h, charged, 60);
         // The last argument marks this partner as not charged, so his 40 % is never posted. The
         // horse with no partners still stores its row, which gives 2 rows.
         f.addPartner(h, uncharged, 40, false);
         PostHorseCharge(f.db, f.horseEntry(h, 100));
         PostHorseCharge(f.db, f.horseEntry(lonely, 100));
         EXPECT_BALANCES(f.balances(charged), 60, 0, 0, 0, 60);
         EXPECT_BALANCES(f.balances(uncharged), 0, 0, 0, 0, 0);
         EXPECT_EQ(countRows(f.db, "tGLHorseCharge"), 2);
     }},
    {"OwnerChargeWithVatOnThirty",
     [](LedgerEdgeCases& f) {
         f.setRates(14);
         const qint64 owner = f.addOwner(true);
         OwnerEntry e = f.ownerEntry(owner, 100, Bucket::Thirty, true);
         e.discountable = true;
         PostOwnerCharge(f.db, e);
         // 100 at 14 % lands as 114 in the thirty bucket, while the row keeps the net 100 under
         // 'T'.
         EXPECT_BALANCES(f.balances(owner), 0, 114, 0, 0, 114);
         EXPECT_EQ(
             countRows(
                 f.db, "tGLOwnerCharge",
                 "strBalance = 'T' AND dblAmount = 100 AND bDiscountable = 1 AND bMonthly = 0"),
             1);
     }},
    {"CreditOfOneTwentyOnNinetyStopsInSixty",
     [](LedgerEdgeCases& f) {
         // Ninety 100 is emptied, and the remaining 20 comes off sixty's 50, leaving 30. The walk
         // stops at sixty.
         const qint64 owner = f.addOwner(false, {0, 0, 50, 100});
         const OwnerCreditResult r =
             PostOwnerCredit(f.db, f.ownerEntry(owner, 120, Bucket::Ninety));
         EXPECT_EQ(r.stoppedAt, Bucket::Sixty);
         EXPECT_BALANCES(f.balances(owner), 0, 0, 30, 0, 30);
         // The row keeps the bucket chosen, and no discount flag.
         EXPECT_EQ(countRows(f.db, "tGLOwnerCredit",
                             "strBalance = 'N' AND dblAmount = 120 AND bDiscountable = 0"),
                   1);
     }},
    {"CreditOfTwoHundredOnNinetyEmptiesEveryOlderBucket",
     [](LedgerEdgeCases& f) {
         // Ninety 50 leaves 150, sixty 80 leaves 70, thirty 30 leaves 40, and current 100 - 40 =
         // 60.
         const qint64 owner = f.addOwner(false, {100, 30, 80, 50});
         const OwnerCreditResult r =
             PostOwnerCredit(f.db, f.ownerEntry(owner, 200, Bucket::Ninety));
         EXPECT_EQ(r.stoppedAt, Bucket::Current);
         EXPECT_BALANCES(f.balances(owner), 60, 0, 0, 0, 60);
     }},
    {"CreditLargerThanAllBucketsLeavesCurrentNegative",
     [](LedgerEdgeCases& f) {
         // 200 + 10 % VAT = 220 against 100 of debt in all; the 120 left over lands in current.
         f.setRates(10);
         const qint64 owner = f.addOwner(true, {10, 20, 30, 40});
         const OwnerCreditResult r =
             PostOwnerCredit(f.db, f.ownerEntry(owner, 200, Bucket::Ninety, true));
         EXPECT_EQ(r.stoppedAt, Bucket::Current);
         // 220 with VAT off 100 of debt.
         EXPECT_BALANCES(f.balances(owner), -120, 0, 0, 0, -120);
         EXPECT_EQ(countRows(f.db, "tGLOwnerCredit", "dblAmount = 200 AND bVATCharge = 1"), 1);
     }},
    {"NegativeBucketsArePassedAndTheirCreditCarried",
     [](LedgerEdgeCases& f) {
         const qint64 owner = f.addOwner(false, {10, -5, 50, -20});
         const OwnerCreditResult r =
             PostOwnerCredit(f.db, f.ownerEntry(owner, 100, Bucket::Ninety));
         EXPECT_EQ(r.stoppedAt, Bucket::Current);
         // 100 + 20 after ninety, 70 after sixty, 75 after thirty: current 10 - 75.
         EXPECT_BALANCES(f.balances(owner), -65, 0, 0, 0, -65);
     }},
    {"DeletingAnEightyChargeOnThirtyHoldingTwenty",
     [](LedgerEdgeCases& f) {
         // Deleting takes 80 off: thirty's 20 goes first, then 60 off current's 100, leaving 40.
         // Deleting the same row again returns false and moves nothing.
         const qint64 owner = f.addOwner(false, {100, 20, 0, 0});
         const qint64 row =
             insertRow(f.db, "tGLOwnerCharge",
                       {{"refOwnerID", owner}, {"dblAmount", 80.0}, {"strBalance", "T"}});
         EXPECT_TRUE(DeleteOwnerChargeRow(f.db, row));
         EXPECT_BALANCES(f.balances(owner), 40, 0, 0, 0, 40);
         EXPECT_EQ(countRows(f.db, "tGLOwnerCharge"), 0);
         EXPECT_FALSE(DeleteOwnerChargeRow(f.db, row));
         EXPECT_BALANCES(f.balances(owner), 40, 0, 0, 0, 40);
     }},
    {"DeletingACreditPutsItBackIntoItsOwnBucketOnly",
     [](LedgerEdgeCases& f) {
         // After the credit the buckets are 0, 0, 30, 0. The delete puts all 120 back into ninety
         // rather than undoing the spill into sixty.
         const qint64 owner = f.addOwner(false, {0, 0, 50, 100});
         const OwnerCreditResult r =
             PostOwnerCredit(f.db, f.ownerEntry(owner, 120, Bucket::Ninety));
         EXPECT_TRUE(DeleteOwnerCreditRow(f.db, r.rowId));
         EXPECT_BALANCES(f.balances(owner), 0, 0, 30, 120, 150);
     }},
    {"TwoIdenticalOwnerChargesBothCountInTheRecalculation",
     [](LedgerEdgeCases& f) {
         // The expected figures: two 40 charges with 15 % VAT give 2 × 46 = 92 in sixty, the -9
         // charge is ignored, and the 10 credit with no bucket counts as current, 5 - 10 = -5.
         // Ninety stays 7, and the closing balance is -5 + 92 + 7 = 94.
         f.setRates(15);
         const qint64 owner = f.addOwner(true, {5, 0, 0, 7});
         const qint64 h = f.addHorse();
         f.addPartner(h, owner, 100);
         for (int i = 0; i < 2; ++i) {
             insertRow(f.db, "tGLOwnerCharge",
                       {{"refOwnerID", owner},
                        {"dblAmount", 40.0},
                        {"dteDate", "2011/05/02"},
                        {"strBalance", "S"},
                        {"bVATCharge", 1}});
         }
         // A charge of zero or less counts as nothing; an empty bucket is current.
         insertRow(f.db, "tGLOwnerCharge",
                   {{"refOwnerID", owner}, {"dblAmount", -9.0}, {"strBalance", "T"}});
         insertRow(f.db, "tGLOwnerCredit",
                   {{"refOwnerID", owner}, {"dblAmount", 10.0}, {"strBalance", ""}});
         RecalcHorseOwners(f.db, h);
         EXPECT_BALANCES(f.balances(owner), -5, 0, 92, 7, 94);
     }},
    {"InvoiceNumbersAreHandedOutAndGivenBack",
     [](LedgerEdgeCases& f) {
         execSql(f.db, "UPDATE tSystem SET lngNextInvoiceNo = 101");
         const qint64 a = f.addOwner(false);
         const qint64 b = f.addOwner(false);
         // The first call hands out 101 and advances the counter to 102. A second call for the
         // same owner returns the stored number without advancing.
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, a), 101);
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, a), 101);
         EXPECT_EQ(scalar(f.db, "SELECT lngNextInvoiceNo FROM tSystem").toLongLong(), 102);
         // Releasing 99 is not the number just handed out and changes nothing. Releasing 101 moves
         // the counter back to 101.
         ReleaseInvoiceNo(f.db, 99);
         EXPECT_EQ(scalar(f.db, "SELECT lngNextInvoiceNo FROM tSystem").toLongLong(), 102);
         ReleaseInvoiceNo(f.db, 101);
         EXPECT_EQ(scalar(f.db, "SELECT lngNextInvoiceNo FROM tSystem").toLongLong(), 101);
         // The owner keeps his number; the next owner gets 101 again.
         EXPECT_EQ(
             scalar(f.db, "SELECT lngMonthInvNo FROM tOwner WHERE OwnerIR = ?", {a}).toLongLong(),
             101);
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, b), 101);
         // An owner that does not exist gets 0, and the counter does not move.
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, 9999), 0);
         EXPECT_EQ(scalar(f.db, "SELECT lngNextInvoiceNo FROM tSystem").toLongLong(), 102);
         // An empty number counts as none yet.
         execSql(f.db, "UPDATE tOwner SET lngMonthInvNo = NULL WHERE OwnerIR = ?", {a});
         // A NULL number is treated as none, so the owner gets the next number, 102.
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, a), 102);
     }},
    {"InvoiceNumberWithoutSystemRowIsZero",
     [](LedgerEdgeCases& f) {
         const qint64 a = f.addOwner(false);
         execSql(f.db, "DELETE FROM tSystem");
         // With no tSystem row there is no number (0), and neither this call nor the message save
         // creates a row.
         EXPECT_EQ(GetOwnerInvoiceNo(f.db, a), 0);
         EXPECT_EQ(countRows(f.db, "tSystem"), 0);
         ReleaseInvoiceNo(f.db, 0);
         SaveInvoiceMessage(f.db, "lost");
         EXPECT_EQ(GetInvoiceMessage(f.db), "");
         EXPECT_EQ(countRows(f.db, "tSystem"), 0);
     }},
    {"InvoiceMessageOf255CharactersReadsBackWhole",
     [](LedgerEdgeCases& f) {
         EXPECT_EQ(GetInvoiceMessage(f.db), "");
         QString message;
         // Builds "0123456789…" up to exactly 255 characters. The single and double quotes put in
         // after check that they are stored and read back unchanged.
         for (int i = 0; message.size() < 255; ++i) {
             message += QString::number(i % 10);
         }
         message[10] = '\'';
         message[20] = '"';
         SaveInvoiceMessage(f.db, message);
         EXPECT_EQ(GetInvoiceMessage(f.db), message);
     }},
};

TEST_P(LedgerEdgeCases, Holds) {
    GetParam().run(*this);
}

// The generator uses the case's name, so a failure reports the edge case by name.
INSTANTIATE_TEST_SUITE_P(SharedLedgerRoutines, LedgerEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Rates and shares ----

class LedgerRates : public LedgerFixture {};

TEST_F(LedgerRates, StoredRatesReadAsFractions) {
    struct Row {
        double stored;
        double fraction;
    };
    // Pairs of stored value and the fraction it is read as, for both VAT and interest: 15 and 0.15
    // both read as 0.15, 1 and 0.5 stay as they are, 2 reads as 0.02, 100 as 1 and 1500 as 0.15.
    const Row rows[] = {{15, 0.15}, {0.15, 0.15}, {1, 1},    {0.5, 0.5},
                        {0, 0},     {1500, 0.15}, {2, 0.02}, {100, 1}};
    for (const Row& r : rows) {
        setRates(r.stored, r.stored);
        EXPECT_NEAR(GetVatRate(db), r.fraction, 1e-15) << r.stored;
        EXPECT_NEAR(GetInterestRate(db), r.fraction, 1e-15) << r.stored;
    }
    // A NULL rate and a missing system row both read as 0.
    execSql(db, "UPDATE tSystem SET dblVAT = NULL");
    EXPECT_EQ(GetVatRate(db), 0.0);
    execSql(db, "DELETE FROM tSystem");
    EXPECT_EQ(GetVatRate(db), 0.0);
    EXPECT_EQ(GetInterestRate(db), 0.0);
}

TEST_F(LedgerRates, FirstSystemRowIsTheOneRead) {
    setRates(15);
    // A second system row with 20 is ignored; the rate still comes from the first row's 15.
    insertRow(db, "tSystem", {{"dblVAT", 20.0}, {"lngNextInvoiceNo", 500}});
    EXPECT_NEAR(GetVatRate(db), 0.15, 1e-15);
}

// Postings inside one transaction read the rate once, yet a change of the
// rate in that transaction, however it is written, counts for the next one.
TEST_F(LedgerRates, ARateChangedInsideATransactionCountsForTheNextPosting) {
    // The expected totals: 100 at 15 % gives 115, then 10 % adds 110 (225) and 20 % adds 120
    // (345). The rolled-back 50 % leaves 20 %, adding 120 (465), and after the commit 0 % adds 100
    // (565).
    setRates(15);
    const qint64 owner = addOwner(true);
    const qint64 h = addHorse();
    addPartner(h, owner, 100);
    HorseEntry e = horseEntry(h, 100);
    e.vat = true;
    {
        Transaction outer(db);
        PostHorseCharge(db, e);
        EXPECT_NEAR(balances(owner).closing, 115, 1e-9);
        setRates(10);
        PostHorseCharge(db, e);
        EXPECT_NEAR(balances(owner).closing, 225, 1e-9);
        updateRow(db, "tSystem", "SystemIR",
                  scalar(db, "SELECT min(SystemIR) FROM tSystem").toLongLong(), {{"dblVAT", 20.0}});
        PostHorseCharge(db, e);
        EXPECT_NEAR(balances(owner).closing, 345, 1e-9);
        {
            // A change rolled back with its savepoint leaves the rate it found.
            Transaction inner(db);
            setRates(50);
            EXPECT_NEAR(GetVatRate(db), 0.5, 1e-15);
        }
        PostHorseCharge(db, e);
        EXPECT_NEAR(balances(owner).closing, 465, 1e-9);
        outer.commit();
    }
    setRates(0);
    PostHorseCharge(db, e);
    EXPECT_NEAR(balances(owner).closing, 565, 1e-9);
}

// Unlike the stored rates, a share is always divided by 100, so 0.5 means 0.005 and 1 means 0.01.
TEST(LedgerShareFactor, PercentagesAreAlwaysDividedByHundred) {
    EXPECT_EQ(ShareFactor(50), 0.5);
    EXPECT_EQ(ShareFactor(0.5), 0.005);
    EXPECT_EQ(ShareFactor(1), 0.01);
    EXPECT_EQ(ShareFactor(100), 1.0);
    EXPECT_EQ(ShareFactor(0), 0.0);
    EXPECT_NEAR(ShareFactor(33.33), 0.3333, 1e-15);
}

// A credit's way through the buckets, figure for figure as ApplyCreditToBuckets
// works it out, to the last bit (awkward fractions, a credit ending exactly on
// a bucket, buckets in credit or empty, a VAT-charged owner).
TEST_F(LedgerRates, ACreditTakesEachBucketToTheLastBitAsTheRuleDoes) {
    setRates(15);
    struct Case {
        const char* name;
        // EXPECT_BALANCES takes these four in the same order, followed by the closing balance.
        AgedBalances start;  // current, thirty, sixty, ninety
        Bucket first;
        double amount;
        bool vat;
        bool emptyThirty;  // thirty and the closing balance stored empty
    };
    const Case cases[] = {
        {"spills from ninety into thirty", {0.1, 0.2, 0.3, 0.7}, Bucket::Ninety, 1.0, false, false},
        {"ends exactly on sixty", {5, 10, 20, 30}, Bucket::Sixty, 20, false, false},
        {"spills from thirty into current",
         {1 / 3.0, 2 / 3.0, 0, 0},
         Bucket::Thirty,
         1.0,
         false,
         false},
        {"current alone", {0.1, 0, 0, 0}, Bucket::Current, 0.3, false, false},
        {"with VAT", {0, 0.1, 0.2, 0.3}, Bucket::Ninety, 0.35, true, false},
        {"buckets in credit", {0, -0.1, 0.2, -0.3}, Bucket::Ninety, 0.05, false, false},
        {"empty thirty", {0.4, 0, 0.25, 0}, Bucket::Sixty, 0.6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 owner = addOwner(c.vat, c.start);
        // The closing balance expected before the credit is the bucket total. When thirty and the
        // closing balance are stored NULL it is 0 instead.
        double closing = c.start.total();
        if (c.emptyThirty) {
            execSql(
                db,
                "UPDATE tOwner SET dblThirty = NULL, dblClosingBalance = NULL WHERE OwnerIR = ?",
                {owner});
            closing = 0;
        }
        AgedBalances expected = c.start;
        // The credit in whole cents, VAT on them rounded half away from zero;
        // every figure written is whole cents.
        const qint64 cents = ToCents(c.amount);
        // For the VAT case, 0.35 is 35 cents; 15 % of that is 5.25, which rounds to 5, so 0.40 is
        // taken.
        const double taken =
            FromCents(c.vat ? cents + RateOfCents(cents, RateMillionths(0.15)) : cents);
        // ApplyCreditToBuckets changes expected in place and returns the bucket where the credit
        // stopped; the posting must match both.
        const Bucket stopped = ApplyCreditToBuckets(expected, c.first, taken);
        const OwnerCreditResult r =
            PostOwnerCredit(db, ownerEntry(owner, c.amount, c.first, c.vat));
        EXPECT_EQ(r.stoppedAt, stopped);
        const OwnerBalances after = balances(owner);
        EXPECT_EQ(after.buckets.current, RoundCents(expected.current));
        EXPECT_EQ(after.buckets.thirty, RoundCents(expected.thirty));
        EXPECT_EQ(after.buckets.sixty, RoundCents(expected.sixty));
        EXPECT_EQ(after.buckets.ninety, RoundCents(expected.ninety));
        // The closing balance falls by the full amount taken, whichever buckets the credit
        // reached.
        EXPECT_EQ(after.closing, RoundCents(closing - taken));
    }
}

// ---- Owners that do not exist ----

TEST_F(LedgerRates, OwnerRowsForAMissingOwnerAreStoredAndMoveNothing) {
    // The other owner only shows that nothing spills onto a real owner.
    const qint64 other = addOwner(false, {1, 2, 3, 4});
    PostOwnerCharge(db, ownerEntry(777, 50, Bucket::Sixty));
    const OwnerCreditResult r = PostOwnerCredit(db, ownerEntry(777, 50, Bucket::Thirty));
    // With no owner to walk, the stop is the bucket the credit was given.
    EXPECT_EQ(r.stoppedAt, Bucket::Thirty);
    ReverseOwnerCharge(db, 777, 50, false, Bucket::Sixty);
    ReverseOwnerCredit(db, 777, -50, false, Bucket::Thirty);
    RecalcOwnerBalance(db, 777, 0.15);
    EXPECT_EQ(countRows(db, "tGLOwnerCharge", "refOwnerID = 777"), 1);
    EXPECT_EQ(countRows(db, "tGLOwnerCredit", "refOwnerID = 777"), 1);
    // Rows for owner 777 are stored, but none of the posting, reversal or recalculation calls
    // changes any balance.
    EXPECT_BALANCES(balances(other), 1, 2, 3, 4, 10);
}

// ---- One transaction per posting and reversal ----

class LedgerAtomicity : public LedgerFixture {
  protected:
    // Every later update of an owner's balance fails.
    void breakOwnerUpdates() { RefuseWrites(db, "tOwner", "UPDATE", "owner locked"); }
};

TEST_F(LedgerAtomicity, AFailedBalanceUpdateLeavesNoRowBehind) {
    // Before the failure, the horse charge makes current 110 and the owner credit of 5 brings it
    // to 105, so the closing balance is 195.
    const qint64 owner = addOwner(false, {10, 20, 30, 40});
    const qint64 h = addHorse();
    addPartner(h, owner, 100);
    const qint64 charge = PostHorseCharge(db, horseEntry(h, 100));
    const qint64 credit = PostOwnerCredit(db, ownerEntry(owner, 5)).rowId;
    breakOwnerUpdates();
    EXPECT_THROW(PostHorseCharge(db, horseEntry(h, 100)), DbError);
    EXPECT_THROW(PostHorseCredit(db, horseEntry(h, 100)), DbError);
    EXPECT_THROW(PostOwnerCharge(db, ownerEntry(owner, 100)), DbError);
    EXPECT_THROW(PostOwnerCredit(db, ownerEntry(owner, 100)), DbError);
    EXPECT_THROW(DeleteHorseChargeRow(db, charge), DbError);
    EXPECT_THROW(DeleteOwnerCreditRow(db, credit), DbError);
    EXPECT_THROW(RecalcHorseOwners(db, h), DbError);
    // Every call that threw left the row counts and the balances exactly as they were before
    // breakOwnerUpdates.
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(countRows(db, "tGLHorseCredit"), 0);
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);
    EXPECT_EQ(countRows(db, "tGLOwnerCredit"), 1);
    EXPECT_BALANCES(balances(owner), 105, 20, 30, 40, 195);
    // A depth of 0 shows that every failed routine closed its own transaction.
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(LedgerAtomicity, APostingInsideACallersTransactionRollsBackWithIt) {
    const qint64 owner = addOwner(false);
    {
        // outer is never committed, so its destructor rolls back the posting along with everything
        // else done in it.
        Transaction outer(db);
        PostOwnerCharge(db, ownerEntry(owner, 100));
    }
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);
    EXPECT_BALANCES(balances(owner), 0, 0, 0, 0, 0);
}

// ---- Start-up tidy-up ----

TEST_F(LedgerRates, ZeroNegligibleBalancesBoundaries) {
    struct Row {
        QVariant stored;
        double expected;
    };
    // Magnitudes below 0.01, including -0.005 and 0.0099999, become 0, while 0.01 and larger are
    // kept. NULL becomes a stored 0, not NULL.
    const Row rows[] = {{0.009, 0},     {-0.005, 0},    {0.01, 0.01}, {-0.01, -0.01},
                        {0.0099999, 0}, {-0.00999, 0},  {1e-12, 0},   {123.456, 123.456},
                        {-7.0, -7.0},   {QVariant(), 0}};
    const char* fields[] = {
        "dblCurrent",        "dblThirty",      "dblSixty",      "dblNinety",    "dblOpeningBalance",
        "dblClosingBalance", "dblPrevCurrent", "dblPrevThirty", "dblPrevSixty", "dblPrevNinety"};
    std::vector<qint64> owners;
    for (const Row& r : rows) {
        std::vector<std::pair<QString, QVariant>> values;
        for (const char* f : fields) {
            values.emplace_back(QString::fromLatin1(f), r.stored);
        }
        // One owner per row, with the same value in all ten balance fields.
        owners.push_back(insertRow(db, "tOwner", values));
    }
    ZeroNegligibleBalances(db);
    for (size_t i = 0; i < owners.size(); ++i) {
        Query q(db, "SELECT * FROM tOwner WHERE OwnerIR = ?", {owners[i]});
        q.exec();
        ASSERT_TRUE(q.next());
        for (const char* f : fields) {
            EXPECT_FALSE(q.isNull(QString::fromLatin1(f))) << f;
            EXPECT_EQ(q.dbl(QString::fromLatin1(f)), rows[i].expected)
                << f << " from " << rows[i].stored.toString().toStdString();
        }
    }
}

TEST_F(LedgerRates, StartUpTidyIsWiredToZeroNegligibleBalances) {
    WindowRegistry registry;
    RegisterLedgerWindows(registry);
    // RegisterLedgerWindows must set tidyBalances, or the start-up tidy would never run.
    ASSERT_TRUE(registry.tidyBalances);
    const qint64 owner = addOwner(false, {0.004, -0.009, 0.01, 5});
    registry.tidyBalances(db);
    OwnerBalances b = balances(owner);
    // The thresholds are the same as in ZeroNegligibleBalances: 0.004 and -0.009 are cleared,
    // while 0.01 and 5 are kept.
    EXPECT_EQ(b.buckets.current, 0.0);
    EXPECT_EQ(b.buckets.thirty, 0.0);
    EXPECT_EQ(b.buckets.sixty, 0.01);
    EXPECT_EQ(b.buckets.ninety, 5.0);
}

}  // namespace
}  // namespace kelvo::test
