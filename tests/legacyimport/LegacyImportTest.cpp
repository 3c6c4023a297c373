/*
 * Tests the import functions without any window. MatchLegacyFiles picks the four legacy tables out
 * of a folder listing, whatever their case, and gives both the text naming them and the horse
 * file's name. ImportLegacyData writes horses, owners, partnerships and charge items and returns
 * their counts and the lists of problems. ImportSummaryText and ImportErrorText turn the result or
 * the error into the texts the user sees. Each folder is a temporary copy of the fixtures, so a
 * case can damage its files without touching the fixtures. The failure cases check that the
 * database is left as it was, including after a write refused part-way through.
 */
#include <QTemporaryDir>

#include "legacyimport/LegacyFixtures.h"
#include "legacyimport/LegacyImport.h"
#include "support/RefusedWrites.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class LegacyImportTest : public DbTest {
  protected:
    // A folder holding copies of the named fixture files (all when empty).
    LegacyFiles folderWith(const QStringList& names = {}) {
        // The folders are kept for the fixture's lifetime so that their files still exist while
        // the import reads them, and each call makes a new folder.
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        const QString path = m_folders.back()->path();
        CopyLegacyFixtures(path, names);
        return MatchLegacyFiles(path, ListDbfFiles(path));
    }
    QString folderOf(const LegacyFiles& files) { return files.folder; }

    // The value of one column of one row, as text.
    QString cell(const char* table, const char* key, qint64 id, const char* column) {
        // The column, table and key names are put into the query text and only the id is bound.
        // The value is compared as its text, so 1500.5 is checked as "1500.5".
        return scalar(db,
                      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                      {id})
            .toString();
    }

    struct Cell {
        qint64 id;
        const char* column;
        QString expected;
    };
    // On a mismatch the failure names the table, id and column.
    void expectCells(const char* table, const char* key, const std::vector<Cell>& cells) {
        for (const Cell& c : cells) {
            EXPECT_EQ(cell(table, key, c.id, c.column), c.expected)
                << table << " " << c.id << " " << c.column;
        }
    }

    // Row counts of the four target tables and the account names.
    std::vector<int> counts() {
        // The order is horses, owners, partnerships, ledger items and account names, which is the
        // order of the expected vectors below.
        return {countRows(db, "tHorse"), countRows(db, "tOwner"), countRows(db, "tHorseOwner"),
                countRows(db, "tGL"), countRows(db, "tGLAccountName")};
    }

  private:
    // Owns every folder made by folderWith until the test ends.
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

TEST_F(LegacyImportTest, FileListFindsTheFourFilesWithoutRegardToCase) {
    // OTHER.dbf is ignored, and aphor100.DBF is matched and kept with its own spelling. Each name
    // found appears in the text with a space on either side.
    const LegacyFiles all = MatchLegacyFiles(
        "/old", {"APCHG100.dbf", "aphor100.DBF", "APOWN100.dbf", "APPCN100.dbf", "OTHER.dbf"});
    EXPECT_EQ(all.text, " General Ledger  Horses  Owners  Partnerships ");
    EXPECT_EQ(all.horses, "aphor100.DBF");
    EXPECT_EQ(ImportFilesQuestion(all.text),
              "You can import  General Ledger  Horses  Owners  Partnerships .  Do you want to "
              "continue? ");
    // Only the owner file is found, so the text names only Owners and there is no horse file.
    const LegacyFiles some = MatchLegacyFiles("/old", {"APOWN100.DBF", "README.dbf"});
    EXPECT_EQ(some.text, " Owners ");
    EXPECT_TRUE(some.horses.isEmpty());
    // The folder listing: *.dbf in any case, by name.
    QTemporaryDir dir;
    // Only the .dbf files are listed, whatever the case of their extension, sorted by name.
    WriteBytes(dir.filePath("b.DBF"), "x");
    WriteBytes(dir.filePath("A.dbf"), "x");
    WriteBytes(dir.filePath("notes.txt"), "x");
    EXPECT_EQ(ListDbfFiles(dir.path()), QStringList({"A.dbf", "b.DBF"}));
}

TEST_F(LegacyImportTest, AllFourFilesImportFieldByField) {
    // Three partnerships are dropped because their horse or owner is missing. Three account names
    // are added: STABLE, VET and "No Account". One charge item has no account. Four deleted
    // records are skipped across the files.
    const LegacyImportResult r = ImportLegacyData(db, folderWith());
    EXPECT_EQ(r.horses, 4);
    EXPECT_EQ(r.owners, 4);
    EXPECT_EQ(r.partnerships, 4);
    EXPECT_EQ(r.partnershipsDropped, 3);
    EXPECT_EQ(r.chargeItems, 5);
    EXPECT_EQ(r.accountNamesAdded, 3);
    EXPECT_EQ(r.itemsWithoutAccount, 1);
    EXPECT_EQ(r.deletedRecordsSkipped, 4);

    // Horses: the deleted legacy horse is skipped; TYPE picks the gender by its
    // first letter (Gelding 5, Mare 3), 1 when blank or unmatched; no colour 1 exists.
    expectCells("tHorse", "HorseIR",
                {{1, "strName", "Silver Arrow"},
                 {1, "strPassportNumber", "0"},
                 {1, "strBarcodeNumber", ""},
                 {1, "dteDOB", "1998/09/15"},
                 {1, "refColourID", "0"},
                 {1, "refGenderID", "5"},
                 {1, "strSire", "Northern Dancer"},
                 {1, "strDam", "Quick Step"},
                 {1, "strDamSire", "Sea Bird"},
                 {1, "strStudBookRef", ""},
                 {1, "strDistrictFoaling", ""},
                 {1, "strPicturePath", ""},
                 {1, "strBreeder", "Highfield Stud"},
                 {1, "strHorseIDPath", ""},
                 {1, "strLocation", "Paddock 3"},
                 {1, "lngRacesWon", "0"},
                 {1, "lngMeritRating", "0"},
                 {1, "strPurchasePrice", "0"},
                 {1, "strSellingPrice", "0"},
                 {1, "strInsuredPrice", "0"},
                 {1, "bStatus", "1"},
                 {1, "memNotes", "Bad loader.\r\nLikes apples."},
                 {2, "strName", "O'Malley's Pride"},
                 {2, "dteDOB", ""},
                 {2, "refGenderID", "3"},
                 {2, "strDam", QString::fromUtf8("Rosé")},
                 {2, "strDamSire", QString::fromUtf8("Müller Boy")},
                 {2, "strBreeder", ""},
                 {2, "memNotes", ""},
                 {3, "strName", "Extraordinarily Long Name"},
                 {3, "dteDOB", "2001/01/01"},
                 {3, "refGenderID", "1"},
                 {4, "strName", "Lonely"},
                 {4, "refGenderID", "1"}});

    // Owners: the aged balances open the account (also as last month's);
    // INTEREST and GST must be exactly "Y"; the link numbers are not kept.
    expectCells("tOwner", "OwnerIR",
                {{1, "strTitle", "Mr"},
                 {1, "strInitials", "J."},
                 {1, "strFName", "John"},
                 {1, "strSurname", "Smith"},
                 {1, "strPhone1", "011 555 1234"},
                 {1, "strPhone2", "082 555 9876"},
                 {1, "strFax", "011 555 1235"},
                 {1, "strSalutation", ""},
                 {1, "strCell", ""},
                 {1, "strEmail", ""},
                 {1, "strVATNo", ""},
                 {1, "lngJockeyClubNumber", "0"},
                 {1, "strPostAddress1", "P.O. Box 12"},
                 {1, "strPostAddress2", "Summerveld"},
                 {1, "strPostAddress3", "Durban"},
                 {1, "strPostAddress4", "3610"},
                 {1, "strPostAddress5", ""},
                 {1, "strPhysAddress1", ""},
                 {1, "strAccountsEmail", ""},
                 {1, "lngDaysCredit", "30"},
                 {1, "dblOpeningBalance", "1500.5"},
                 {1, "dblClosingBalance", "1234.56"},
                 {1, "dblCurrent", "1000"},
                 {1, "dblThirty", "200"},
                 {1, "dblSixty", "34.56"},
                 {1, "dblNinety", "0"},
                 {1, "dblPrevCurrent", "1000"},
                 {1, "dblPrevThirty", "200"},
                 {1, "dblPrevSixty", "34.56"},
                 {1, "dblPrevNinety", "0"},
                 {1, "dblDiscount", "0"},
                 {1, "bChargeInterest", "1"},
                 {1, "bChargeVAT", "1"},
                 {1, "bPayPresents", "1"},
                 {1, "bPayStakes", "1"},
                 {1, "memNotes", ""},
                 {2, "strSurname", "D'Arcy"},
                 {2, "dblClosingBalance", "-50.25"},
                 {2, "bChargeInterest", "0"},
                 {2, "bChargeVAT", "0"},  // "y" is not "Y"
                 {2, "memOwnerColours", "Red; \"black\" cap"},
                 {3, "strSurname", QString::fromUtf8("Müller")},
                 {3, "strPostAddress1", QString::fromUtf8("Schloßstraße 4")},
                 {3, "dblOpeningBalance", "100"},
                 {3, "dblClosingBalance", "900"},
                 {3, "bChargeInterest", "1"},
                 {3, "bChargeVAT", "0"},
                 {4, "strSurname", "Blank"},
                 {4, "dblOpeningBalance", "0"},
                 {4, "dblClosingBalance", "0"},
                 {4, "bChargeInterest", "0"}});
    // Owner 1's colours memo is the long one that spans more than one memo block, so only its
    // start is compared.
    EXPECT_TRUE(cell("tOwner", "OwnerIR", 1, "memOwnerColours").startsWith("Line 1 of the racing"));
    EXPECT_EQ(countRows(db, "tOwner", "strSurname = 'Away'"), 0);

    // Partnerships link through the legacy numbers ("11" and " 11" are one owner);
    // rows whose horse or owner is missing are dropped.
    Query shares(db,
                 "SELECT refHorseID, refOwnerID, dblPercentage, bCharge FROM tHorseOwner "
                 "ORDER BY HorseOwnerIR");
    // Each share is formatted as horse/owner/percentage/charge flag, in the order it was inserted.
    shares.exec();
    QStringList rows;
    while (shares.next()) {
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(shares.lng(0))
                    .arg(shares.lng(1))
                    .arg(shares.dbl(2))
                    .arg(shares.lng(3));
    }
    // Horse 1 has 60 and 40 and horse 2 has one share of 100. Horse 3 has a single share of 50,
    // and horse 4 has none, so its total is 0%. Those two are the share problems.
    EXPECT_EQ(rows, QStringList({"1/1/60/1", "1/2/40/1", "2/2/100/0", "3/3/50/1"}));
    ASSERT_EQ(r.shareProblems.size(), 2u);
    // Each problem names its horse by a five-digit number and its name.
    EXPECT_EQ(r.shareProblems[0].horse, "00003 Extraordinarily Long Name");
    EXPECT_EQ(r.shareProblems[0].total, 50);
    EXPECT_EQ(r.shareProblems[1].horse, "00004 Lonely");
    // Only Müller's balance differs from the sum of his aged balances (999.99 against 900.00), so
    // his account opens with 900.
    ASSERT_EQ(r.balanceNotes.size(), 1u);
    EXPECT_EQ(r.balanceNotes[0].owner, QString::fromUtf8("Müller, Hans"));

    // Charge items follow the three reserved ones; one account name per ACCT_NO
    // whatever its case, an existing name reused, "No Account" for a blank one.
    expectCells("tGL", "GLIR",
                {{1, "strDescription", "Interest on Overdue Accounts"},
                 {3, "strDescription", "Payment - Thank You"},
                 {4, "strDescription", "Full livery per day"},
                 {4, "refGLAccountNameID", "4"},
                 {4, "dblAmount", "125"},
                 {4, "bVATCharge", "0"},
                 {4, "bDiscountable", "0"},
                 {4, "bMonthly", "0"},
                 {4, "dblTrial", "0"},
                 {4, "dblTrialTotal", "0"},
                 {4, "bOwnerCharge", "0"},
                 {5, "refGLAccountNameID", "4"},
                 {5, "dblAmount", "60.5"},
                 {6, "strDescription", "Vet's visit (O'Brien)"},
                 {6, "refGLAccountNameID", "5"},
                 {7, "strDescription", "Sundries"},
                 {7, "refGLAccountNameID", "6"},
                 {7, "dblAmount", "0"},
                 {8, "refGLAccountNameID", "1"}});
    // Account names 1 to 3 already exist. The import adds 4 for STABLE, which items 4 and 5 share
    // whatever the case of their ACCT_NO, 5 for VET and 6 for "No Account". Item 8 reuses the
    // existing name 1.
    expectCells("tGLAccountName", "GLAccountNameIR",
                {{3, "strDescription", "Receipts"},
                 {4, "strDescription", "STABLE"},
                 {5, "strDescription", "VET"},
                 {6, "strDescription", "No Account"}});
    // After the import, seeding the ledger finds the reserved items already there and adds
    // nothing.
    EXPECT_EQ(SeedGeneralLedger(db), SeedLedgerResult::AlreadyPresent);

    // The summary's sections are separated by blank lines with CR LF breaks. A section appears
    // only when it has something to report.
    EXPECT_EQ(ImportSummaryText(r),
              QString::fromUtf8(
                  "Imported: horses 4, owners 4, partnerships 4, charge items 5.\r\n"
                  "Partnerships left out because their horse or owner is not in the old files: "
                  "3.\r\n"
                  "Charge items without an account in the old files, now under the account name "
                  "\"No Account\": 1.\r\n"
                  "\r\n"
                  "The shares of these horses do not add up to 100% (correct them in the horse's "
                  "partnerships):\r\n"
                  "  00003 Extraordinarily Long Name: 50%\r\n"
                  "  00004 Lonely: 0%\r\n"
                  "\r\n"
                  "These names were longer than their field and were cut to its size (correct "
                  "them where needed):\r\n"
                  "  Horse name: \"Extraordinarily Long Name Here\" became \"Extraordinarily "
                  "Long Name\"\r\n"
                  "\r\n"
                  "The balance of these owners did not equal the sum of their aged balances; the "
                  "account opens with the sum:\r\n"
                  "  Müller, Hans: old balance 999.99, opens with 900.00"));
}

TEST_F(LegacyImportTest, WhichFilesAreFoundDecidesWhatIsImported) {
    // Each import after the first adds to a yard that holds horses: asked for outright.
    LegacyImportOptions add;
    // After the first import the yard holds horses, so each later import must ask to add to it.
    add.addToExisting = true;
    // Only horses.
    {
        const LegacyImportResult r =
            ImportLegacyData(db, folderWith({"APHOR100.dbf", "APHOR100.dbt"}));
        EXPECT_EQ(r.horses, 4);
        EXPECT_EQ(counts(), (std::vector<int>{4, 0, 0, 0, 0}));
    }
    // Horses and partnerships without owners: every partnership is dropped.
    {
        // The 4 partnerships kept and 3 dropped in the full import all drop here, because there
        // are no owners: 7 in total. The horses go up to 8.
        const LegacyImportResult r = ImportLegacyData(
            db, folderWith({"APHOR100.dbf", "APHOR100.dbt", "APPCN100.dbf"}), {}, add);
        EXPECT_EQ(r.partnerships, 0);
        EXPECT_EQ(r.partnershipsDropped, 7);
        EXPECT_EQ(counts(), (std::vector<int>{8, 0, 0, 0, 0}));
    }
    // No horse file: nothing, whatever else is there.
    {
        // Without a horse file nothing is imported, even though the text names the other three
        // tables.
        const LegacyFiles files =
            folderWith({"APOWN100.dbf", "APOWN100.dbt", "APPCN100.dbf", "APCHG100.dbf"});
        EXPECT_EQ(files.text, " General Ledger  Owners  Partnerships ");
        const LegacyImportResult r = ImportLegacyData(db, files, {}, add);
        EXPECT_EQ(r.owners, 0);
        EXPECT_EQ(counts(), (std::vector<int>{8, 0, 0, 0, 0}));
    }
}

TEST_F(LegacyImportTest, ExistingRecordsKeepTheirFieldsAndTakeNoLegacyShares) {
    // The existing owner's Jockey Club number is 10 and the existing horse's passport scan path is
    // "1". The import must neither overwrite these fields nor link legacy shares to these rows.
    seedDefaults();
    // A yard that already has an owner whose Jockey Club number equals a legacy
    // owner number, and a horse whose passport scan path equals a horse number.
    insertRow(db, "tOwner", {{"strSurname", "Existing"}, {"lngJockeyClubNumber", 10}});
    insertRow(db, "tHorse", {{"strName", "Old Timer"}, {"strHorseIDPath", "1"}});
    LegacyImportOptions add;
    add.addToExisting = true;
    ImportLegacyData(db, folderWith(), {}, add);
    EXPECT_EQ(cell("tOwner", "OwnerIR", 1, "lngJockeyClubNumber"), "10");
    EXPECT_EQ(cell("tHorse", "HorseIR", 1, "strHorseIDPath"), "1");
    // The legacy rows get new ids, so no share points at the existing horse 1 or owner 1, while
    // all 4 shares are still written.
    EXPECT_EQ(countRows(db, "tHorseOwner", "refHorseID = 1 OR refOwnerID = 1"), 0);
    EXPECT_EQ(countRows(db, "tHorseOwner"), 4);
    EXPECT_EQ(countRows(db, "tGL"), 8);
}

// Any file that cannot be read, a bad value or a database failure part-way
// leaves the database exactly as it was.
TEST_F(LegacyImportTest, FailuresImportNothing) {
    // The yard is seeded and its counts are kept, so each failure can be checked against them.
    seedDefaults();
    const std::vector<int> before = counts();
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> damage;
        QString message;
    };
    const std::vector<Case> cases = {
        {"owner file cut short",
         [](const QString& f) {
             // Cutting 200 bytes leaves fewer whole records than the header counts.
             QByteArray b = ReadBytes(f + "/APOWN100.dbf");
             b.chop(200);
             WriteBytes(f + "/APOWN100.dbf", b);
         },
         "Error: 62 occured while importing your data - (APOWN100.dbf is cut short: its header "
         "counts 5 records, the file holds 4. Nothing was imported.)"},
        {"memo file missing", [](const QString& f) { QFile::remove(f + "/APOWN100.dbt"); },
         "Error: 53 occured while importing your data - (The memo file APOWN100.dbt of "
         "APOWN100.dbf is missing. Nothing was imported.)"},
        {"not a dBASE file",
         [](const QString& f) { WriteBytes(f + "/APPCN100.dbf", QByteArray(400, 'x')); },
         "Error: 3343 occured while importing your data - (APPCN100.dbf is not a dBASE III or "
         "dBASE IV table. Nothing was imported.)"},
        {"amount not a number",
         [](const QString& f) {
             QByteArray b = ReadBytes(f + "/APCHG100.dbf");
             // The first charge item's 10-character amount is replaced by a non-number of the same
             // length, so the layout stays intact. The error shows the value trimmed and names the
             // record and field.
             const int at = b.indexOf("    125.00");
             b.replace(at, 10, "  12x.00  ");
             WriteBytes(f + "/APCHG100.dbf", b);
         },
         "Error: 13 occured while importing your data - (APCHG100.dbf, record 1: AMT holds "
         "\"12x.00\", which is not a number. Nothing was imported.)"},
        {"field missing",
         [](const QString& f) {
             QByteArray b = ReadBytes(f + "/APCHG100.dbf");
             // Renaming the field in the header's field list makes the importer find no DESCR,
             // which gives error 3265.
             b.replace(b.indexOf("DESCR"), 5, "DESCX");
             WriteBytes(f + "/APCHG100.dbf", b);
         },
         "Error: 3265 occured while importing your data - (APCHG100.dbf has no field DESCR. "
         "Nothing was imported.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LegacyFiles files = folderWith();
        // The damage is done to the copied folder, not to the fixtures.
        c.damage(files.folder);
        try {
            ImportLegacyData(db, files);
            ADD_FAILURE() << "no error";
        } catch (const LegacyImportError& e) {
            // ImportErrorText wraps the reader's message with its number and "Nothing was
            // imported.", the same text the window and the command line show.
            EXPECT_EQ(ImportErrorText(e), c.message);
        }
        // After every failure the five counts equal those from before.
        EXPECT_EQ(counts(), before);
    }
    // The database refuses the fifth charge item: the horses, owners and
    // partnerships already written go too.
    RefuseWrites(db, "tGL", "INSERT", "disk full", "NEW.strDescription = 'Sundries'");
    EXPECT_THROW(ImportLegacyData(db, folderWith()), LegacyImportError);
    EXPECT_EQ(counts(), before);
    // Once the refusal is lifted the same import succeeds: 4 horses, owners and shares, 8 ledger
    // items, and 6 account names, 3 of them added.
    StopRefusingWrites(db, "tGL", "INSERT");
    ImportLegacyData(db, folderWith());
    EXPECT_EQ(counts(), (std::vector<int>{4, 4, 4, 8, 6}));
}

}  // namespace
}  // namespace kelvo::test
