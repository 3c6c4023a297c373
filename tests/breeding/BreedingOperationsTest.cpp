/*
 * Tests the breeding and stallion operations on a test database: catalogue seeding and its upgrade
 * from an older file, the not-in-foal status, due dates and the status rule, season records and
 * their activities, foals added to the horse list, and stallion shares and bookings. BreedingTest
 * gives helpers that insert horses, look up catalogue keys and save season records and activities.
 * StallionTest builds on it with a stallion and four 2011 shares before each test, plus a booking
 * helper. Some tests use whileAnotherComputerWrites to delete a horse or share while a save runs,
 * and expect RecordChangedError with nothing stored.
 */
#include <QDir>

#include "breeding/Breeding.h"
#include "breeding/Catalogues.h"
#include "breeding/Stallion.h"
#include "db/RecordStamp.h"
#include "masterdata/Arrivals.h"
#include "masterdata/Horses.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class BreedingTest : public DbTest {
  protected:
    // Inserts an active horse (bStatus 1) with the given gender and returns its key.
    qint64 horse(const QString& name, qint64 gender) {
        return insertRow(db, "tHorse",
                         {{"strName", name}, {"refGenderID", gender}, {"bStatus", 1}});
    }
    // Looks a breeding status up by its exact description.
    qint64 status(const QString& name) {
        return scalar(db, "SELECT BreedingStatusIR FROM tBreedingStatus WHERE strDescription = ?",
                      {name})
            .toLongLong();
    }
    // Saves a season record that passes CheckSeasonRecord: status "Not In Foal", colour 1 and
    // gender 1. A failed save is reported but the key is still returned.
    qint64 record(qint64 mare, const QString& season, const QString& stallion = "Dancer") {
        SeasonRecord r;
        r.mareIR = mare;
        r.season = season;
        r.stallion = stallion;
        r.statusIR = status("Not In Foal");
        r.colourIR = 1;
        r.genderIR = 1;
        EXPECT_TRUE(SaveSeasonRecord(db, r));
        return r.breedingIR;
    }
    // Adds an activity of the given type and date to a season record and returns the new entry's
    // key.
    qint64 activity(qint64 breeding, qint64 type, const QString& date) {
        SeasonEntry e;
        e.breedingIR = breeding;
        e.typeIR = type;
        e.date = date;
        EXPECT_TRUE(SaveSeasonEntry(db, SeasonEntryKind::Activity, e));
        return e.entryIR;
    }
    // Key of the activity type abbreviated 'T'; the seeded catalogue holds one.
    qint64 teasing() {
        return scalar(db,
                      "SELECT BreedingActivityTypeIR FROM tBreedingActivityType WHERE "
                      "strAbbreviation = 'T'")
            .toLongLong();
    }
};

// A new file holds two statuses, four pregnancy tests and five activity types, and the covering
// type answers to kCoveringActivityType.
TEST_F(BreedingTest, NewFileHoldsTheStatusesTestsAndActivityTypesAStudStartsWith) {
    const KeyedNames statuses = ListBreedingStatuses(db);
    ASSERT_EQ(statuses.size(), 2u);
    // Descending by name: the "not in foal" status comes first.
    EXPECT_EQ(statuses[0].second, "Not In Foal");
    EXPECT_EQ(statuses[1].second, "In Foal");
    // NotInFoalStatus picks the key of the not-in-foal entry out of the list.
    EXPECT_EQ(NotInFoalStatus(statuses), statuses[0].first);
    QStringList tests;
    for (const auto& t : ListPregnancyTests(db)) {
        tests << t.second;
    }
    EXPECT_EQ(tests, QStringList({"Inconclusive", "Negative", "Positive", "Twins"}));
    EXPECT_EQ(LoadActivityType(db, kCoveringActivityType)->description, "Covering");
    EXPECT_EQ(ListActivityTypes(db).size(), 5u);
    // The teasing type is found, and its key is not 1, the key that holds Covering.
    EXPECT_GT(teasing(), 1);
}

// Only an empty catalogue is seeded on upgrade: the statuses keep just Barren, the activity types
// keep Covering (key 1) and Scan, and the emptied pregnancy tests get the four defaults back.
TEST_F(BreedingTest, CataloguesTheUserFilledAreLeftAlone) {
    // A file of the earlier schema whose catalogues hold the user's own rows.
    const auto userRows = [](Database& yard) {
        execSql(yard, "DELETE FROM tBreedingStatus");
        execSql(yard, "DELETE FROM tBreedingPregnancyTest");
        execSql(yard, "DELETE FROM tBreedingActivityType WHERE BreedingActivityTypeIR <> 1");
        insertRow(yard, "tBreedingStatus", {{"strDescription", "Barren"}});
        insertRow(yard, "tBreedingActivityType",
                  {{"strDescription", "Scan"}, {"strAbbreviation", "X"}});
    };
    // On a server the live database is given the user's rows and marked as schema version 3.
    // Otherwise the file is closed and rewritten as a version 3 file holding those rows. Either
    // way, reopen() then runs the upgrade.
    if (OnServer()) {
        userRows(db);
        execSql(db, "UPDATE kelvo_schema SET version = 3");
    } else {
        db.close();
        WriteOlderDataFile(QDir(dataDir()).filePath("KelvoData.mdb"), 3, userRows);
    }
    reopen();
    EXPECT_EQ(countRows(db, "tBreedingStatus"), 1);
    EXPECT_EQ(countRows(db, "tBreedingActivityType"), 2);
    // The empty table is filled.
    EXPECT_EQ(countRows(db, "tBreedingPregnancyTest"), 4);
}

// The name must match one of the two spellings exactly; case and a trailing space both make it
// fail.
TEST_F(BreedingTest, NotInFoalIsFoundByEitherName) {
    EXPECT_TRUE(IsNotInFoalName("Not In Foal"));
    EXPECT_TRUE(IsNotInFoalName("N.I.F"));
    EXPECT_FALSE(IsNotInFoalName("In Foal"));
    EXPECT_FALSE(IsNotInFoalName("not in foal "));
    EXPECT_EQ(NotInFoalStatus({{5, "In Foal"}, {7, "N.I.F"}}), 7);
    // Without one, every status counts as in foal.
    EXPECT_EQ(NotInFoalStatus({{5, "In Foal"}, {6, "Barren"}}), 0);
}

// 340 days after the service date. From March 1, 306 days reach January 1, and 34 more give
// February 4. An empty or impossible date yields an empty due date.
TEST_F(BreedingTest, DueDateIs340DaysAfterTheLastServiceAcrossLeapYears) {
    const struct {
        const char* service;
        const char* due;
    } cases[] = {
        {"2011/03/01", "2012/02/04"},  // foals in a leap year, before its 29th
        {"2011/04/01", "2012/03/06"},  // reaches past 2012/02/29
        {"2012/04/01", "2013/03/07"},  // the same day a year on, no 29th on the way
        {"2012/02/29", "2013/02/03"},  // served on the leap day
        {"2011/12/31", "2012/12/05"}, {"", ""}, {"2011/13/01", ""},  // no date
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DueDateFrom(c.service), c.due) << c.service;
    }
}

TEST_F(BreedingTest, StatusRule) {
    // Status keys used only by this test; first is passed as the first status and equals the
    // not-in-foal key here.
    const qint64 nif = 10;
    const qint64 inFoal = 20;
    const qint64 first = nif;
    const struct {
        const char* name;
        qint64 selected;
        qint64 notInFoal;
        const char* lastService;
        const char* shown;
        bool refused;
        qint64 kept;
        bool enabled;
        const char* due;
    } cases[] = {
        {"in foal with a covering", inFoal, nif, "2011/03/01", "", false, inFoal, true,
         "2012/02/04"},
        {"a typed due date is replaced", inFoal, nif, "2011/03/01", "2012/01/01", false, inFoal,
         true, "2012/02/04"},
        {"in foal without covering", inFoal, nif, "", "2012/01/01", true, nif, false, ""},
        {"not in foal empties the due date", nif, nif, "2011/03/01", "2012/02/04", false, nif,
         false, ""},
        {"not in foal without covering", nif, nif, "", "", false, nif, false, ""},
        {"no status chosen", 0, nif, "", "", false, 0, true, ""},
        {"no not-in-foal status: all in foal", inFoal, 0, "2011/04/01", "", false, inFoal, true,
         "2012/03/06"},
    };
    for (const auto& c : cases) {
        const StatusRuleResult r =
            ApplyStatusRule(c.selected, first, c.notInFoal, c.lastService, c.shown);
        EXPECT_EQ(r.refused, c.refused) << c.name;
        EXPECT_EQ(r.statusIR, c.kept) << c.name;
        EXPECT_EQ(r.dueEnabled, c.enabled) << c.name;
        EXPECT_EQ(r.dueDate, c.due) << c.name;
    }
}

// Only coverings of this record count, and the latest date wins whatever order they were saved in.
TEST_F(BreedingTest, LastCoveringDateIsTheLatestCoveringWhateverTheOrder) {
    const qint64 mare = horse("BELLA", kMareGender);
    const qint64 b = record(mare, "2011");
    EXPECT_EQ(LastCoveringDate(db, b), "");
    activity(b, teasing(), "2011/04/20");
    EXPECT_EQ(LastCoveringDate(db, b), "");  // teasings are no service
    activity(b, kCoveringActivityType, "2011/03/10");
    activity(b, kCoveringActivityType, "2011/04/02");
    const qint64 early = activity(b, kCoveringActivityType, "2011/02/27");
    EXPECT_EQ(LastCoveringDate(db, b), "2011/04/02");
    // Another record's covering does not count.
    activity(record(mare, "2012"), kCoveringActivityType, "2012/05/01");
    EXPECT_EQ(LastCoveringDate(db, b), "2011/04/02");
    // Deleting the earliest covering leaves the teasing and two coverings listed, and a covering
    // is listed first.
    DeleteSeasonEntry(db, SeasonEntryKind::Activity, early);
    EXPECT_EQ(ListSeasonEntries(db, SeasonEntryKind::Activity, b).size(), 3u);
    EXPECT_EQ(ListSeasonEntries(db, SeasonEntryKind::Activity, b).front().typeName, "Covering");
}

// Seasons are trimmed on save and on lookup. CheckSeasonRecord tests in turn stallion (blank or
// spaces), status, colour and gender, returning the first message that applies.
TEST_F(BreedingTest, SeasonRecordIsFoundByMareAndSeasonAndChecked) {
    const qint64 mare = horse("BELLA", kMareGender);
    EXPECT_FALSE(FindSeasonRecord(db, mare, "2011"));
    SeasonRecord r;
    r.mareIR = mare;
    r.season = " 2011 ";
    EXPECT_EQ(CheckSeasonRecord(r), "A Stallion must be entered.");
    r.stallion = "  ";
    EXPECT_EQ(CheckSeasonRecord(r), "A Stallion must be entered.");
    r.stallion = "Dancer";
    EXPECT_EQ(CheckSeasonRecord(r), "A BreedingStatus must be selected.");
    r.statusIR = status("In Foal");
    EXPECT_EQ(CheckSeasonRecord(r), "A Colour must be selected.");
    r.colourIR = 2;
    EXPECT_EQ(CheckSeasonRecord(r), "A Gender must be selected.");
    r.genderIR = 4;
    EXPECT_EQ(CheckSeasonRecord(r), "");
    r.timeFoaled = "07:05";
    r.weight = 48.5;
    r.foaled = true;
    ASSERT_TRUE(SaveSeasonRecord(db, r));
    const std::optional<SeasonRecord> found = FindSeasonRecord(db, mare, "2011 ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->breedingIR, r.breedingIR);
    EXPECT_EQ(found->season, "2011");
    EXPECT_EQ(found->timeFoaled, "07:05");
    EXPECT_DOUBLE_EQ(found->weight, 48.5);
    EXPECT_TRUE(found->foaled);
    EXPECT_FALSE(FindSeasonRecord(db, mare, "2012"));
    // A record deleted meanwhile is not written again.
    execSql(db, "DELETE FROM tBreeding");
    EXPECT_FALSE(SaveSeasonRecord(db, r));
    EXPECT_EQ(countRows(db, "tBreeding"), 0);
}

// A mare another computer deletes while her season record or one of its
// entries is saved: the save waits for the delete (which takes her records
// with her) and stores nothing, rather than a record of no mare.
TEST_F(BreedingTest, NothingIsStoredForAMareDeletedElsewhereMeanwhile) {
    // Marks the horse inactive, lets the other computer delete it while the save runs, and expects
    // the save to throw. Afterwards neither season records nor activities remain.
    const auto deletedMeanwhile = [&](qint64 mare, const std::function<void()>& save) {
        execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {mare});
        whileAnotherComputerWrites([&](Database& other) { DeleteHorse(other, mare); },
                                   [&] { EXPECT_THROW(save(), RecordChangedError); });
        EXPECT_EQ(countRows(db, "tBreeding"), 0);
        EXPECT_EQ(countRows(db, "tBreedingActivity"), 0);
    };
    // Rose has no season record yet, so the save that is stopped is the insert of her first
    // record.
    const qint64 rose = horse("ROSE", 2);
    deletedMeanwhile(rose, [&] {
        SeasonRecord r;
        r.mareIR = rose;
        r.season = "2010";
        r.stallion = "Dancer";
        r.statusIR = status("Not In Foal");
        r.colourIR = 1;
        r.genderIR = 1;
        SaveSeasonRecord(db, r);
    });
    const qint64 lily = horse("LILY", 2);
    // Lily's record is saved first; the stopped save is an activity on it, and her record goes
    // with her when she is deleted.
    const qint64 season = record(lily, "2010");
    deletedMeanwhile(lily, [&] {
        SeasonEntry e;
        e.breedingIR = season;
        e.typeIR = teasing();
        e.date = "2010/09/01";
        SaveSeasonEntry(db, SeasonEntryKind::Activity, e);
    });
}

TEST_F(BreedingTest, SeasonText) {
    // The season is trimmed before it is checked; empty text has its own message.
    EXPECT_EQ(CheckSeasonText(" 2011 "), "");
    EXPECT_EQ(CheckSeasonText(""), "A Season must be entered.");
    for (const char* bad : {"20a1", "201", "20111", "-201", "2 11"}) {
        EXPECT_EQ(CheckSeasonText(bad), "The Season must be a year of four digits, such as 2011.")
            << bad;
    }
}

// Lists only the seasons where the mare foaled, for that mare alone, the earlier season first.
// SaveSeasonRecord stores these records without the checks of CheckSeasonRecord.
TEST_F(BreedingTest, FoalingHistoryListsEveryFoaledSeasonOfTheMare) {
    const qint64 mare = horse("BELLA", kMareGender);
    const qint64 other = horse("ROSIE", kMareGender);
    for (const auto& [m, season, foaled] :
         {std::tuple{mare, "2010", true}, std::tuple{mare, "2009", true},
          std::tuple{mare, "2011", false}, std::tuple{other, "2010", true}}) {
        SeasonRecord r;
        r.mareIR = m;
        r.season = season;
        r.stallion = "Dancer";
        r.foaled = foaled;
        r.foalName = QStringLiteral("Foal ") + season;
        r.colourIR = 999;  // a colour that is gone shows empty
        ASSERT_TRUE(SaveSeasonRecord(db, r));
    }
    const std::vector<FoalingHistoryRow> rows = ListFoalingHistory(db, mare);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].season, "2009");
    EXPECT_EQ(rows[1].foal, "Foal 2010");
    EXPECT_EQ(rows[1].colour, "");
}

TEST_F(BreedingTest, FoalJoinsTheHorseListWithItsArrivalOnce) {
    const qint64 bay = insertRow(db, "tColour", {{"strDescription", "Bay"}});
    const qint64 mare = horse("BELLA", kMareGender);
    const qint64 b = record(mare, "2011", "Night Dancer");
    // The name is trimmed and stored in capitals. Dam and sire come from the season record and the
    // mare, the passport number is "0", and one arrival is recorded on the date foaled.
    const FoalAdded added = AddFoalToHorseList(db, b, " Little Bell ", bay, 1, "2012/02/03");
    ASSERT_EQ(added.result, FoalResult::Added);
    const std::optional<HorseRecord> foal = LoadHorse(db, added.horseIR);
    ASSERT_TRUE(foal);
    EXPECT_EQ(foal->text("strName"), "LITTLE BELL");
    EXPECT_EQ(foal->text("strDam"), "BELLA");
    EXPECT_EQ(foal->text("strSire"), "Night Dancer");
    EXPECT_EQ(foal->text("strPassportNumber"), "0");
    EXPECT_EQ(foal->dateFoaled, "2012/02/03");
    EXPECT_EQ(foal->colourIR, bay);
    EXPECT_EQ(foal->genderIR, 1);
    EXPECT_TRUE(foal->active);
    const std::vector<Movement> moves = ListMovements(db, added.horseIR);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].date, "2012/02/03");
    EXPECT_TRUE(moves[0].arrival);

    // The same foal again, in other letters, is refused as already added; a name held by another
    // horse, or a blank name, is refused too. None of these add a horse or an arrival: three
    // horses and one arrival remain.
    EXPECT_EQ(AddFoalToHorseList(db, b, "little bell", bay, 1, "2012/02/03").result,
              FoalResult::AlreadyAdded);
    horse("STARLIGHT", 1);
    EXPECT_EQ(AddFoalToHorseList(db, b, "Starlight", bay, 1, "").result, FoalResult::NameExists);
    EXPECT_EQ(AddFoalToHorseList(db, b, "  ", bay, 1, "").result, FoalResult::NoName);
    EXPECT_EQ(countRows(db, "tHorse"), 3);
    EXPECT_EQ(countRows(db, "tHorseArrival"), 1);

    // A record never saved: dam and sire empty, arrival today without a date foaled.
    const FoalAdded loose = AddFoalToHorseList(db, 0, "Orphan", bay, 2, "");
    ASSERT_EQ(loose.result, FoalResult::Added);
    EXPECT_EQ(LoadHorse(db, loose.horseIR)->text("strDam"), "");
    EXPECT_EQ(LoadHorse(db, loose.horseIR)->dateFoaled, "2011/05/15");
    EXPECT_EQ(ListMovements(db, loose.horseIR).at(0).date, "2011/05/15");
}

// With the arrival table gone the add throws DbError, and no foal remains; only the mare is
// counted.
TEST_F(BreedingTest, FoalAndArrivalAreAddedTogetherOrNotAtAll) {
    const qint64 mare = horse("BELLA", kMareGender);
    const qint64 b = record(mare, "2011");
    execSql(db, "DROP TABLE tHorseArrival");
    EXPECT_THROW(AddFoalToHorseList(db, b, "Little Bell", 1, 1, "2012/02/03"), DbError);
    EXPECT_EQ(countRows(db, "tHorse"), 1);
}

// Name and abbreviation checks ignore case and leading or trailing spaces. The abbreviation must
// be one character, and a type may keep its own name and abbreviation when edited. Messages are
// returned in the order name blank, name taken, abbreviation missing, abbreviation taken.
TEST_F(BreedingTest, ActivityTypeChecks) {
    const struct {
        qint64 key;
        const char* name;
        const char* abbreviation;
        const char* message;
    } cases[] = {
        {0, "  ", "X", "Breeding activity type must have a value entered."},
        {0, "covering", "X", "That breeding activity type already exists."},
        {0, "Walk", "", "Breeding activity type must have a one character Abbreviation entered."},
        {0, "Walk", "t", "That breeding activity type Abbreviation already exists."},
        {0, "Walk", "W", ""},
        {1, "Covering", "C", ""},  // kept unchanged
        {1, "COVERING", "c", ""},  // its own name in other letters
        {1, "Teasing", "C", "That breeding activity type already exists."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckActivityType(db, {c.key, c.name, c.abbreviation}), c.message)
            << c.name << "/" << c.abbreviation;
    }
    // The fourth field is left to its default; the description is trimmed when saved.
    ActivityType walk{0, " Walk ", "W"};
    SaveActivityType(db, walk);
    EXPECT_EQ(LoadActivityType(db, walk.typeIR)->description, "Walk");
}

// Same rules as activity types: blank refused, duplicates refused whatever the case, a test may
// keep its own name. Saving with key 0 inserts and returns the new key; saving with a key updates
// that row and returns the same key.
TEST_F(BreedingTest, PregnancyTestChecks) {
    const qint64 positive = scalar(db,
                                   "SELECT BreedingPregnancyTestIR FROM "
                                   "tBreedingPregnancyTest WHERE strDescription = 'Positive'")
                                .toLongLong();
    EXPECT_EQ(CheckPregnancyTest(db, 0, " "), "Pregnancy test must have a value entered.");
    EXPECT_EQ(CheckPregnancyTest(db, 0, "positive"), "That pregnancy test already exists.");
    EXPECT_EQ(CheckPregnancyTest(db, positive, "Positive"), "");
    EXPECT_EQ(CheckPregnancyTest(db, positive, "Twins"), "That pregnancy test already exists.");
    const qint64 key = SavePregnancyTest(db, 0, "Early Loss ");
    EXPECT_EQ(LoadPregnancyTestName(db, key), "Early Loss");
    EXPECT_EQ(SavePregnancyTest(db, key, "Resorbed"), key);
    EXPECT_EQ(LoadPregnancyTestName(db, key), "Resorbed");
}

class StallionTest : public BreedingTest {
  protected:
    // Each test starts with an active stallion and four empty 2011 shares, whose keys are kept in
    // listed order, share 1 first.
    void SetUp() override {
        BreedingTest::SetUp();
        stallion = horse("THUNDER", kStallionGender);
        CreateStallionShares(db, stallion, "2011", 4);
        for (const StallionShare& s : ListStallionShares(db, stallion, "2011")) {
            shares.push_back(s.shareIR);
        }
    }
    // Saves a booking at 09:30 with the given type and outcome and returns it with its new key.
    StallionBooking book(qint64 share, const QString& date, const QString& type, bool finished,
                         bool successful) {
        StallionBooking b;
        b.shareIR = share;
        b.date = date;
        b.time = "09:30";
        b.type = type;
        b.finished = finished;
        b.successful = successful;
        EXPECT_TRUE(SaveStallionBooking(db, b));
        return b;
    }
    // The share's last service date as now stored, after whatever bookings have changed it.
    QString lastService(qint64 share) { return LoadStallionShare(db, share)->lastServiceDate; }
    qint64 stallion = 0;
    std::vector<qint64> shares;
};

// Counting trims the season and counts each season apart; shares of a new season do not change
// 2011's count.
TEST_F(StallionTest, SharesAreNumberedFromOnePerStallionAndSeason) {
    ASSERT_EQ(shares.size(), 4u);
    EXPECT_EQ(CountStallionShares(db, stallion, "2011"), 4);
    EXPECT_EQ(CountStallionShares(db, stallion, " 2011 "), 4);
    EXPECT_EQ(CountStallionShares(db, stallion, "2012"), 0);
    const std::vector<StallionShare> list = ListStallionShares(db, stallion, "2011");
    EXPECT_EQ(list[0].share, 1);
    EXPECT_EQ(list[3].share, 4);
    EXPECT_EQ(list[3].holder, "");
    CreateStallionShares(db, stallion, "2012", 2);
    EXPECT_EQ(CountStallionShares(db, stallion, "2011"), 4);

    StallionShare extra;
    extra.stallionIR = stallion;
    extra.season = "2011";
    // The caller picks the number: count plus one gives 5, and the five address lines are kept by
    // position.
    extra.share = CountStallionShares(db, stallion, "2011") + 1;
    extra.holder = "Smith Syndicate";
    extra.postAddress = QStringList{"1 High St", "", "", "", "Newmarket"};
    ASSERT_TRUE(SaveStallionShare(db, extra));
    const std::optional<StallionShare> five = LoadStallionShare(db, extra.shareIR);
    EXPECT_EQ(five->share, 5);
    EXPECT_EQ(five->postAddress.value(4), "Newmarket");
}

// A leading number is read and rounded, so 2.6 gives 3 and 0.4 gives 0. Text, negatives, empty
// input and 40000 give 0, while 32767 is accepted.
TEST_F(StallionTest, ShareCountAnswers) {
    const struct {
        const char* answer;
        int count;
    } cases[] = {{"4", 4},    {" 4 shares", 4}, {"2.6", 3}, {"0", 0},         {"", 0},
                 {"four", 0}, {"-3", 0},        {"0.4", 0}, {"32767", 32767}, {"40000", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseShareCount(c.answer), c.count) << c.answer;
    }
}

// DeleteLastShare returns false for any share but the highest-numbered, and deletes the last one
// together with its bookings; share 2's booking stays. Once share 4 is gone, share 3 becomes the
// last.
TEST_F(StallionTest, OnlyTheLastShareGoesAndItsBookingsGoWithIt) {
    book(shares[3], "2011/03/01", kCovering, false, false);
    book(shares[1], "2011/03/02", kCovering, false, false);
    EXPECT_FALSE(DeleteLastShare(db, shares[1]));
    EXPECT_EQ(CountStallionShares(db, stallion, "2011"), 4);
    EXPECT_TRUE(DeleteLastShare(db, shares[3]));
    EXPECT_EQ(CountStallionShares(db, stallion, "2011"), 3);
    EXPECT_EQ(countRows(db, "tBreedingStallionBookings"), 1);
    // Share 3 is now the last.
    EXPECT_TRUE(DeleteLastShare(db, shares[2]));
    EXPECT_EQ(ListStallionShares(db, stallion, "2011").back().share, 2);
}

// Clearing empties holder, mare name, owner and last service date, but keeps the mare's sire, the
// signed contract and the share's bookings.
TEST_F(StallionTest, ClearingAShareEmptiesHolderMareOwnerAndLastService) {
    StallionShare s = *LoadStallionShare(db, shares[1]);
    s.holder = "Smith";
    s.mareName = "BELLA";
    s.mareSire = "OLD SIRE";
    s.owner = "J Smith";
    s.signedContract = true;
    ASSERT_TRUE(SaveStallionShare(db, s));
    book(shares[1], "2011/03/01", kCovering, true, true);
    ClearStallionShare(db, shares[1]);
    const StallionShare cleared = *LoadStallionShare(db, shares[1]);
    EXPECT_EQ(cleared.holder, "");
    EXPECT_EQ(cleared.mareName, "");
    EXPECT_EQ(cleared.owner, "");
    EXPECT_EQ(cleared.lastServiceDate, "");
    EXPECT_EQ(cleared.mareSire, "OLD SIRE");
    EXPECT_TRUE(cleared.signedContract);
    EXPECT_EQ(countRows(db, "tBreedingStallionBookings"), 1);
}

// Only a covering both finished and successful sets the date, and it is the latest such date.
// Deleting a booking recomputes the date from what remains: without March's booking it falls back
// to the re-added February booking, and without that it is empty.
TEST_F(StallionTest, LastServiceDateMovesForwardWithCoveringsAndBackWhenOneIsDeleted) {
    const qint64 share = shares[0];
    const StallionBooking march = book(share, "2011/03/01", kCovering, true, true);
    EXPECT_EQ(lastService(share), "2011/03/01");
    const StallionBooking february = book(share, "2011/02/10", kCovering, true, true);
    EXPECT_EQ(lastService(share), "2011/03/01");  // an earlier covering changes nothing
    book(share, "2011/04/01", kTeasing, true, true);
    book(share, "2011/04/02", kCovering, true, false);
    book(share, "2011/04/03", kCovering, false, true);
    EXPECT_EQ(lastService(share), "2011/03/01");

    // Deleting a booking that did not set the date leaves it.
    DeleteStallionBooking(db, february.bookingIR);
    EXPECT_EQ(lastService(share), "2011/03/01");
    const StallionBooking again = book(share, "2011/02/10", kCovering, true, true);
    DeleteStallionBooking(db, march.bookingIR);
    EXPECT_EQ(lastService(share), "2011/02/10");
    DeleteStallionBooking(db, again.bookingIR);
    EXPECT_EQ(lastService(share), "");
    // Left are the teasing, the unsuccessful covering and the unfinished covering, none of which
    // counts.
    EXPECT_EQ(countRows(db, "tBreedingStallionBookings"), 3);

    // Modifying a booking into a successful covering moves the date forward.
    StallionBooking later = book(share, "2011/05/06", kCovering, false, false);
    EXPECT_EQ(lastService(share), "");
    // Saving the same booking as finished and successful moves its own share's date forward; the
    // other share is untouched.
    later.finished = later.successful = true;
    ASSERT_TRUE(SaveStallionBooking(db, later));
    EXPECT_EQ(lastService(share), "2011/05/06");
    EXPECT_EQ(lastService(shares[1]), "");
}

// A booking saved for the last share while another computer deletes that
// share, or deletes the stallion: the save waits and stores no booking of a
// share that is gone; shares are not created for a deleted stallion either.
TEST_F(StallionTest, NothingIsBookedOrCreatedForAShareOrStallionDeletedElsewhere) {
    StallionBooking b;
    b.shareIR = shares.back();
    b.date = "2011/03/14";
    b.type = kCovering;
    // The other computer deletes the last share while its booking is being saved.
    whileAnotherComputerWrites(
        [&](Database& other) { DeleteLastShare(other, shares.back()); },
        [&] { EXPECT_THROW(SaveStallionBooking(db, b), RecordChangedError); });
    b.shareIR = shares.front();
    // The stallion is made inactive before the other computer deletes him with all his shares.
    execSql(db, "UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?", {stallion});
    whileAnotherComputerWrites(
        [&](Database& other) { DeleteHorse(other, stallion); },
        [&] { EXPECT_THROW(SaveStallionBooking(db, b), RecordChangedError); });
    EXPECT_EQ(countRows(db, "tBreedingStallionBookings"), 0);
    // With the stallion gone, creating shares throws and adds none, and his remaining shares went
    // with him.
    EXPECT_THROW(CreateStallionShares(db, stallion, "2012", 2), RecordChangedError);
    EXPECT_EQ(countRows(db, "tBreedingStallion"), 0);
}

TEST_F(StallionTest, BookingsCarryTheirMonthAndDayAndListBySeason) {
    const StallionBooking b = book(shares[2], "2011/03/14", kCovering, false, false);
    // The booking date 2011/03/14 is stored as month name, month number and day: March, 3 and 14.
    EXPECT_EQ(scalar(db,
                     "SELECT strMonth || '/' || intMonth || '/' || intDay FROM "
                     "tBreedingStallionBookings")
                  .toString(),
              "March/3/14");
    CreateStallionShares(db, stallion, "2012", 1);
    const qint64 next = ListStallionShares(db, stallion, "2012").at(0).shareIR;
    // The 2012 booking must not appear in the 2011 list.
    book(next, "2012/03/01", kTeasing, false, false);
    book(shares[0], "2011/03/14", kTeasing, false, false);
    // Saved at 09:30 and then changed to 08:00, so on the same date it is listed ahead of the
    // 09:30 bookings.
    StallionBooking late = book(shares[0], "2011/03/14", kTeasing, false, false);
    late.time = "08:00";
    ASSERT_TRUE(SaveStallionBooking(db, late));
    const std::vector<StallionBooking> list = ListStallionBookings(db, stallion, "2011");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].time, "08:00");
    EXPECT_EQ(list[1].share, 3);
    EXPECT_EQ(LoadStallionBooking(db, b.bookingIR)->type, "Covering");
    // A booking deleted meanwhile is not written again.
    StallionBooking gone = list[2];
    DeleteStallionBooking(db, gone.bookingIR);
    EXPECT_FALSE(SaveStallionBooking(db, gone));
}

}  // namespace
}  // namespace kelvo::test
