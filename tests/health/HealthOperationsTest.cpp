// Health operations without windows: catalogues, records with their charges
// and the owners' balances, many horses, month-end links, visits and blood.

#include <functional>
#include <stdexcept>

#include "common/Refused.h"
#include "health/Health.h"
#include "ledger/PostingRights.h"
#include "ledger/Receipts.h"
#include "support/RefusedWrites.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

class HealthOpsTest : public DebtorsTest {
  protected:
    qint64 addTreatment(HealthKind kind, const QString& description, qint64 days, qint64 gl = 0) {
        return SaveTreatment(db, kind, {0, description, days, gl});
    }
    HorseEntry charge(double amount, bool vat = false) {
        HorseEntry e;
        e.accountNameId = 4;
        e.description = QStringLiteral("Shoeing");
        e.amount = amount;
        e.vat = vat;
        return e;
    }
    HealthRecord record(qint64 horse, qint64 treatment, const QString& date = "2011/05/10") {
        HealthRecord r;
        r.horseId = horse;
        r.treatmentId = treatment;
        r.date = date;
        r.glId = 5;
        return r;
    }
    qint64 link(HealthKind kind, qint64 id) {
        return scalar(db,
                      "SELECT refGLHorseChargeID FROM " + RecordTable(kind) + " WHERE HealthIR = ?",
                      {id})
            .toLongLong();
    }
};

TEST_F(HealthOpsTest, TreatmentChecksStopInTheirOrder) {
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    addTreatment(HealthKind::Farrier, "Trim", 28);
    struct Case {
        qint64 id;
        const char* description;
        const char* frequency;
        bool weeks;
        const char* message;
        qint64 days;
    };
    const Case cases[] = {
        {0, "  ", "10", false, "Description must be entered.", 0},
        {0, "Rasp", "", false, "Frequency must be entered.", 0},
        {0, "Rasp", "0", false, "Frequency must be entered.", 0},
        {0, "Rasp", "ten", false, "Invalid Frequency!", 0},
        {0, "Rasp", "1.5", false, "Invalid Frequency!", 0},
        {0, "Rasp", "-3", false, "Invalid Frequency!", 0},
        {0, "Trim", "10", false, "Trim already exists!", 0},
        {0, "trim", "10", false, "trim already exists!", 0},
        {shoe, "Trim", "10", false, "Trim already exists!", 0},
        {shoe, "Shoeing", "6", true, "", 42},  // its own name is allowed
        {0, "Rasp", "2", true, "", 14},
        {0, "Rasp", "14", false, "", 14},
    };
    for (const Case& c : cases) {
        const TreatmentCheck check =
            CheckTreatment(db, HealthKind::Farrier, {c.id, c.description, c.frequency, c.weeks, 0});
        EXPECT_EQ(check.message, c.message) << c.description << " " << c.frequency;
        if (check.message.isEmpty()) {
            EXPECT_EQ(check.treatment.days, c.days);
        } else if (check.message.endsWith("already exists!")) {
            EXPECT_EQ(check.title, "Warning: Item already exists");
        }
    }
    // The same name in another kind is no duplicate.
    EXPECT_EQ(CheckTreatment(db, HealthKind::Dental, {0, "Trim", "10", false, 0}).message, "");
}

TEST_F(HealthOpsTest, ATreatmentInUseIsKeptAndAnUnusedOneGoes) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 used = addTreatment(HealthKind::Dental, "Float", 180);
    const qint64 unused = addTreatment(HealthKind::Dental, "Check", 90);
    addTreatment(HealthKind::Farrier, "Check", 90);
    SaveHealthRecord(db, HealthKind::Dental, record(horse, used), std::nullopt);
    EXPECT_TRUE(TreatmentInUse(db, HealthKind::Dental, used));
    EXPECT_FALSE(TreatmentInUse(db, HealthKind::Dental, unused));
    DeleteTreatment(db, HealthKind::Dental, unused);
    EXPECT_EQ(countRows(db, "tHealthDental"), 1);
    EXPECT_EQ(countRows(db, "tHealthFarrier"), 1);
}

TEST_F(HealthOpsTest, OverdueMarkingAcrossMonthAndYearEnds) {
    // Today is fixed at 2011/05/15 by the fixture.
    struct Case {
        const char* date;
        qint64 days;
        const char* due;
        bool red;
    };
    const Case cases[] = {
        {"2011/04/15", 30, "2011/05/15", true},   // due today
        {"2011/04/16", 30, "2011/05/16", false},  // due tomorrow
        {"2011/04/30", 1, "2011/05/01", true},    // over a month end
        {"2010/12/31", 1, "2011/01/01", true},    // over a year end
        {"2011/02/28", 1, "2011/03/01", true},    // no leap day in 2011
        {"2010/11/15", 365, "2011/11/15", false},
    };
    const qint64 horse = addHorse("ALPHA");
    for (const Case& c : cases) {
        execSql(db, "DELETE FROM tHorseHealthDeworming");
        const qint64 t =
            addTreatment(HealthKind::Deworming, QString("T%1").arg(c.days) + c.date, c.days);
        SaveHealthRecord(db, HealthKind::Deworming, record(horse, t, c.date), std::nullopt);
        const auto rows = ListHorseHealth(db, HealthKind::Deworming, horse, Today());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].due, c.due) << c.date;
        EXPECT_EQ(rows[0].overdue, c.red) << c.date;
    }
    // Year end seen from the other side.
    EXPECT_EQ(DueDate("2011/12/25", 14), QDate(2012, 1, 8));
}

TEST_F(HealthOpsTest, OnlyTheLatestRecordOfATreatmentIsRed) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 worm = addTreatment(HealthKind::Deworming, "Wormer", 30);
    const qint64 flu = addTreatment(HealthKind::Deworming, "Bots", 30);
    for (const char* date : {"2011/01/01", "2011/03/01", "2011/02/01"}) {
        SaveHealthRecord(db, HealthKind::Deworming, record(horse, worm, date), std::nullopt);
    }
    SaveHealthRecord(db, HealthKind::Deworming, record(horse, flu, "2011/01/10"), std::nullopt);
    const auto rows = ListHorseHealth(db, HealthKind::Deworming, horse, Today());
    ASSERT_EQ(rows.size(), 4u);
    QStringList seen;
    for (const HealthListRow& r : rows) {
        seen << r.description + " " + r.date + (r.overdue ? " red" : "");
    }
    EXPECT_EQ(seen, QStringList({"Wormer 2011/01/01", "Bots 2011/01/10 red", "Wormer 2011/02/01",
                                 "Wormer 2011/03/01 red"}));
}

TEST_F(HealthOpsTest, ARecordRaisesOneLinkedChargeSharedByTheChargedOwners) {
    const qint64 a = addOwner({"Adams", "Ann", /*vat=*/true});
    const qint64 b = addOwner({"Brown", "Bob"});
    const qint64 c = addOwner({"Cole", ""});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 60);
    addPartner(horse, b, 40);
    addPartner(horse, c, 100, /*charge=*/false);
    setSystem("dblVAT", 10);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);

    HealthRecord r = record(horse, shoe, "2011-05-10");  // typed with dashes
    const qint64 id = SaveHealthRecord(db, HealthKind::Farrier, r, charge(100, /*vat=*/true));
    ASSERT_EQ(countRows(db, "tGLHorseCharge"), 1);
    const qint64 chargeId = scalar(db, "SELECT GLHorseChargeIR FROM tGLHorseCharge").toLongLong();
    EXPECT_EQ(link(HealthKind::Farrier, id), chargeId);
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        QString("refHorseID = %1 AND dblAmount = 100 AND dteDate = '2011/05/10' "
                                "AND bVATCharge = 1 AND strDescription = 'Shoeing'")
                            .arg(horse)),
              1);
    EXPECT_EQ(scalar(db, "SELECT dteDate FROM tHorseHealthFarrier").toString(), "2011/05/10");
    EXPECT_NEAR(owner(a, "dblCurrent"), 66, 1e-9);  // 60 plus VAT
    EXPECT_NEAR(owner(a, "dblClosingBalance"), 66, 1e-9);
    EXPECT_NEAR(owner(b, "dblCurrent"), 40, 1e-9);
    EXPECT_NEAR(owner(c, "dblCurrent"), 0, 1e-9);

    // A record without a charge raises none.
    SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), std::nullopt);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier", "refGLHorseChargeID = 0"), 1);
}

TEST_F(HealthOpsTest, ModifyAndDeleteKeepTheBalancesEqualToTheRows) {
    const qint64 a = addOwner({"Adams", "Ann", false, /*current=*/250});
    const qint64 b = addOwner({"Brown", "Bob", false, 0, /*thirty=*/80});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 75);
    addPartner(horse, b, 25);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const auto before = std::make_pair(balances(a), balances(b));

    struct Step {
        const char* what;
        std::optional<double> amount;  // none: "Charge ?" cleared
        double aCurrent;
        double bCurrent;
        int charges;
    };
    const Step steps[] = {
        {"add with 100", 100.0, 325, 25, 1},   {"same again", 100.0, 325, 25, 1},
        {"rewritten to 40", 40.0, 280, 10, 1}, {"box cleared", std::nullopt, 250, 0, 0},
        {"ticked again", 8.0, 256, 2, 1},
    };
    qint64 id = 0;
    for (const Step& s : steps) {
        HealthRecord r = record(horse, shoe);
        r.id = id;
        std::optional<HorseEntry> wanted;
        if (s.amount) {
            wanted = charge(*s.amount);
        }
        id = SaveHealthRecord(db, HealthKind::Farrier, r, wanted);
        EXPECT_NEAR(owner(a, "dblCurrent"), s.aCurrent, 1e-9) << s.what;
        EXPECT_NEAR(owner(b, "dblCurrent"), s.bCurrent, 1e-9) << s.what;
        EXPECT_NEAR(owner(b, "dblThirty"), 80, 1e-9) << s.what;
        EXPECT_NEAR(owner(a, "dblClosingBalance"), s.aCurrent, 1e-9) << s.what;
        EXPECT_NEAR(owner(b, "dblClosingBalance"), s.bCurrent + 80, 1e-9) << s.what;
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), s.charges) << s.what;
        const qint64 l = link(HealthKind::Farrier, id);
        if (s.charges == 0) {
            EXPECT_EQ(l, 0) << s.what;
        } else {
            EXPECT_EQ(l, scalar(db, "SELECT GLHorseChargeIR FROM tGLHorseCharge").toLongLong())
                << s.what;
        }
    }
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 1);

    ASSERT_TRUE(DeleteHealthRecord(db, HealthKind::Farrier, id));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_EQ(balances(a), before.first);
    EXPECT_EQ(balances(b), before.second);
    EXPECT_FALSE(DeleteHealthRecord(db, HealthKind::Farrier, id));
}

// A charged record moves the owners' buckets exactly as a horse charge does:
// only current and the closing balance of the horse's charged owners, never
// a rebuild that would put a receipt's spill-over back into its own bucket.
// Owners of other horses are untouched.
TEST_F(HealthOpsTest, AChargedRecordMovesTheBucketsAsAHorseChargeDoes) {
    // After a receipt of 250 from ninety: 0/50/300/400 (the rows alone would
    // say -150/200/300/400).
    const qint64 a = addOwner({"Adams", "Ann", false, 400, 300, 200, 100});
    const qint64 other = addOwner({"Other", "", false, 400, 300, 200, 100});
    const qint64 b = addOwner({"Brown", "Bob", /*vat=*/true, 10});
    setSystem("dblVAT", 15);
    for (qint64 o : {a, other}) {
        ReceiptEntry receipt;
        receipt.ownerId = o;
        receipt.description = "Paid";
        receipt.amount = 250;
        receipt.date = "2011/05/02";
        receipt.bucket = Bucket::Ninety;
        ASSERT_TRUE(PostReceipt(db, receipt).posted);
    }
    const qint64 horse = addHorse("ALPHA");
    const qint64 elsewhere = addHorse("BRAVO");
    addPartner(horse, a, 60);
    addPartner(horse, b, 40);
    addPartner(elsewhere, other, 100);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const std::vector<double> aBefore{0, 50, 300, 400, 750};
    ASSERT_EQ(balances(a), aBefore);
    const std::vector<double> otherBefore = balances(other);

    auto expectMoved = [&](double amount, const char* what) {
        const std::vector<double> want{0, 50, 300, 400 + amount * 0.6, 750 + amount * 0.6};
        const std::vector<double> got = balances(a);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-9) << what << " bucket " << i;
        }
        const double bShare = amount * 0.4 * 1.15;
        EXPECT_NEAR(owner(b, "dblCurrent"), 10 + bShare, 1e-9) << what;
        EXPECT_NEAR(owner(b, "dblClosingBalance"), 10 + bShare, 1e-9) << what;
        EXPECT_EQ(balances(other), otherBefore) << what;
    };
    HealthRecord r = record(horse, shoe);
    r.id = SaveHealthRecord(db, HealthKind::Farrier, r, charge(300, /*vat=*/true));
    expectMoved(300, "saved");
    r.loaded = LoadHealthRecord(db, HealthKind::Farrier, r.id)->loaded;
    SaveHealthRecord(db, HealthKind::Farrier, r, charge(120, /*vat=*/true));
    expectMoved(120, "changed");
    r.loaded = LoadHealthRecord(db, HealthKind::Farrier, r.id)->loaded;
    r.notes = "no charge after all";
    SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
    expectMoved(0, "charge cleared");
    r.loaded = LoadHealthRecord(db, HealthKind::Farrier, r.id)->loaded;
    SaveHealthRecord(db, HealthKind::Farrier, r, charge(50, /*vat=*/true));
    expectMoved(50, "charged again");
    ASSERT_TRUE(DeleteHealthRecord(db, HealthKind::Farrier, r.id));
    expectMoved(0, "deleted");

    // Many horses: the same, one posting per horse.
    ManyHorsesHealth entry;
    entry.kind = HealthKind::Farrier;
    entry.treatmentId = shoe;
    entry.date = "2011/05/12";
    entry.charge = charge(300, /*vat=*/true);
    EXPECT_EQ(RecordHealthForHorses(db, entry, {horse}), 1);
    expectMoved(300, "many horses");
}

// Without the Debtors right no charge is raised, changed or reversed: the
// save is refused with the message and nothing is written; a record without
// a charge, or whose charge stays as it is, is saved.
TEST_F(HealthOpsTest, WithoutTheDebtorsRightNoChargeMoves) {
    const qint64 a = addOwner({"Adams", "Ann", false, 100});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    HealthRecord charged = record(horse, shoe);
    charged.id = SaveHealthRecord(db, HealthKind::Farrier, charged, charge(50));
    const std::vector<double> before = balances(a);

    struct RightGuard {
        RightGuard() { SetMayPostMoney(false); }
        ~RightGuard() { SetMayPostMoney(true); }
    } noRight;
    auto refused = [&](const std::function<void()>& act, const char* what) {
        try {
            act();
            ADD_FAILURE() << what << ": not refused";
        } catch (const RefusedError& e) {
            EXPECT_EQ(e.text(),
                      "Only a user with the Debtors right can charge owners. The charge was not "
                      "saved.")
                << what;
        }
        EXPECT_EQ(balances(a), before) << what;
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1) << what;
        EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 1) << what;
    };
    refused([&] { SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(20)); },
            "new charged record");
    HealthRecord r = *LoadHealthRecord(db, HealthKind::Farrier, charged.id);
    const HorseEntry stored = *LoadLinkedCharge(db, r.chargeLink);
    refused([&] { SaveHealthRecord(db, HealthKind::Farrier, r, charge(80)); }, "amount changed");
    refused([&] { SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt); }, "charge cleared");
    refused([&] { DeleteHealthRecord(db, HealthKind::Farrier, r.id); }, "deleted");
    ManyHorsesHealth entry;
    entry.kind = HealthKind::Farrier;
    entry.treatmentId = shoe;
    entry.date = "2011/05/12";
    entry.charge = charge(10);
    refused([&] { RecordHealthForHorses(db, entry, {horse}); }, "many horses");

    // The notes of a charged record, and a record without a charge, may be saved.
    r.notes = "left fore";
    SaveHealthRecord(db, HealthKind::Farrier, r, stored);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier", "memNotes = 'left fore'"), 1);
    SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), std::nullopt);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 2);
    EXPECT_EQ(balances(a), before);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
}

// Records deleted as a list showed them: one changed on another computer
// since is refused before its charge moves; one another computer deleted
// (reversing its charge) reverses nothing a second time.
TEST_F(HealthOpsTest, AListedRecordsChargeIsReversedOnceAndOnlyAsListed) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const qint64 changed =
        SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(30));
    const qint64 gone = SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(20));
    const std::vector<HealthListRow> listed =
        ListHorseHealth(db, HealthKind::Farrier, horse, QDate(2011, 5, 15));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NEAR(owner(a, "dblCurrent"), 50, 1e-9);
    {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other, "UPDATE tHorseHealthFarrier SET dteDate = '2011/05/11' WHERE HealthIR = ?",
                {changed});
        EXPECT_TRUE(DeleteHealthRecord(*other, HealthKind::Farrier, gone));
    }
    EXPECT_NEAR(owner(a, "dblCurrent"), 30, 1e-9);
    for (const HealthListRow& row : listed) {
        SCOPED_TRACE(row.id);
        try {
            DeleteHealthRecord(db, HealthKind::Farrier, row.id, row.listed);
            ADD_FAILURE() << "deleted";
        } catch (const RecordChangedError& e) {
            EXPECT_EQ(e.state(), row.id == gone ? RecordState::Deleted : RecordState::Changed);
        }
        EXPECT_NEAR(owner(a, "dblCurrent"), 30, 1e-9);
        EXPECT_NEAR(owner(a, "dblClosingBalance"), 30, 1e-9);
    }
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 1);
    // Listed again, it goes with its charge.
    const std::vector<HealthListRow> now =
        ListHorseHealth(db, HealthKind::Farrier, horse, QDate(2011, 5, 15));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(DeleteHealthRecord(db, HealthKind::Farrier, now[0].id, now[0].listed));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);
}

TEST_F(HealthOpsTest, AfterTheMonthEndARecordNeverTouchesTheClosedCharge) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const qint64 worm = addTreatment(HealthKind::Deworming, "Wormer", 60);
    const qint64 charged =
        SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(50));
    const qint64 plain =
        SaveHealthRecord(db, HealthKind::Deworming, record(horse, worm), std::nullopt);

    // The month end moves the charge away (here: keeps it, to prove that it is
    // never touched) and closes every link, chargeless records included.
    EXPECT_EQ(CloseHealthChargeLinks(db), 2);
    EXPECT_EQ(link(HealthKind::Farrier, charged), -1);
    EXPECT_EQ(link(HealthKind::Deworming, plain), -1);
    const auto before = balances(a);

    for (std::optional<HorseEntry> wanted :
         {std::optional<HorseEntry>(), std::optional(charge(9))}) {
        HealthRecord r = *LoadHealthRecord(db, HealthKind::Farrier, charged);
        EXPECT_EQ(r.chargeLink, -1);
        r.notes = "later";
        SaveHealthRecord(db, HealthKind::Farrier, r, wanted);
        EXPECT_EQ(link(HealthKind::Farrier, charged), -1);
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
        EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 50"), 1);
        EXPECT_EQ(balances(a), before);
    }
    ASSERT_TRUE(DeleteHealthRecord(db, HealthKind::Farrier, charged));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_EQ(balances(a), before);
}

TEST_F(HealthOpsTest, AChargeDeletedElsewhereReadsAsNoLink) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const qint64 id = SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(50));
    DeleteHorseChargeRow(db, link(HealthKind::Farrier, id));
    HealthRecord r = *LoadHealthRecord(db, HealthKind::Farrier, id);
    EXPECT_EQ(r.chargeLink, 0);
    EXPECT_GT(link(HealthKind::Farrier, id), 0);  // opening alone writes nothing
    SaveHealthRecord(db, HealthKind::Farrier, r, std::nullopt);
    EXPECT_EQ(link(HealthKind::Farrier, id), 0);
}

TEST_F(HealthOpsTest, ASaveThatChangesNothingLeavesAReducedChargeAlone) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    const qint64 id = SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(50));
    const qint64 chargeId = link(HealthKind::Farrier, id);
    // Reduced pro rata on the horse invoice: more decimals than the dialog shows.
    execSql(db, "UPDATE tGLHorseCharge SET dblAmount = 33.3333 WHERE GLHorseChargeIR = ?",
            {chargeId});
    HealthRecord r = *LoadHealthRecord(db, HealthKind::Farrier, id);
    HorseEntry shown = *LoadLinkedCharge(db, r.chargeLink);
    shown.amount = 33.33;  // as the amount field gives it back
    SaveHealthRecord(db, HealthKind::Farrier, r, shown);
    EXPECT_EQ(link(HealthKind::Farrier, id), chargeId);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblAmount FROM tGLHorseCharge").toDouble(), 33.3333);
}

TEST_F(HealthOpsTest, AFailedSaveLeavesNeitherRecordNorCharge) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 horse = addHorse("ALPHA");
    addPartner(horse, a, 100);
    const qint64 shoe = addTreatment(HealthKind::Farrier, "Shoeing", 42);
    EXPECT_THROW(
        SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe, "2011/13/45"), charge(50)),
        std::invalid_argument);
    // A database failure after the charge was posted rolls the charge back.
    RefuseWrites(db, "tHorseHealthFarrier", "INSERT", "disk full");
    EXPECT_THROW(SaveHealthRecord(db, HealthKind::Farrier, record(horse, shoe), charge(50)),
                 DbError);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_EQ(countRows(db, "tHorseHealthFarrier"), 0);
    EXPECT_EQ(owner(a, "dblCurrent"), 0);
}

TEST_F(HealthOpsTest, ManyHorsesGetOneRecordAndOneChargeEach) {
    const qint64 a = addOwner({"Adams", "Ann"});
    const qint64 b = addOwner({"Brown", "Bob"});
    const qint64 c = addOwner({"Cole", "Cy"});
    const qint64 h1 = addHorse("ALPHA");
    const qint64 h2 = addHorse("BRAVO");
    const qint64 h3 = addHorse("CHARLIE");
    const qint64 h4 = addHorse("DELTA");  // not chosen
    addPartner(h1, a, 50);
    addPartner(h1, b, 50);
    addPartner(h2, a, 100);
    addPartner(h3, b, 30);
    addPartner(h3, c, 70, /*charge=*/false);
    addPartner(h4, c, 100);
    const qint64 worm = addTreatment(HealthKind::Deworming, "Wormer", 60);

    ManyHorsesHealth entry;
    entry.kind = HealthKind::Deworming;
    entry.treatmentId = worm;
    entry.date = "2011/05/12";
    entry.notes = "spring";
    entry.glId = 7;
    entry.charge = charge(100);
    EXPECT_EQ(RecordHealthForHorses(db, entry, {h1, h2, h3}), 3);

    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dblAmount = 100 AND dteDate = '2011/05/12'"), 3);
    EXPECT_EQ(
        countRows(db, "tHorseHealthDeworming",
                  "refGLID = 7 AND memNotes = 'spring' AND refGLHorseChargeID IN "
                  "(SELECT GLHorseChargeIR FROM tGLHorseCharge WHERE tGLHorseCharge.refHorseID "
                  "= tHorseHealthDeworming.refHorseID)"),
        3);
    EXPECT_NEAR(owner(a, "dblCurrent"), 150, 1e-9);
    EXPECT_NEAR(owner(b, "dblCurrent"), 80, 1e-9);
    EXPECT_NEAR(owner(c, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(b, "dblClosingBalance"), 80, 1e-9);

    // Without a charge: records carry the item but no link.
    entry.charge.reset();
    EXPECT_EQ(RecordHealthForHorses(db, entry, {h4}), 1);
    EXPECT_EQ(
        countRows(db, "tHorseHealthDeworming",
                  QString("refHorseID = %1 AND refGLID = 7 AND refGLHorseChargeID = 0").arg(h4)),
        1);
    EXPECT_EQ(RecordHealthForHorses(db, entry, {}), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 3);

    // Deleting the records puts every balance back.
    for (qint64 id : {1, 2, 3}) {
        ASSERT_TRUE(DeleteHealthRecord(db, HealthKind::Deworming, id));
    }
    EXPECT_NEAR(owner(a, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(b, "dblCurrent"), 0, 1e-9);
    EXPECT_NEAR(owner(b, "dblClosingBalance"), 0, 1e-9);
}

TEST_F(HealthOpsTest, IrregularVisitsNeedVetDiagnosisAndADate) {
    const qint64 horse = addHorse("ALPHA");
    struct Case {
        const char* vet;
        const char* diagnosis;
        const char* date;
        const char* message;
    };
    const Case cases[] = {
        {" ", "Colic", "2011/05/01", "Vet must be entered."},
        {"Dr Who", "", "2011/05/01", "Diagnosis must be entered."},
        {"Dr Who", "Colic", "yesterday", "Date: yesterday is not a date. Enter yyyy/mm/dd."},
        {"Dr Who", "Colic", "1/5/2011", ""},
    };
    for (const Case& c : cases) {
        IrregularVisit v{0, horse, c.date, c.vet, c.diagnosis, "", ""};
        EXPECT_EQ(CheckIrregularVisit(v), c.message) << c.message;
        if (*c.message) {
            EXPECT_THROW(SaveIrregularVisit(db, v), std::invalid_argument);
        } else {
            const qint64 id = SaveIrregularVisit(db, v);
            EXPECT_EQ(LoadIrregularVisit(db, id)->date, "2011/05/01");
        }
    }
    EXPECT_EQ(countRows(db, "tHorseHealthIrregular"), 1);
}

TEST_F(HealthOpsTest, BloodValuesAreCheckedInTheirOrder) {
    std::array<QString, kBloodValueCount> typed;
    typed.fill("0");
    std::array<double, kBloodValueCount> values{};
    EXPECT_EQ(CheckBloodValues(0, typed, &values), "Horse must be selected.");
    EXPECT_EQ(CheckBloodValues(1, typed, &values), "");

    // Protein Total (page 3) is checked before Diff Count N (page 2).
    typed[4] = "x";   // Diff Count N
    typed[13] = "y";  // Protein Total
    EXPECT_EQ(CheckBloodValues(1, typed, &values), "Protein Total is not numeric!");
    typed[13] = "6.5";
    EXPECT_EQ(CheckBloodValues(1, typed, &values), "Diff Count N is not numeric!");
    typed[4] = "12";
    typed[20] = "";
    EXPECT_EQ(CheckBloodValues(1, typed, &values), "ESR 60 is not numeric!");
    typed[20] = "3";
    ASSERT_EQ(CheckBloodValues(1, typed, &values), "");
    EXPECT_EQ(values[4], 12);
    EXPECT_EQ(values[13], 6.5);
    EXPECT_EQ(values[20], 3);

    const qint64 horse = addHorse("ALPHA");
    BloodTest t{0, horse, "2011/05/02", "Dr Who", values};
    const qint64 first = SaveBloodTest(db, t);
    const qint64 second = SaveBloodTest(db, t);
    EXPECT_EQ(scalar(db, "SELECT dblProteinTotal FROM tBlood WHERE BloodIR = ?", {first}), 6.5);
    DeleteBloodTest(db, first);
    const auto left = ListBloodTests(db, horse);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, second);
    EXPECT_EQ(left[0].values, values);
}

}  // namespace
}  // namespace kelvo::test
