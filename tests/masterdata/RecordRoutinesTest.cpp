/*
 * Tests for the routines that delete a horse or an owner together with their rows in other tables,
 * add a horse from a name alone, and answer questions about names, balances, partnerships,
 * activity and days present this month. The fixture's helpers insert bare rows: horse, owner and
 * move each add one row, fillHorseRows gives a horse rows across many tables, and rowsOfHorse
 * counts those rows back. The cascade tests compare that count for a deleted horse and a kept one.
 * The other tests check single answers against rows built for each case.
 */
#include "masterdata/RecordRoutines.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class RecordRoutinesTest : public DbTest {
  protected:
    // Inserts a horse with only a name and an active flag and returns the new key, which the other
    // helpers and routines take as the horse's id.
    qint64 horse(const QString& name = QStringLiteral("H"), bool active = true) {
        return insertRow(db, "tHorse", {{"strName", name}, {"bStatus", yesNo(active)}});
    }
    // Every owner is named Smith. Only the current and thirty columns vary, and those are the
    // values the balance cases below turn on.
    qint64 owner(double current = 0, double thirty = 0) {
        return insertRow(db, "tOwner",
                         {{"strSurname", "Smith"}, {"dblCurrent", current}, {"dblThirty", thirty}});
    }
    // Adds one arrival (true) or departure (false) for horse h on a yyyy/mm/dd date, the rows
    // DaysActiveThisMonth reads.
    void move(qint64 h, const char* date, bool arrival) {
        insertRow(db, "tHorseArrival",
                  {{"refHorseID", h}, {"dteDate", date}, {"bArrival", yesNo(arrival)}});
    }
    // Rows in every table that can name a horse, for horse h.
    void fillHorseRows(qint64 h) {
        // One transaction wraps all 41 inserts and is committed once at the end.
        Transaction tx(db);
        for (const char* t :
             {"tBlood", "tGLHorseCharge", "tGLHorseCredit", "tHorseHealthDental",
              "tHorseHealthDeworming", "tHorseHealthFarrier", "tHorseHealthImmunisation",
              "tHorseHealthIrregular", "tHorseArrival", "tHorseOwner", "tMonthHorseCharge",
              "tMonthHorseCredit", "tTrainingHorseActivities", "tTrainingHorseForecast",
              "tTrainingHorseLeavings"}) {
            // Two rows per table, so a delete that removed only one row from each table would
            // still leave a row behind.
            insertRow(db, t, {{"refHorseID", h}});
            insertRow(db, t, {{"refHorseID", h}});
        }
        // The booking points at the stallion share, not at the horse, so it can only be reached
        // through the share's key.
        const qint64 share = insertRow(db, "tBreedingStallion", {{"refHorseID", h}});
        insertRow(db, "tBreedingStallionBookings", {{"refBreedingStallionID", share}});
        // Three breeding records with the horse as mare, each with one activity and one pregnancy
        // row. These children sit two levels below the horse.
        for (int i = 0; i < 3; ++i) {
            const qint64 b = insertRow(db, "tBreeding", {{"refMareID", h}});
            insertRow(db, "tBreedingActivity", {{"refBreedingID", b}});
            insertRow(db, "tBreedingPregnancy", {{"refBreedingID", b}});
        }
        tx.commit();
    }
    // Counts in the same tables that fillHorseRows writes to. For a filled horse that is 15 tables
    // × 2 + 1 share + 1 booking + 3 breeding + 3 activities + 3 pregnancies + the horse row = 42.
    int rowsOfHorse(qint64 h) {
        int n = 0;
        for (const char* t :
             {"tBlood", "tGLHorseCharge", "tGLHorseCredit", "tHorseHealthDental",
              "tHorseHealthDeworming", "tHorseHealthFarrier", "tHorseHealthImmunisation",
              "tHorseHealthIrregular", "tHorseArrival", "tHorseOwner", "tMonthHorseCharge",
              "tMonthHorseCredit", "tTrainingHorseActivities", "tTrainingHorseForecast",
              "tTrainingHorseLeavings", "tBreedingStallion"}) {
            n += countRows(db, t, QStringLiteral("refHorseID = %1").arg(h));
        }
        // The subqueries find the horse's share and breeding keys, and children are counted
        // through those keys. A child whose parent row is already gone is therefore not counted
        // here.
        const QString shares =
            QStringLiteral(
                "(SELECT BreedingStallionIR FROM tBreedingStallion WHERE refHorseID = %1)")
                .arg(h);
        const QString records =
            QStringLiteral("(SELECT BreedingIR FROM tBreeding WHERE refMareID = %1)").arg(h);
        n += countRows(db, "tBreedingStallionBookings", "refBreedingStallionID IN " + shares);
        n += countRows(db, "tBreedingActivity", "refBreedingID IN " + records);
        n += countRows(db, "tBreedingPregnancy", "refBreedingID IN " + records);
        n += countRows(db, "tBreeding", QStringLiteral("refMareID = %1").arg(h));
        n += countRows(db, "tHorse", QStringLiteral("HorseIR = %1").arg(h));
        return n;
    }
};

TEST_F(RecordRoutinesTest, DeleteHorseCascadeLeavesNoRowOfTheHorseAndKeepsOthers) {
    const qint64 gone = horse("GONE", false);
    const qint64 kept = horse("KEPT", false);
    fillHorseRows(gone);
    fillHorseRows(kept);
    const int keptRows = rowsOfHorse(kept);
    // Taken across both horses (3 each, 6 in all). rowsOfHorse cannot see activities once their
    // breeding record is deleted, so the total shows whether they went too.
    const int activitiesBefore = countRows(db, "tBreedingActivity");

    DeleteHorseCascade(db, gone);

    EXPECT_EQ(rowsOfHorse(gone), 0);
    EXPECT_EQ(rowsOfHorse(kept), keptRows);
    // The three breeding records of the mare took their activities with them.
    EXPECT_EQ(countRows(db, "tBreedingActivity"), activitiesBefore - 3);
    // Two bookings before the delete; only the kept horse's booking is left.
    EXPECT_EQ(countRows(db, "tBreedingStallionBookings"), 1);
}

TEST_F(RecordRoutinesTest, DeleteHorseCascadeIsAllOrNothing) {
    const qint64 h = horse("H", false);
    fillHorseRows(h);
    // Counted before the table is dropped, because rowsOfHorse reads tBreedingPregnancy and would
    // fail afterwards.
    const int before = rowsOfHorse(h);
    // Dropping a child table makes one step of the cascade fail partway through.
    execSql(db, "DROP TABLE tBreedingPregnancy");
    EXPECT_THROW(DeleteHorseCascade(db, h), DbError);
    // The horse's charges and its own row both survive, so whatever the cascade removed before it
    // failed is undone.
    EXPECT_EQ(countRows(db, "tGLHorseCharge", QStringLiteral("refHorseID = %1").arg(h)), 2);
    EXPECT_EQ(countRows(db, "tHorse"), 1);
    EXPECT_GT(before, 0);
}

TEST_F(RecordRoutinesTest, DeleteOwnerCascadeKeepsInvoicesAndOtherOwners) {
    const qint64 o = owner();
    const qint64 other = owner();
    for (qint64 id : {o, other}) {
        for (const char* t : {"tGLOwnerCharge", "tGLOwnerCredit", "tHorseOwner",
                              "tMonthOwnerCharge", "tMonthOwnerCredit", "tInvoice"}) {
            // Each owner gets one row in every table here, invoices included.
            insertRow(db, t, {{"refOwnerID", id}});
        }
    }
    DeleteOwnerCascade(db, o);
    for (const char* t : {"tGLOwnerCharge", "tGLOwnerCredit", "tHorseOwner", "tMonthOwnerCharge",
                          "tMonthOwnerCredit"}) {
        EXPECT_EQ(countRows(db, t, QStringLiteral("refOwnerID = %1").arg(o)), 0) << t;
        EXPECT_EQ(countRows(db, t, QStringLiteral("refOwnerID = %1").arg(other)), 1) << t;
    }
    // The deleted owner's invoice stays, while the owner row itself goes. The one tOwner row left
    // belongs to the other owner.
    EXPECT_EQ(countRows(db, "tInvoice", QStringLiteral("refOwnerID = %1").arg(o)), 1);
    EXPECT_EQ(countRows(db, "tOwner"), 1);
}

TEST_F(RecordRoutinesTest, QuickAddHorseStoresCapitalsTodayAndEmptyTexts) {
    // The surrounding spaces are trimmed and the name is stored in capitals.
    const qint64 h = QuickAddHorse(db, QStringLiteral(" Silver Arrow "));
    Query q(db, "SELECT * FROM tHorse WHERE HorseIR = ?", {h});
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("strName"), "SILVER ARROW");
    // The expected date of birth is the day the test name calls today.
    EXPECT_EQ(q.str("dteDOB"), "2011/05/15");
    EXPECT_TRUE(q.bln("bStatus"));
    EXPECT_EQ(q.lng("refColourID"), 0);
    EXPECT_EQ(q.lng("lngMeritRating"), 0);
    // Text columns are stored as empty strings, not NULL.
    EXPECT_FALSE(q.isNull("strPassportNumber"));
    EXPECT_EQ(q.str("strPassportNumber"), "");
}

TEST_F(RecordRoutinesTest, HorseNameExistsIgnoresCaseAndCopesWithQuotes) {
    const qint64 h = QuickAddHorse(db, QStringLiteral("O'Neil's \"Dream\""));
    QuickAddHorse(db, QStringLiteral("Élan"));
    // Case is ignored for accented letters too, and quotes inside a name are matched as written.
    EXPECT_TRUE(HorseNameExists(db, QStringLiteral("o'neil's \"dream\"")));
    EXPECT_TRUE(HorseNameExists(db, QStringLiteral("élan")));
    // Only whole names match; a prefix does not.
    EXPECT_FALSE(HorseNameExists(db, QStringLiteral("O'Neil")));
    // The third argument leaves out the horse with that key, so a horse's own name does not count
    // as taken.
    EXPECT_FALSE(HorseNameExists(db, QStringLiteral("O'NEIL'S \"DREAM\""), h));
}

TEST_F(RecordRoutinesTest, OwnerQuestions) {
    struct Case {
        double current;
        double thirty;
        bool balance;
    };
    // A balance is expected only where the current amount lies beyond ±1. Exactly 1.0 or -1.0
    // counts as none, and 500 in the thirty column beside 0.75 current is still none.
    for (const Case c : {Case{0.75, 500, false}, Case{1.01, 0, true}, Case{-0.99, 0, false},
                         Case{-1.5, 0, true}, Case{1.0, 0, false}, Case{-1.0, 0, false}}) {
        EXPECT_EQ(OwnerHasBalance(db, owner(c.current, c.thirty)), c.balance) << c.current;
    }
    // An owner key with no row has no balance.
    EXPECT_FALSE(OwnerHasBalance(db, 999));
    const qint64 o = owner();
    EXPECT_FALSE(OwnerHasPartnerships(db, o));
    // A single share row is enough to count as a partnership.
    insertRow(db, "tHorseOwner", {{"refOwnerID", o}, {"refHorseID", horse()}});
    EXPECT_TRUE(OwnerHasPartnerships(db, o));
}

TEST_F(RecordRoutinesTest, IsHorseActive) {
    EXPECT_TRUE(IsHorseActive(db, horse("A", true)));
    EXPECT_FALSE(IsHorseActive(db, horse("B", false)));
    // A horse key with no row is not active.
    EXPECT_FALSE(IsHorseActive(db, 999));
}

TEST_F(RecordRoutinesTest, DaysActiveThisMonthOnThe20th) {
    struct Move {
        const char* date;
        bool arrival;
    };
    struct Case {
        const char* what;
        std::vector<Move> moves;
        int days;
    };
    // Days run from the 1st to today inclusive. An arrival day counts and a departure day does
    // not: arriving on the 5th gives 5..20 = 16, leaving on the 10th gives 1..9 = 9, and leaving
    // on the 3rd then returning on the 10th gives 2 + 11. Moves before the month set the state at
    // its start: an April departure gives 0 and an April arrival gives 20. A departure after today
    // is ignored.
    const std::vector<Case> cases = {
        {"no movements", {}, 20},
        {"arrived on the 5th", {{"2011/05/05", true}}, 16},
        {"left on the 10th", {{"2011/05/10", false}}, 9},
        {"arrived 5th, left 12th", {{"2011/05/05", true}, {"2011/05/12", false}}, 7},
        {"left last month", {{"2011/03/01", true}, {"2011/04/28", false}}, 0},
        {"arrived last month", {{"2011/04/28", true}}, 20},
        {"left 3rd, back 10th", {{"2011/05/03", false}, {"2011/05/10", true}}, 2 + 11},
        {"arrives today", {{"2011/04/01", false}, {"2011/05/20", true}}, 1},
        {"departure after today not yet", {{"2011/04/01", true}, {"2011/06/02", false}}, 20},
    };
    // A fixed day, so the expected counts do not depend on the clock.
    const QDate today(2011, 5, 20);
    for (const Case& c : cases) {
        // A fresh horse per case, so one case's moves never reach another.
        const qint64 h = horse();
        for (const Move& m : c.moves) {
            move(h, m.date, m.arrival);
        }
        EXPECT_EQ(DaysActiveThisMonth(db, h, today), c.days) << c.what;
    }
}

}  // namespace
}  // namespace kelvo::test
