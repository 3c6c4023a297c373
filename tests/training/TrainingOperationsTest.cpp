// Training records without windows: the activity catalogue, the day lists,
// and the link between a daily record and the horse charge it raises.

#include <functional>

#include "common/Refused.h"
#include "ledger/Ledger.h"
#include "ledger/PostingRights.h"
#include "ledger/Receipts.h"
#include "support/RefusedWrites.h"
#include "tests/training/TrainingFixture.h"

namespace kelvo::test {
namespace {

class TrainingOperationsTest : public TrainingTest {
  protected:
    // Sets dblVAT to 15, which currentFromRows divides by 100 while it stays above 1, giving the
    // 0.15 rate behind every 1.15 factor in the expected figures below.
    void SetUp() override {
        TrainingTest::SetUp();
        setSystem("dblVAT", 15);
        track = addTrack("Sand");
        gallop = addActivity("Gallop");
    }
    // Builds a daily record for the given horse on the fixture's gallop activity and Sand track.
    // Its key is left as constructed, so each save of a fresh record inserts a new row; the
    // deletion case relies on two such saves giving two records. glId 5 is the price-list item
    // that the no-charge case reads back.
    DailyRecord record(qint64 horse, const QString& date = "2011/05/15") {
        DailyRecord r;
        r.horse = horse;
        r.activity = gallop;
        r.track = track;
        r.date = date;
        r.description = "Gallop";
        r.glId = 5;
        return r;
    }
    // A VAT-bearing charge is multiplied by 1.15 only for owners charged VAT, so Ann pays 50 × 0.6
    // × 1.15 = 34.5 of a 50 charge, while Bob's 40% stays 20.
    static TrainingCharge charge(double amount, bool vat = true) {
        TrainingCharge c;
        c.accountNameId = 4;
        c.description = "Gallop fee";
        c.amount = amount;
        c.vat = vat;
        c.discountable = true;
        return c;
    }
    // Reads the charge key held on the daily record row. A NULL column converts to 0, which is how
    // the tests see a record that names no charge.
    qint64 storedChargeKey(qint64 recordKey) {
        return scalar(db,
                      "SELECT refGLHorseChargeID FROM tTrainingHorseActivities "
                      "WHERE TrainingHorseActivitiesIR = ?",
                      {recordKey})
            .toLongLong();
    }
    // Moves a charge out of the current ledger as the month end does: the row
    // goes to history and its owners' shares into last month's figures.
    void moveToHistory(qint64 chargeKey) {
        // Copies the charge into history before deleting it, because the INSERT ... SELECT needs
        // the row still present. Only the listed columns are carried over; the VAT flag is not
        // among them.
        execSql(db,
                "INSERT INTO tMonthHorseCharge (refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate) SELECT refHorseID, refGLAccountNameID, strDescription, "
                "dblAmount, dteDate FROM tGLHorseCharge WHERE GLHorseChargeIR = ?",
                {chargeKey});
        // Updates every owner, not only this charge's owners. Because currentFromRows starts from
        // dblPrevCurrent, the deleted row's share stays in the rows' figure, so the balance checks
        // still agree afterwards.
        execSql(db, "UPDATE tOwner SET dblPrevCurrent = dblCurrent");
        execSql(db, "DELETE FROM tGLHorseCharge WHERE GLHorseChargeIR = ?", {chargeKey});
    }

    // Keys of the Sand track and the Gallop activity, filled in by SetUp and used by record().
    qint64 track = 0;
    qint64 gallop = 0;
};

// Each case starts from its own horses and owners: Ann (60%, charged VAT) and
// Bob (40%) pay for the first horse, Cole holds 20% without being charged;
// Dora pays all of the second horse.
struct Yard {
    qint64 ann, bob, cole, dora, first, second;
};

// Each case acts on a fresh yard. Its owners' current balance is then recomputed from the ledger
// rows and compared with the expected figure, with the stored dblCurrent, and with
// dblClosingBalance less the older buckets.
TEST_F(TrainingOperationsTest, ChargeLinkFollowsTheRecord) {
    struct Case {
        const char* name;
        std::function<void(const Yard&)> act;
        double ann, bob, dora;
        int chargeRows;  // current horse charges of the two horses afterwards
    };
    // All cases share one database. Each case therefore filters by its own horses and owners,
    // because the rows of earlier cases remain.
    const Case cases[] = {
        {"new record with a charge",
         [this](const Yard& y) {
             // A save with a charge returns the new charge key and stores that same key on the
             // record row.
             const DailySaveResult r = SaveDailyRecord(db, record(y.first), charge(50));
             EXPECT_GT(r.chargeKey, 0);
             EXPECT_EQ(storedChargeKey(r.key), r.chargeKey);
             EXPECT_FALSE(r.replacedVanishedCharge);
         },
         50 * 0.6 * 1.15, 50 * 0.4, 0, 1},
        {"new record without a charge keeps the item and names no charge",
         [this](const Yard& y) {
             // std::nullopt means Charge is unticked. The record row is still written with
             // price-list item 5 but names no charge, so no balance moves.
             const DailySaveResult r = SaveDailyRecord(db, record(y.first), std::nullopt);
             EXPECT_EQ(storedChargeKey(r.key), 0);
             EXPECT_EQ(scalar(db,
                              "SELECT refGLID FROM tTrainingHorseActivities "
                              "WHERE TrainingHorseActivitiesIR = ?",
                              {r.key})
                           .toLongLong(),
                       5);
         },
         0, 0, 0, 0},
        {"modified amount reverses the charge and posts it anew",
         [this](const Yard& y) {
             // Re-saving the same amount keeps the same charge. A new amount yields a different
             // key, so the old charge is removed and a new one is posted rather than edited in
             // place. Only the 80 shows in the balances: 80 × 0.69 = 55.2 for Ann.
             DailyRecord rec = record(y.first);
             const DailySaveResult first = SaveDailyRecord(db, rec, charge(50));
             rec.key = first.key;
             const DailySaveResult unchanged = SaveDailyRecord(db, rec, charge(50));
             EXPECT_EQ(unchanged.chargeKey, first.chargeKey);
             const DailySaveResult second = SaveDailyRecord(db, rec, charge(80));
             EXPECT_NE(second.chargeKey, first.chargeKey);
             EXPECT_EQ(storedChargeKey(rec.key), second.chargeKey);
             EXPECT_EQ(scalar(db,
                              "SELECT dblAmount FROM tGLHorseCharge WHERE "
                              "GLHorseChargeIR = ?",
                              {second.chargeKey})
                           .toDouble(),
                       80);
         },
         80 * 0.6 * 1.15, 80 * 0.4, 0, 1},
        {"clearing Charge ? deletes the charge",
         [this](const Yard& y) {
             // Saving the existing record with no charge leaves the record without a charge key
             // and with no current charge row.
             DailyRecord rec = record(y.first);
             rec.key = SaveDailyRecord(db, rec, charge(50)).key;
             const DailySaveResult r = SaveDailyRecord(db, rec, std::nullopt);
             EXPECT_EQ(r.chargeKey, 0);
             EXPECT_EQ(storedChargeKey(rec.key), 0);
         },
         0, 0, 0, 0},
        {"deleting the record deletes its charge",
         [this](const Yard& y) {
             // The second record keeps its 10 charge, so Ann ends at 10 × 0.6 × 1.15 = 6.9 and one
             // charge row remains. Deleting the same key again returns false.
             const qint64 key = SaveDailyRecord(db, record(y.first), charge(50)).key;
             SaveDailyRecord(db, record(y.first), charge(10));  // a second record stays
             EXPECT_TRUE(DeleteDailyRecord(db, key));
             EXPECT_EQ(countRows(db, "tTrainingHorseActivities",
                                 QString("TrainingHorseActivitiesIR = %1").arg(key)),
                       0);
             EXPECT_FALSE(DeleteDailyRecord(db, key));
         },
         10 * 0.6 * 1.15, 10 * 0.4, 0, 1},
        {"a charge moved to history is never touched; ticked raises a new one",
         [this](const Yard& y) {
             // Once the charge is in history, CurrentTrainingCharge finds nothing for the loaded
             // record. The next ticked save is flagged replacedVanishedCharge and posts a fresh
             // charge, while the history row stays. Ann's figure is then 34.5 brought forward plus
             // 30 × 0.69 = 20.7, which makes 55.2, the same as 80 × 0.69.
             DailyRecord rec = record(y.first);
             const DailySaveResult first = SaveDailyRecord(db, rec, charge(50));
             rec.key = first.key;
             moveToHistory(first.chargeKey);
             const std::optional<DailyRecord> loaded = LoadDailyRecord(db, rec.key);
             ASSERT_TRUE(loaded);
             EXPECT_FALSE(CurrentTrainingCharge(db, *loaded));
             const DailySaveResult second = SaveDailyRecord(db, rec, charge(30));
             EXPECT_TRUE(second.replacedVanishedCharge);
             EXPECT_NE(second.chargeKey, first.chargeKey);
             EXPECT_EQ(storedChargeKey(rec.key), second.chargeKey);
             EXPECT_EQ(countRows(db, "tMonthHorseCharge"), 1);
         },
         // last month's 50 stays in the figures brought forward, the new 30 is added
         80 * 0.6 * 1.15, 80 * 0.4, 0, 1},
        {"a charge moved to history: unticked keeps its key, delete removes only the record",
         [this](const Yard& y) {
             // An unticked save keeps the stale key pointing at the history charge. Delete
             // succeeds with no current charge row to remove, and the 50 stays in the
             // brought-forward figures.
             DailyRecord rec = record(y.first);
             const DailySaveResult first = SaveDailyRecord(db, rec, charge(50));
             rec.key = first.key;
             moveToHistory(first.chargeKey);
             const DailySaveResult second = SaveDailyRecord(db, rec, std::nullopt);
             EXPECT_EQ(second.chargeKey, first.chargeKey);
             EXPECT_FALSE(second.replacedVanishedCharge);
             EXPECT_TRUE(DeleteDailyRecord(db, rec.key));
         },
         50 * 0.6 * 1.15, 50 * 0.4, 0, 0},
        {"a key naming another record's charge never changes or deletes it",
         [this](const Yard& y) {
             // Plants another record's charge key on this record. The save must post its own
             // charge, flagged as a replacement, and the delete takes only that 5, so the other
             // record's 40 and the balances stay at 40 × 0.69.
             const DailySaveResult other = SaveDailyRecord(db, record(y.first), charge(40));
             DailyRecord rec = record(y.first);
             rec.key = SaveDailyRecord(db, rec, std::nullopt).key;
             execSql(db,
                     "UPDATE tTrainingHorseActivities SET refGLHorseChargeID = ? "
                     "WHERE TrainingHorseActivitiesIR = ?",
                     {other.chargeKey, rec.key});
             const DailySaveResult saved = SaveDailyRecord(db, rec, charge(5));
             EXPECT_NE(saved.chargeKey, other.chargeKey);
             EXPECT_TRUE(saved.replacedVanishedCharge);
             EXPECT_TRUE(DeleteDailyRecord(db, rec.key));  // takes its own 5 with it
             EXPECT_EQ(scalar(db,
                              "SELECT dblAmount FROM tGLHorseCharge WHERE "
                              "GLHorseChargeIR = ?",
                              {other.chargeKey})
                           .toDouble(),
                       40);
         },
         40 * 0.6 * 1.15, 40 * 0.4, 0, 1},
        {"a record moved to another horse takes its charge along",
         [this](const Yard& y) {
             // Moving the record to the second horse replaces its charge with a new key on that
             // horse. Ann and Bob drop back to 0, and Dora, who pays all of the second horse,
             // carries the 50.
             DailyRecord rec = record(y.first);
             const DailySaveResult first = SaveDailyRecord(db, rec, charge(50));
             rec.key = first.key;
             rec.horse = y.second;
             const DailySaveResult moved = SaveDailyRecord(db, rec, charge(50));
             EXPECT_NE(moved.chargeKey, first.chargeKey);
             EXPECT_EQ(scalar(db,
                              "SELECT refHorseID FROM tGLHorseCharge WHERE "
                              "GLHorseChargeIR = ?",
                              {moved.chargeKey})
                           .toLongLong(),
                       y.second);
         },
         0, 0, 50, 1},
        {"many horses: one record and one charge each",
         [this](const Yard& y) {
             // The record(0) template's horse is replaced by each listed horse in turn. The test
             // expects one record key per horse and a distinct charge for each. Ann gets 13.8, Bob
             // 8 and Dora 20.
             const std::vector<qint64> keys =
                 AddDailyRecords(db, {y.second, y.first}, record(0), charge(20));
             ASSERT_EQ(keys.size(), 2u);
             EXPECT_GT(storedChargeKey(keys[0]), 0);
             EXPECT_NE(storedChargeKey(keys[0]), storedChargeKey(keys[1]));
         },
         20 * 0.6 * 1.15, 20 * 0.4, 20, 2},
    };

    // The counter makes owner and horse names unique per case, since the cases run in one
    // database.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        Yard y{};
        y.ann = addOwner({QString("Ann%1").arg(n), "", /*chargeVat=*/true});
        y.bob = addOwner({QString("Bob%1").arg(n), ""});
        y.cole = addOwner({QString("Cole%1").arg(n), ""});
        y.dora = addOwner({QString("Dora%1").arg(n), ""});
        y.first = addHorse(QString("FIRST%1").arg(n));
        y.second = addHorse(QString("SECOND%1").arg(n));
        addPartner(y.first, y.ann, 60);
        addPartner(y.first, y.bob, 40);
        // The first horse's shares add up to 120%, but only charged partners count. Cole's 20%
        // must leave his closing balance at 0.
        addPartner(y.first, y.cole, 20, /*charge=*/false);
        addPartner(y.second, y.dora, 100);
        c.act(y);
        expectBalancesFromRows(y.ann, c.ann);
        expectBalancesFromRows(y.bob, c.bob);
        expectBalancesFromRows(y.dora, c.dora);
        EXPECT_EQ(owner(y.cole, "dblClosingBalance"), 0);
        // Counts only this yard's horses, because earlier cases' charges are still in
        // tGLHorseCharge.
        EXPECT_EQ(countRows(db, "tGLHorseCharge",
                            QString("refHorseID IN (%1, %2)").arg(y.first).arg(y.second)),
                  c.chargeRows);
    }
}

// A charged daily record moves the owners' buckets exactly as a horse charge
// does (only current and closing of the horse's charged owners; a receipt's
// spill-over into younger buckets stays where it is); other owners are
// untouched. Without the Debtors right no charge moves and nothing is saved.
TEST_F(TrainingOperationsTest, AChargedRecordMovesTheBucketsAsAHorseChargeDoes) {
    // The expectations below follow from these openings. The 250 receipt into Ninety clears
    // Ninety's 100 and takes the other 150 from Sixty's 200, leaving 0, 50, 300 and a current of
    // 400, with a closing balance of 1000 − 250 = 750.
    const qint64 ann = addOwner({"Ann", "", /*chargeVat=*/false, 400, 300, 200, 100});
    const qint64 other = addOwner({"Other", "", false, 400, 300, 200, 100});
    // Both owners receive the same receipt, so their bucket spill matches. That lets the test show
    // that a charge on Ann's horse leaves Other's figures exactly as they were.
    for (qint64 o : {ann, other}) {
        ReceiptEntry receipt;
        receipt.ownerId = o;
        receipt.description = "Paid";
        receipt.amount = 250;
        receipt.date = "2011/05/02";
        receipt.bucket = Bucket::Ninety;
        ASSERT_TRUE(PostReceipt(db, receipt).posted);
    }
    const qint64 horse = addHorse("ALPHA");
    const qint64 second = addHorse("BRAVO");
    const qint64 elsewhere = addHorse("CHARLIE");
    addPartner(horse, ann, 100);
    addPartner(elsewhere, other, 100);
    const std::vector<double> otherBefore = balances(other);
    // A charge may change only index 3 (current) and index 4 (closing) of Ann's balances. The
    // spill-over left in Sixty and Thirty must stay put.
    auto expectAnn = [&](double charged, const char* what) {
        const std::vector<double> want{0, 50, 300, 400 + charged, 750 + charged};
        const std::vector<double> got = balances(ann);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-9) << what << " bucket " << i;
        }
        EXPECT_EQ(balances(other), otherBefore) << what;
    };
    expectAnn(0, "after the receipt");

    DailyRecord rec = record(horse);
    DailySaveResult saved = SaveDailyRecord(db, rec, charge(300, /*vat=*/false));
    expectAnn(300, "saved");
    // Reloading gives rec the stored charge key. Without it, the next save would be treated as a
    // new record.
    rec = *LoadDailyRecord(db, saved.key);
    saved = SaveDailyRecord(db, rec, charge(120, false));
    expectAnn(120, "changed");
    rec = *LoadDailyRecord(db, saved.key);
    // No partner pays for the second horse, so moving the record takes the 120 off Ann entirely.
    rec.horse = second;  // no owner pays for the second horse
    saved = SaveDailyRecord(db, rec, charge(120, false));
    expectAnn(0, "moved to another horse");
    rec = *LoadDailyRecord(db, saved.key);
    rec.horse = horse;
    saved = SaveDailyRecord(db, rec, charge(70, false));
    expectAnn(70, "moved back");

    {
        // The destructor gives the right back when the block ends, so the later steps run with the
        // Debtors right restored.
        struct RightGuard {
            RightGuard() { SetMayPostMoney(false); }
            ~RightGuard() { SetMayPostMoney(true); }
        } noRight;
        rec = *LoadDailyRecord(db, saved.key);
        // Every save or delete that would post, change or remove a charge is refused, including a
        // brand-new record and the batch add.
        EXPECT_THROW(SaveDailyRecord(db, rec, charge(90, false)), RefusedError);
        EXPECT_THROW(SaveDailyRecord(db, rec, std::nullopt), RefusedError);
        EXPECT_THROW(DeleteDailyRecord(db, rec.key), RefusedError);
        EXPECT_THROW(AddDailyRecords(db, {horse}, record(0), charge(5, false)), RefusedError);
        EXPECT_THROW(SaveDailyRecord(db, record(horse), charge(5, false)), RefusedError);
        expectAnn(70, "refused without the right");
        // None of the refused calls left a daily record behind.
        EXPECT_EQ(countRows(db, "tTrainingHorseActivities"), 1);
        // The record's own details with its charge as it stands may be saved.
        rec.description = "Canter";
        // Without the right, the save is accepted only because the charge equals the stored 70.
        // Just the description changes.
        SaveDailyRecord(db, rec, charge(70, false));
        EXPECT_EQ(countRows(db, "tTrainingHorseActivities", "strDescription = 'Canter'"), 1);
        expectAnn(70, "unchanged charge without the right");
    }

    // With the right restored, deleting the record removes its 70 from Ann.
    ASSERT_TRUE(DeleteDailyRecord(db, saved.key));
    expectAnn(0, "deleted");
    // Each horse's charge reaches only its own owner: Ann's current rises from 400 to 440, and
    // Other's current rises by 40 while its Sixty bucket stays as it was.
    AddDailyRecords(db, {horse, elsewhere}, record(0), charge(40, false));
    const std::vector<double> got = balances(ann);
    EXPECT_NEAR(got[3], 440, 1e-9);
    EXPECT_NEAR(owner(other, "dblCurrent"), otherBefore[3] + 40, 1e-9);
    EXPECT_NEAR(owner(other, "dblSixty"), otherBefore[1], 1e-9);
}

// RefuseWrites makes any insert of a training record for the second horse fail in the database.
TEST_F(TrainingOperationsTest, AFailureLeavesNoRecordAndNoCharge) {
    const qint64 ann = addOwner({"Ann", ""});
    const qint64 first = addHorse("FIRST");
    const qint64 second = addHorse("SECOND");
    addPartner(first, ann, 100);
    addPartner(second, ann, 100);
    // The database refuses any training record for the second horse.
    RefuseWrites(db, "tTrainingHorseActivities", "INSERT", "refused",
                 QString("NEW.refHorseID = %1").arg(second));

    // The first horse's record would insert on its own. The counts below show the whole batch, its
    // charges included, is undone when the second horse fails.
    EXPECT_THROW(AddDailyRecords(db, {first, second}, record(0), charge(20)), DbError);
    EXPECT_THROW(SaveDailyRecord(db, record(second), charge(20)), DbError);
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    // No partial charge moved Ann's buckets either.
    EXPECT_EQ(balances(ann), (std::vector<double>{0, 0, 0, 0, 0}));
}

// Each horse's 10 charge is split 50% to Ann, so she ends at 5 × 5 = 25 in both current and
// closing, with no share posted twice.
TEST_F(TrainingOperationsTest, ManyHorsesOfOneOwnerAddUpOnce) {
    const qint64 ann = addOwner({"Ann", ""});
    std::vector<qint64> horses;
    for (int i = 0; i < 5; ++i) {
        horses.push_back(addHorse(QString("H%1").arg(i)));
        addPartner(horses.back(), ann, 50);
    }
    AddDailyRecords(db, horses, record(0), charge(10, false));
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities", "dteDate = '2011/05/15'"), 5);
    EXPECT_DOUBLE_EQ(owner(ann, "dblCurrent"), 25);
    EXPECT_DOUBLE_EQ(owner(ann, "dblClosingBalance"), 25);
}

// The 15th holds four daily records: two for ALPHA, one for BRAVO on Swim and one for BRAVO on
// Grass. The 16th record and the forecast must not appear in the day list.
TEST_F(TrainingOperationsTest, DayListsShowOnlyRowsWhoseHorseActivityAndTrackExist) {
    const qint64 alpha = addHorse("ALPHA");
    const qint64 bravo = addHorse("BRAVO");
    const qint64 swim = addActivity("Swim");
    const qint64 grass = addTrack("Grass");
    DailyRecord a = record(alpha);
    a.description = "Long gallop";
    SaveDailyRecord(db, a, std::nullopt);
    SaveDailyRecord(db, a, std::nullopt);  // two records for one horse and day
    DailyRecord b = record(bravo);
    b.activity = swim;
    SaveDailyRecord(db, b, std::nullopt);
    DailyRecord c = record(bravo);
    c.track = grass;
    SaveDailyRecord(db, c, std::nullopt);
    SaveDailyRecord(db, record(alpha, "2011/05/16"), std::nullopt);
    ForecastRecord f{0, alpha, gallop, track, "2011/05/15", "Plan"};
    SaveForecastRecord(db, f);

    std::vector<DayListRow> day = ListDailyRecords(db, "2011/05/15");
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day[0].horseName, "ALPHA");
    EXPECT_EQ(day[0].description, "Long gallop");
    EXPECT_EQ(day[0].track, "Sand");

    // Removing the Swim activity and the Grass track hides both BRAVO rows from the list, but the
    // rows themselves stay. The count at the end still finds all five daily rows after the
    // forecast is deleted.
    execSql(db, "DELETE FROM tTrainingActivities WHERE TrainingActivitiesIR = ?", {swim});
    execSql(db, "DELETE FROM tTrack WHERE TrackIR = ?", {grass});
    day = ListDailyRecords(db, "2011/05/15");
    EXPECT_EQ(day.size(), 2u);

    const std::vector<DayListRow> plan = ListForecastRecords(db, "2011/05/15");
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].description, "Plan");
    DeleteForecastRecord(db, plan[0].key);
    EXPECT_EQ(countRows(db, "tTrainingHorseActivities"), 5);
}

// A forecast using Swim does not make it in use; only a daily record counts.
TEST_F(TrainingOperationsTest, ActivityInUseOnlyThroughDailyRecords) {
    const qint64 horse = addHorse("ALPHA");
    const qint64 swim = addActivity("Swim");
    ForecastRecord f{0, horse, swim, track, "2011/05/20", ""};
    SaveForecastRecord(db, f);
    EXPECT_FALSE(TrainingActivityInUse(db, swim));
    SaveDailyRecord(db, record(horse), std::nullopt);
    EXPECT_TRUE(TrainingActivityInUse(db, gallop));

    // A description of spaces alone is treated as missing.
    EXPECT_EQ(CheckTrainingActivity({0, "  ", 0}), "Description must be entered.");
    const qint64 key = SaveTrainingActivity(db, {0, "Canter", 7});
    // Duplicate descriptions are accepted as a separate activity. Re-saving with an existing key
    // updates that row, as the glId check going from 7 to 0 shows.
    SaveTrainingActivity(db, {0, "Canter", 0});  // two may share a name
    EXPECT_EQ(LoadTrainingActivity(db, key)->glId, 7);
    SaveTrainingActivity(db, {key, "Canter", 0});
    EXPECT_EQ(LoadTrainingActivity(db, key)->glId, 0);
    QStringList names;
    for (const TrainingActivity& a : ListTrainingActivities(db)) {
        names << a.description;
    }
    // The expected list is in description order, with the two Canter rows plus the Gallop from
    // SetUp and the Swim.
    EXPECT_EQ(names, (QStringList{"Canter", "Canter", "Gallop", "Swim"}));
}

// Each case shows the order of the checks: activity, then horse, then track, then charge
// description, with only the first failure reported.
TEST_F(TrainingOperationsTest, ChecksStopAtTheFirstFailure) {
    struct Case {
        TrainingEntryKind kind;
        TrainingEntryToCheck entry;
        qint64 chargeItem;
        const char* message;
    };
    // DailyMany skips the horse check but needs a charge item. ForecastOne passes with an empty
    // description, while ForecastMany still requires one.
    const Case cases[] = {
        {TrainingEntryKind::DailyOne, {0, 0, 0, ""}, 0, "Training Activity must be selected."},
        {TrainingEntryKind::DailyOne, {1, 0, 0, ""}, 0, "Horse must be selected."},
        {TrainingEntryKind::DailyOne, {1, 1, 0, ""}, 0, "Track must be selected."},
        {TrainingEntryKind::DailyOne, {1, 1, 1, "  "}, 0, "Charge Description must be entered."},
        {TrainingEntryKind::DailyOne, {1, 1, 1, "x"}, 0, ""},
        {TrainingEntryKind::DailyMany, {1, 0, 1, "x"}, 0, "Charge must be selected."},
        {TrainingEntryKind::DailyMany, {1, 0, 1, "x"}, 3, ""},
        {TrainingEntryKind::ForecastOne, {1, 1, 1, ""}, 0, ""},
        {TrainingEntryKind::ForecastMany, {1, 0, 1, ""}, 0, "Charge Description must be entered."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckTrainingEntry(c.kind, c.entry, c.chargeItem), c.message);
    }
    // With the second argument true, the horse is checked first. With false, the horse is not
    // required, but a blank quantity or description still fails.
    EXPECT_EQ(CheckLeavingsEntry({0, 0, "", "", ""}, true), "Horse must be selected.");
    EXPECT_EQ(CheckLeavingsEntry({0, 1, "", " ", ""}, true), "Quantity must be entered.");
    EXPECT_EQ(CheckLeavingsEntry({0, 0, "", "half", " "}, false), "Description must be entered.");
    EXPECT_EQ(CheckLeavingsEntry({0, 0, "", "two", "oats"}, false), "");
}

// Leavings on the 14th are left out of the 15th's list. The expected order puts BRAVO first and
// the "half" entry last.
TEST_F(TrainingOperationsTest, LeavingsForADay) {
    const qint64 alpha = addHorse("ALPHA");
    const qint64 bravo = addHorse("BRAVO");
    AddLeavingsEntries(db, {bravo, alpha}, {0, 0, "2011/05/15", "2", "Left oats"});
    const qint64 key = SaveLeavingsEntry(db, {0, alpha, "2011/05/15", "half", "Off feed"});
    SaveLeavingsEntry(db, {0, alpha, "2011/05/14", "1", "Other day"});
    std::vector<DayListRow> day = ListLeavings(db, "2011/05/15");
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].horseName, "BRAVO");
    EXPECT_EQ(day[2].quantity, "half");
    // Saving with an existing key updates the entry in place. After the delete, only the two batch
    // entries remain for the day.
    SaveLeavingsEntry(db, {key, alpha, "2011/05/15", "all", "Off feed"});
    EXPECT_EQ(LoadLeavingsEntry(db, key)->quantity, "all");
    DeleteLeavingsEntry(db, key);
    EXPECT_EQ(ListLeavings(db, "2011/05/15").size(), 2u);
}

}  // namespace
}  // namespace kelvo::test
