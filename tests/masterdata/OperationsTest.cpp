/*
 * Exercises the master-data routines directly against the fixture's test database, without any
 * window. It covers the text-to-number field rules, owner add, update and delete rules, horse
 * checks and saving, partnership shares, price-list items and account names, the colour, gender
 * and track look-ups, and horse movements. Each database case builds its rows with insertRow, the
 * Save and Add routines or raw SQL. It then reads them back through the Load and List routines or
 * with scalar queries. Some cases depend on their order of steps, such as HorseChecksInTheirOrder
 * rewriting the first horse's passport between checks.
 */
#include <stdexcept>

#include "masterdata/RecordRoutines.h"
#include "masterdata/Arrivals.h"
#include "masterdata/FieldRules.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "masterdata/Owners.h"
#include "masterdata/Partnerships.h"
#include "masterdata/PriceList.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Each case pairs a typed text with its leading value as a double and as a whole number. Blanks
// inside the digits are skipped (" 1 234" gives 1234). A comma ends the number ("1,500.00" gives
// 1). The whole value truncates toward zero, so "-3.75x" gives -3 and ".5" gives 0.
TEST(FieldRulesTest, LeadingNumbersAndTheirTexts) {
    struct Case {
        const char* text;
        double number;
        qint64 whole;
    };
    for (const Case c :
         {Case{"12abc", 12, 12}, Case{"abc", 0, 0}, Case{"", 0, 0}, Case{" 1 234", 1234, 1234},
          Case{"-3.75x", -3.75, -3}, Case{"1,500.00", 1, 1}, Case{"+7", 7, 7}, Case{".5", 0.5, 0},
          Case{"-", 0, 0}}) {
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(LeadingWholeNumber(QString::fromLatin1(c.text)), c.whole) << c.text;
    }
    // JockeyClubNumber keeps at most nine digits, so "1234567890" is cut to 123456789 rather than
    // refused or overflowing.
    EXPECT_EQ(JockeyClubNumber("12abc"), 12);
    EXPECT_EQ(JockeyClubNumber("1234567890"), 123456789);
    EXPECT_EQ(JockeyClubNumber("999999999"), 999999999);
    EXPECT_EQ(JockeyClubNumber("x"), 0);
    // DiscountText groups thousands with blanks and drops any decimals without rounding, so
    // "12.9x" shows "12". DiscountValue reads the grouped text back.
    EXPECT_EQ(DiscountText("1234567"), "1 234 567");
    EXPECT_EQ(DiscountText("12.9x"), "12");
    EXPECT_EQ(DiscountText("-1234"), "-1 234");
    EXPECT_DOUBLE_EQ(DiscountValue("1 234 567"), 1234567);
    // PercentageText always shows two decimals, while PercentageValue rounds to two places
    // (12.345678 gives 12.35).
    EXPECT_EQ(PercentageText("33.333"), "33.33");
    EXPECT_EQ(PercentageText("50abc"), "50.00");
    EXPECT_DOUBLE_EQ(PercentageValue("12.345678"), 12.35);
    EXPECT_EQ(NumberText(12), "12");
    EXPECT_EQ(NumberText(12.5), "12.5");
}

// Blank text and text made only of zeros, optionally with a point and surrounding blanks, count as
// an unknown passport. Any other character, even after a zero as in "0x", makes it a real number.
TEST(FieldRulesTest, UnknownPassports) {
    for (const char* p : {"0", "", "  ", "00", "0.0", " 0 "}) {
        EXPECT_TRUE(IsUnknownPassport(QString::fromLatin1(p))) << p;
    }
    for (const char* p : {"A0", "10", "ZA-0001", "0x"}) {
        EXPECT_FALSE(IsUnknownPassport(QString::fromLatin1(p))) << p;
    }
}

// Adds nothing to DbTest; it only groups the database-backed cases under one name.
class MasterDataTest : public DbTest {};

// AddOwner opens the account from the aged amounts. Opening and closing balance are both current
// plus thirty (100 + 200 = 300), and the same amounts are copied into the previous-month columns.
// VAT charging starts on and the monthly invoice number at 0.
TEST_F(MasterDataTest, AddedOwnerOpensHisAccountWithTheTypedAgedAmounts) {
    OwnerRecord o;
    o.texts["strSurname"] = "O'Hara";
    o.texts["strFName"] = "Scarlett";
    o.current = 100;
    o.thirty = 200;
    o.jockeyClubNumber = 12;
    const qint64 id = AddOwner(db, o);
    Query q(db, "SELECT * FROM tOwner WHERE OwnerIR = ?", {id});
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("strSurname"), "O'Hara");
    EXPECT_DOUBLE_EQ(q.dbl("dblOpeningBalance"), 300);
    EXPECT_DOUBLE_EQ(q.dbl("dblClosingBalance"), 300);
    EXPECT_DOUBLE_EQ(q.dbl("dblPrevCurrent"), 100);
    EXPECT_DOUBLE_EQ(q.dbl("dblPrevThirty"), 200);
    EXPECT_DOUBLE_EQ(q.dbl("dblPrevSixty"), 0);
    EXPECT_TRUE(q.bln("bChargeVAT"));
    EXPECT_EQ(q.lng("lngMonthInvNo"), 0);
}

TEST_F(MasterDataTest, UpdatedOwnerKeepsPreviousMonthBalances) {
    const qint64 id = insertRow(
        db, "tOwner", {{"strSurname", "A"}, {"dblCurrent", 10.126}, {"dblPrevCurrent", 7.0}});
    // Loading keeps the stored balance unrounded (10.126), not the cents shown on screen.
    std::optional<OwnerRecord> o = LoadOwner(db, id);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->current, 10.126);
    o->current = 10.13;
    o->texts["strSurname"] = "B";
    // Balances the user did not change are not written.
    UpdateOwner(db, *o);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 10.126);
    // A second save starts from the row as the first one left it.
    o->loaded = LoadOwner(db, id)->loaded;
    // Only with balancesEdited set does the rounded 10.13 replace 10.126, and the previous-month
    // column stays at 7.
    o->balancesEdited = true;
    UpdateOwner(db, *o);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblCurrent FROM tOwner").toDouble(), 10.13);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblPrevCurrent FROM tOwner").toDouble(), 7.0);
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner").toString(), "B");
    // A missing key gives an empty optional rather than a blank record.
    EXPECT_FALSE(LoadOwner(db, 999));
}

// Only the current balance decides the balance refusal. "small" with 0.75 current and 500 in
// thirty days may go, while 1.01 current is refused. "partner" has a balance too but gets the
// horse message, so horse ownership is checked first.
TEST_F(MasterDataTest, OwnerDeleteRefusals) {
    const qint64 small =
        insertRow(db, "tOwner", {{"strSurname", "A"}, {"dblCurrent", 0.75}, {"dblThirty", 500}});
    const qint64 big = insertRow(db, "tOwner", {{"strSurname", "B"}, {"dblCurrent", 1.01}});
    const qint64 partner = insertRow(db, "tOwner", {{"strSurname", "C"}, {"dblCurrent", 5.0}});
    insertRow(db, "tHorseOwner", {{"refOwnerID", partner}, {"refHorseID", 1}});
    EXPECT_EQ(OwnerDeleteRefusal(db, small), "");
    EXPECT_EQ(OwnerDeleteRefusal(db, big),
              "This owner has a current balance on the system and cannot be deleted.");
    EXPECT_EQ(OwnerDeleteRefusal(db, partner),
              "This owner owns horses on the system and cannot be deleted.");
}

// Every case starts from a fresh copy of the second horse with colour and gender set and makes one
// change. Each expected message is therefore the first check that change fails.
TEST_F(MasterDataTest, HorseChecksInTheirOrder) {
    const qint64 colour = SaveColourOrGender(db, LookUpList::Colour, 0, "Bay");
    const qint64 gender = SaveColourOrGender(db, LookUpList::Gender, 0, "Mare");
    const qint64 first = QuickAddHorse(db, "First");
    const qint64 second = QuickAddHorse(db, "Second");
    // This third horse's blank passport is what makes the "blank passport twice" case a repeat of
    // an existing blank; it is accepted.
    QuickAddHorse(db, "Third");  // a blank passport number
    HorseRecord h = *LoadHorse(db, second);
    h.colourIR = colour;
    h.genderIR = gender;

    struct Case {
        const char* what;
        std::function<void(HorseRecord&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"blank name", [](HorseRecord& r) { r.texts["strName"] = "  "; },
         "Horse's name must be entered."},
        {"no colour", [](HorseRecord& r) { r.colourIR = 0; }, "Colour must be selected."},
        {"no gender", [](HorseRecord& r) { r.genderIR = 0; }, "Gender must be selected."},
        {"same name other case", [](HorseRecord& r) { r.texts["strName"] = "first"; },
         "Horse's name already exists.  No duplicate horse names allowed."},
        {"merit 200", [](HorseRecord& r) { r.meritRating = 200; },
         "Merit Rating must have a number less than 200."},
        {"merit 199", [](HorseRecord& r) { r.meritRating = 199; }, ""},
        {"passport 0 twice", [](HorseRecord& r) { r.texts["strPassportNumber"] = "0"; }, ""},
        {"blank passport twice", [](HorseRecord& r) { r.texts["strPassportNumber"] = ""; }, ""},
        {"same passport", [](HorseRecord& r) { r.texts["strPassportNumber"] = "za1'x"; },
         "Horse's Passport Number already exists.  No duplicate horse passport numbers allowed."},
        {"own name unchanged", [](HorseRecord&) {}, ""},
    };
    // The first horse gets a colour, gender and quoted passport through SaveHorse. Its passport is
    // then set to "0" so the "passport 0 twice" case meets an existing zero, which counts as
    // unknown and is allowed.
    HorseRecord other = *LoadHorse(db, first);
    other.colourIR = colour;
    other.genderIR = gender;
    other.texts["strPassportNumber"] = "ZA1'X";
    SaveHorse(db, other);
    execSql(db, "UPDATE tHorse SET strPassportNumber = '0' WHERE HorseIR = ?", {first});
    // Name and passport duplicates are found regardless of case: "first" clashes with "First", and
    // "za1'x" with "ZA1'X".
    for (const Case& c : cases) {
        HorseRecord r = h;
        c.change(r);
        // Restores the first horse's quoted passport only for this case. The doubled quote is
        // SQL's escape for one apostrophe.
        if (QLatin1String(c.what) == QLatin1String("same passport")) {
            execSql(db, "UPDATE tHorse SET strPassportNumber = 'ZA1''X' WHERE HorseIR = ?",
                    {first});
        }
        EXPECT_EQ(CheckHorse(db, r), QString::fromLatin1(c.message)) << c.what;
    }
}

// Every text column of the horse round-trips as typed, except the name, which is trimmed and put
// in capitals, and the passport, which is trimmed.
TEST_F(MasterDataTest, SavedHorseKeepsEveryFieldWithTheNameInCapitals) {
    const qint64 id = QuickAddHorse(db, "Star");
    HorseRecord h = *LoadHorse(db, id);
    // Each column gets its own name plus a single and a double quote, so each value is distinct
    // and carries both quote characters through the save.
    for (const QString& column : HorseTextColumns()) {
        h.texts[column] = column + "'\"";
    }
    h.texts["strName"] = " night \"owl\" ";
    h.texts["strPassportNumber"] = " P1 ";
    h.dateFoaled = "2008/09/01";
    h.colourIR = 4;
    h.genderIR = 3;
    h.racesWon = 12;
    h.meritRating = 88;
    h.active = false;
    SaveHorse(db, h);
    const HorseRecord back = *LoadHorse(db, id);
    EXPECT_EQ(back.text("strName"), "NIGHT \"OWL\"");
    EXPECT_EQ(back.text("strPassportNumber"), "P1");
    EXPECT_EQ(back.text("memNotes"), "memNotes'\"");
    EXPECT_EQ(back.text("strHorseIDPath"), "strHorseIDPath'\"");
    EXPECT_EQ(back.dateFoaled, "2008/09/01");
    EXPECT_EQ(back.colourIR, 4);
    EXPECT_EQ(back.genderIR, 3);
    EXPECT_EQ(back.racesWon, 12);
    EXPECT_EQ(back.meritRating, 88);
    EXPECT_FALSE(back.active);
    // ListHorses still lists a horse marked inactive and carries its flag.
    ASSERT_EQ(ListHorses(db).size(), 1u);
    EXPECT_FALSE(ListHorses(db)[0].active);
}

// PercentageTotalText prints the sum without trailing zeros, and TotalIsHundred judges that text.
// So 40.0000000001 leaves "100.0000000001" and does not close, while 0.1 + 0.2 + 99.7 prints "100"
// and does. An empty list totals "0".
TEST_F(MasterDataTest, PercentageTotalClosesOnlyAtHundred) {
    struct Case {
        std::vector<double> shares;
        const char* total;
        bool closes;
    };
    for (const Case& c : {Case{{50, 50}, "100", true}, Case{{50, 49.99}, "99.99", false},
                          Case{{33.33, 33.33, 33.34}, "100", true}, Case{{}, "0", false},
                          Case{{10, 20, 30, 40.0000000001}, "100.0000000001", false},
                          Case{{0.1, 0.2, 99.7}, "100", true}}) {
        std::vector<ShareRow> rows;
        for (double p : c.shares) {
            // Only the percentage varies between rows; the other fields are the same for each
            // share.
            rows.push_back({1, "A", "B", p, true, 1});
        }
        const QString text = PercentageTotalText(rows);
        EXPECT_EQ(text, QString::fromLatin1(c.total));
        EXPECT_EQ(TotalIsHundred(text), c.closes) << c.total;
    }
}

// ListShares leaves out a share whose owner row no longer exists, so only the 60% share to Zulu is
// listed.
TEST_F(MasterDataTest, SharesListOnlyWithExistingOwners) {
    const qint64 h = QuickAddHorse(db, "H");
    const qint64 a = insertRow(db, "tOwner", {{"strSurname", "Zulu"}, {"strFName", "Z"}});
    const qint64 b = insertRow(db, "tOwner", {{"strSurname", "Alpha"}, {"strFName", "A"}});
    Share s;
    s.horseIR = h;
    s.ownerIR = a;
    s.percentage = 60;
    const qint64 k = SaveShare(db, s);
    // A share of an owner that no longer exists (SaveShare refuses to add
    // one; an older file may hold it).
    insertRow(db, "tHorseOwner",
              {{"refHorseID", h}, {"refOwnerID", 999}, {"dblPercentage", 40.0}, {"bCharge", 1}});
    auto rows = ListShares(db, h);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].surname, "Zulu");
    EXPECT_EQ(rows[0].horseOwnerIR, k);
    Share edit = *LoadShare(db, k);
    edit.ownerIR = b;
    edit.charge = false;
    SaveShare(db, edit);
    rows = ListShares(db, h);
    EXPECT_EQ(rows[0].surname, "Alpha");
    EXPECT_FALSE(rows[0].charge);
    // OwnerChoices sorts by surname and captions each owner as "Surname, First".
    EXPECT_EQ(OwnerChoices(db)[0].caption, "Alpha, A");
    DeleteShare(db, k);
    EXPECT_TRUE(ListShares(db, h).empty());

    Share blank;
    blank.ownerIR = a;
    // CheckShare judges the typed text, so "0.00" and blank text both count as no percentage
    // entered.
    EXPECT_EQ(CheckShare(blank, "0.00"), "Partnership Percentage must be entered.");
    EXPECT_EQ(CheckShare(blank, " "), "Partnership Percentage must be entered.");
    blank.percentage = 5;
    EXPECT_EQ(CheckShare(blank, "5.00"), "");
    // A share is a percentage of the horse: above 0 and at most 100.
    for (const double refused : {-50.0, -0.01, 100.01, 150.0}) {
        blank.percentage = refused;
        EXPECT_EQ(CheckShare(blank, QString::number(refused)), ShareRangeRefusal()) << refused;
        blank.horseIR = h;
        // With a horse and owner set, only the out-of-range percentage is wrong, and SaveShare
        // throws std::invalid_argument instead of writing. The next line confirms no such row was
        // stored.
        EXPECT_THROW(SaveShare(db, blank), std::invalid_argument) << refused;
    }
    EXPECT_EQ(countRows(db, "tHorseOwner", "dblPercentage < 0 OR dblPercentage > 100"), 0);
    // The range is above 0 up to and including 100, so 0.01 and 100 pass.
    for (const double accepted : {0.01, 1.0, 100.0}) {
        blank.percentage = accepted;
        EXPECT_EQ(CheckShare(blank, QString::number(accepted)), "") << accepted;
    }
    blank.percentage = 5;
    // The missing-owner message appears once the percentage is in range.
    blank.ownerIR = 0;
    EXPECT_EQ(CheckShare(blank, "5.00"),
              "An Owner must be selected.  If they are not in the list, they can be added by "
              "clicking on the "
              "'Add New Owner' button.");
}

TEST_F(MasterDataTest, PriceListItemsAndAccountNames) {
    // seedDefaults supplies three price-list items and the account names used below, among them
    // "Comm" and one matching "receipts".
    seedDefaults();
    EXPECT_TRUE(IsReservedGLItem(3));
    EXPECT_FALSE(IsReservedGLItem(4));
    // Item 3 is reserved, so DeleteGLItem leaves it and the count stays at 3.
    DeleteGLItem(db, 3);
    EXPECT_EQ(countRows(db, "tGL"), 3);

    GLItem item;
    item.accountNameIR = 1;
    item.description = "Stabling";
    item.ownerCharge = true;
    item.monthly = true;
    item.amount = 1234.5;
    const qint64 id = SaveGLItem(db, item);
    EXPECT_EQ(id, 4);
    GLItem back = *LoadGLItem(db, id);
    // An owner-charge item is stored as not monthly even when monthly was asked for.
    EXPECT_FALSE(back.monthly);
    EXPECT_TRUE(back.ownerCharge);
    EXPECT_DOUBLE_EQ(back.amount, 1234.5);
    // (comment left as in the source)
    back.ownerCharge = false;  // fixed when the item was created
    back.description = "Stabling (full)";
    SaveGLItem(db, back);
    EXPECT_TRUE(LoadGLItem(db, id)->ownerCharge);
    EXPECT_EQ(ListGLItems(db).size(), 4u);
    execSql(db, "UPDATE tGL SET refGLAccountNameID = 99 WHERE GLIR = ?", {id});
    // ListGLItems skips an item whose account name key has no row, here 99.
    EXPECT_EQ(ListGLItems(db).size(), 3u);
    DeleteGLItem(db, id);
    EXPECT_FALSE(LoadGLItem(db, id));

    GLItem bad;
    // The description is checked before the account name.
    EXPECT_EQ(CheckGLItem(bad), "Description must be entered.");
    bad.description = "X";
    EXPECT_EQ(CheckGLItem(bad), "Account Name must be selected.");

    EXPECT_EQ(CheckAccountName(db, " "), "Account Name must have a value entered.");
    // Account name uniqueness ignores case, both against seeded names and against a new one such
    // as "Feed's".
    EXPECT_EQ(CheckAccountName(db, "receipts"), "That account name already exists.");
    EXPECT_EQ(CheckAccountName(db, "Feed's"), "");
    const qint64 feed = SaveAccountName(db, 0, "Feed's");
    EXPECT_EQ(CheckAccountName(db, "FEED'S"), "That account name already exists.");
    // A non-zero key renames that account name in place.
    SaveAccountName(db, feed, "Feed");
    // ListAccountNames sorts by description, so "Comm" comes before "Feed".
    EXPECT_EQ(ListAccountNames(db)[0].description, "Comm");
    EXPECT_EQ(ListAccountNames(db)[1].description, "Feed");
}

TEST_F(MasterDataTest, LookUpLists) {
    const qint64 bay = SaveColourOrGender(db, LookUpList::Colour, 0, "Bay");
    // Colour and gender are separate lists: a case-insensitive clash is refused within Colour, but
    // "Bay" is free as a Gender. Each message names its list.
    EXPECT_EQ(CheckColourOrGender(db, LookUpList::Colour, "Bay"), "That colour already exists.");
    EXPECT_EQ(CheckColourOrGender(db, LookUpList::Colour, "bay"), "That colour already exists.");
    EXPECT_EQ(CheckColourOrGender(db, LookUpList::Colour, " "),
              "Colour must have a value entered.");
    EXPECT_EQ(CheckColourOrGender(db, LookUpList::Gender, ""), "Gender must have a value entered.");
    EXPECT_EQ(CheckColourOrGender(db, LookUpList::Gender, "Bay"), "");
    // Renaming by key keeps the key. The list sorts by description, so "Chestnut" comes before
    // "Dark Bay", which still has the key of "Bay".
    SaveColourOrGender(db, LookUpList::Colour, bay, "Dark Bay");
    SaveColourOrGender(db, LookUpList::Colour, 0, "Chestnut");
    const auto colours = ListLookUps(db, LookUpList::Colour);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].description, "Chestnut");
    EXPECT_EQ(colours[1].key, bay);

    const qint64 turf = SaveTrack(db, 0, "Turf", "T");
    const qint64 sand = SaveTrack(db, 0, "Sand", "X");
    // With key 0 a case-insensitive match on an existing track is refused, while the same name
    // checked with an existing track's key is not.
    EXPECT_EQ(CheckTrack(db, 0, "turf"), "That Track already exists.");
    EXPECT_EQ(CheckTrack(db, sand, "Turf"), "");
    EXPECT_EQ(CheckTrack(db, sand, ""), "Track must have a value entered.");
    EXPECT_EQ(LoadTrack(db, sand).code, "X");
    EXPECT_EQ(LoadTrack(db, turf).description, "Turf");
    // Key 0 loads an empty track rather than failing.
    EXPECT_EQ(LoadTrack(db, 0).description, "");
}

TEST_F(MasterDataTest, MovementsOrderAndStatus) {
    const qint64 h = QuickAddHorse(db, "H");
    LogMovement(db, h, "2011/05/01", true);
    EXPECT_TRUE(IsHorseActive(db, h));
    // This departure, though dated before the arrival, still makes the horse inactive, so the
    // status does not come from the latest date.
    AddMovement(db, h, "2011/04/20", false);  // dated before the arrival
    EXPECT_FALSE(IsHorseActive(db, h));
    const qint64 same = AddMovement(db, h, "2011/05/01", false);
    // Movements list by date; on the same date the arrival logged first comes before the later
    // departure.
    const auto list = ListMovements(db, h);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].date, "2011/04/20");
    EXPECT_TRUE(list[1].arrival);
    EXPECT_EQ(list[2].horseArrivalIR, same);
    EXPECT_TRUE(MovementExists(db, same));
    AddMovement(db, h, "2011/05/02", true);
    EXPECT_TRUE(IsHorseActive(db, h));
    // Deleting the same-day departure leaves the later arrival in force, so the horse stays
    // active.
    DeleteMovement(db, same);
    EXPECT_FALSE(MovementExists(db, same));
    EXPECT_TRUE(IsHorseActive(db, h));
    EXPECT_EQ(MovementDeleteQuestion(false), "Are you sure you want to delete the last departure?");
}

}  // namespace
}  // namespace kelvo::test
