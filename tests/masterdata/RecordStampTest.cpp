// The check behind every record window's save: the stored row compared with
// what was read, inside the save's transaction.
#include "db/RecordStamp.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "masterdata/Owners.h"
#include "masterdata/Partnerships.h"
#include "masterdata/PriceList.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class RecordStampTest : public DbTest {
  protected:
    // The first name is stored as NULL; the Null-versus-empty check below relies on that.
    qint64 owner() {
        return insertRow(db, "tOwner",
                         {{"strSurname", "Smith"},
                          {"strFName", QVariant(QMetaType(QMetaType::QString))},
                          {"dblCurrent", 10.0}});
    }
    // Runs sql over a second connection from otherComputer. This stands for another computer
    // changing the row between this one's read and its save.
    void elsewhere(const QString& sql, std::initializer_list<QVariant> values) {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other, sql, values);
    }
    // Opens a transaction first, because the comparison is made inside the save's transaction. An
    // empty column list compares every column the stamp holds.
    RecordState compare(const RecordStamp& loaded, const QStringList& columns = {}) {
        Transaction tx(db);
        return CompareWithStored(db, loaded, columns);
    }
};

TEST_F(RecordStampTest, TheStoredRowComparedWithWhatWasRead) {
    const qint64 key = owner();
    // Reads the owner row by its key into a stamp.
    const RecordStamp loaded = RecordStamp::Read(db, "tOwner", "OwnerIR", key);
    ASSERT_TRUE(loaded.isSet());
    EXPECT_EQ(loaded.value("strSurname").toString(), "Smith");
    EXPECT_EQ(compare(loaded), RecordState::Unchanged);
    // An empty stamp compares as Unchanged.
    EXPECT_EQ(compare(RecordStamp()), RecordState::Unchanged);
    // A key with no row gives an unset stamp.
    EXPECT_FALSE(RecordStamp::Read(db, "tOwner", "OwnerIR", key + 1).isSet());

    // A Null text written back empty reads the same.
    elsewhere("UPDATE tOwner SET strFName = '' WHERE OwnerIR = ?", {key});
    EXPECT_EQ(compare(loaded), RecordState::Unchanged);

    // A change of one hundredth in a number is seen.
    elsewhere("UPDATE tOwner SET dblCurrent = 10.01 WHERE OwnerIR = ?", {key});
    EXPECT_EQ(compare(loaded), RecordState::Changed);
    // Only the columns named count.
    EXPECT_EQ(compare(loaded, {"strSurname", "strFName"}), RecordState::Unchanged);
    EXPECT_EQ(compare(loaded, {"dblCurrent"}), RecordState::Changed);
    // A change of capitals is a change, on the server's case-blind text too.
    elsewhere("UPDATE tOwner SET strSurname = 'SMITH' WHERE OwnerIR = ?", {key});
    EXPECT_EQ(compare(loaded, {"strSurname"}), RecordState::Changed);

    // Once the row is gone the comparison reports Deleted, whichever columns are named.
    elsewhere("DELETE FROM tOwner WHERE OwnerIR = ?", {key});
    EXPECT_EQ(compare(loaded, {"strSurname"}), RecordState::Deleted);
}

TEST_F(RecordStampTest, ARefusedSaveStoresNothingAndSaysWhy) {
    const qint64 key = owner();
    std::optional<OwnerRecord> o = LoadOwner(db, key);
    ASSERT_TRUE(o);
    o->texts["strSurname"] = "Jones";
    // The other computer changes a different column from the one edited here, and the save is
    // still refused because the whole row is compared.
    elsewhere("UPDATE tOwner SET strFName = 'Bob' WHERE OwnerIR = ?", {key});
    try {
        UpdateOwner(db, *o);
        FAIL() << "saved over another computer's change";
    } catch (const RecordChangedError& e) {
        EXPECT_EQ(e.state(), RecordState::Changed);
        EXPECT_EQ(e.text(), RecordChangedText());
    }
    // The save's transaction is closed even though the save threw.
    EXPECT_EQ(db.transactionDepth(), 0);
    // This save's surname was not written, and the other computer's change stands.
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner").toString(), "Smith");
    EXPECT_EQ(scalar(db, "SELECT strFName FROM tOwner").toString(), "Bob");

    // Read again, the same save goes through.
    o = LoadOwner(db, key);
    o->texts["strSurname"] = "Jones";
    UpdateOwner(db, *o);
    EXPECT_EQ(scalar(db, "SELECT strSurname FROM tOwner").toString(), "Jones");

    elsewhere("DELETE FROM tOwner WHERE OwnerIR = ?", {key});
    try {
        // o holds the stamp read at the reload above; the row has since been deleted elsewhere.
        UpdateOwner(db, *o);
        FAIL() << "wrote back a deleted owner";
    } catch (const RecordChangedError& e) {
        EXPECT_EQ(e.state(), RecordState::Deleted);
        EXPECT_EQ(e.text(), RecordDeletedText());
    }
    // The refused update did not put the deleted row back.
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    // Without a stamp (an import, the command line) nothing is checked.
    OwnerRecord plain = *o;
    plain.loaded = {};
    EXPECT_NO_THROW(UpdateOwner(db, plain));
}

// Every save of a stored master record carries the check.
TEST_F(RecordStampTest, EverySaveOfAStoredRecordChecksIt) {
    // One record of each kind whose save is checked, built with plain inserts.
    const qint64 colour = insertRow(db, "tColour", {{"strDescription", "Bay"}});
    const qint64 gender = insertRow(db, "tGender", {{"strDescription", "Colt"}});
    const qint64 horse = insertRow(
        db, "tHorse", {{"strName", "STAR"}, {"refColourID", colour}, {"refGenderID", gender}});
    const qint64 share = insertRow(
        db, "tHorseOwner",
        {{"refHorseID", horse}, {"refOwnerID", owner()}, {"dblPercentage", 100.0}, {"bCharge", 1}});
    const qint64 account = insertRow(db, "tGLAccountName", {{"strDescription", "Feed"}});
    const qint64 item = insertRow(
        db, "tGL",
        {{"refGLAccountNameID", account}, {"strDescription", "Oats"}, {"dblAmount", 1.0}});
    const qint64 track = insertRow(db, "tTrack", {{"strDescription", "Ascot"}, {"strCode", "A"}});

    struct Case {
        const char* what;
        QString change;  // the other computer's statement, on the key
        qint64 key;
        std::function<void()> save;  // read before the change, saved after it
    };
    // Every record and stamp is read before the other computer changes anything.
    std::optional<HorseRecord> h = LoadHorse(db, horse);
    std::optional<Share> s = LoadShare(db, share);
    std::optional<GLItem> g = LoadGLItem(db, item);
    const LookUpEntry t = LoadTrack(db, track);
    // The colour and account-name stamps are built from a key and the shown text rather than read
    // with RecordStamp::Read.
    const RecordStamp shownColour = ShownLookUp(LookUpList::Colour, colour, "Bay");
    const RecordStamp shownAccount = ShownAccountName(account, "Feed");
    const Case cases[] = {
        {"horse", "UPDATE tHorse SET strDam = 'X' WHERE HorseIR = ?", horse,
         [&] { SaveHorse(db, *h); }},
        {"share", "UPDATE tHorseOwner SET bCharge = 0 WHERE HorseOwnerIR = ?", share,
         [&] { SaveShare(db, *s); }},
        {"item", "UPDATE tGL SET dblAmount = 2 WHERE GLIR = ?", item, [&] { SaveGLItem(db, *g); }},
        {"track", "UPDATE tTrack SET strCode = 'B' WHERE TrackIR = ?", track,
         [&] { SaveTrack(db, track, "Ascot", "C", t.loaded); }},
        {"colour", "UPDATE tColour SET strDescription = 'Grey' WHERE ColourIR = ?", colour,
         [&] { SaveColourOrGender(db, LookUpList::Colour, colour, "Dark Bay", shownColour); }},
        {"account name",
         "UPDATE tGLAccountName SET strDescription = 'Hay' WHERE GLAccountNameIR = ?", account,
         [&] { SaveAccountName(db, account, "Fodder", shownAccount); }},
    };
    // Each case changes its row elsewhere, then saves the copy read earlier. Every save must throw
    // and leave no transaction open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elsewhere(c.change, {c.key});
        EXPECT_THROW(c.save(), RecordChangedError);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
    // The other computer's values still stand after the refused saves.
    EXPECT_EQ(scalar(db, "SELECT strCode FROM tTrack").toString(), "B");
    EXPECT_EQ(
        scalar(db, "SELECT strDescription FROM tColour WHERE ColourIR = ?", {colour}).toString(),
        "Grey");
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGLAccountName").toString(), "Hay");
}

}  // namespace
}  // namespace kelvo::test
