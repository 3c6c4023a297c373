// The import reads plain files only, of a size real files have; it goes only
// into a yard without owners or horses (unless asked outright), records
// itself, and lists the names it cut.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "legacyimport/LegacyFixtures.h"
#include "legacyimport/LegacyImport.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Two helpers added to the database fixture. One fills a temporary folder with the legacy fixture
// files and matches them. The other snapshots the row counts used to show that an import wrote
// nothing.
class SafeImportTest : public DbTest {
  protected:
    // The caller owns dir, so the folder and its copied files stay until the caller's
    // QTemporaryDir goes out of scope.
    LegacyFiles folderWith(QTemporaryDir& dir) {
        CopyLegacyFixtures(dir.path());
        return MatchLegacyFiles(dir.path(), ListDbfFiles(dir.path()));
    }
    // Counts horses, owners, partnerships, GL rows and import log rows, in that order. Comparing
    // two snapshots with == checks every table at once, including that no import record was added.
    std::vector<int> counts() {
        return {countRows(db, "tHorse"), countRows(db, "tOwner"), countRows(db, "tHorseOwner"),
                countRows(db, "tGL"), countRows(db, "tImportLog")};
    }
};

// The real file is removed first because symlink fails when the path already exists. A failed
// ASSERT_EQ here returns from this helper only, not from the calling test.
void replaceWithLink(const QString& path, const QString& target) {
    QFile::remove(path);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
}

// Puts a named pipe with mode 0600 where the file was. A read on it would wait for a writer that
// never comes.
void replaceWithPipe(const QString& path) {
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// A sparse file of the given size (nothing is written to the disk).
void replaceWithLargeFile(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncate empties the file and resize only sets its length, so the length alone is what the
    // import sees.
    ASSERT_TRUE(f.resize(size));
}

// Each case spoils one fixture file in a fresh folder. The import must throw with the exact text,
// and the counts must still equal the single snapshot taken before the loop, so a write left by
// any earlier case also fails a later check.
TEST_F(SafeImportTest, OnlyPlainFilesOfARealSizeAreRead) {
    seedDefaults();
    const std::vector<int> before = counts();
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> make;
        const char* message;
    };
    // The sizes are one MiB over each limit in the messages. 65 × 1024 × 1024 = 68157440 is tested
    // against 67108864 for a memo file, and 33 × 1024 × 1024 = 34603008 against 33554432 for a
    // table.
    const Case cases[] = {
        {"a memo file linked to /dev/zero",
         [](const QString& f) { replaceWithLink(f + "/APOWN100.dbt", "/dev/zero"); },
         "Error: 75 occured while importing your data - (APOWN100.dbt is a link, not a file: "
         "copy the file itself into the folder. Nothing was imported.)"},
        {"a table linked to /dev/zero",
         [](const QString& f) { replaceWithLink(f + "/APHOR100.dbf", "/dev/zero"); },
         "Error: 75 occured while importing your data - (APHOR100.dbf is a link, not a file: "
         "copy the file itself into the folder. Nothing was imported.)"},
        {"a table linked to a good copy of itself",
         [](const QString& f) {
             // The good data is moved to a name that is not a table and then linked back. This
             // shows that even a link to valid data in the same folder is refused as a link.
             QFile::rename(f + "/APPCN100.dbf", f + "/elsewhere.bin");
             replaceWithLink(f + "/APPCN100.dbf", f + "/elsewhere.bin");
         },
         "Error: 75 occured while importing your data - (APPCN100.dbf is a link, not a file: "
         "copy the file itself into the folder. Nothing was imported.)"},
        {"a table that is a pipe", [](const QString& f) { replaceWithPipe(f + "/APCHG100.dbf"); },
         "Error: 75 occured while importing your data - (APCHG100.dbf is not a file (a device, "
         "pipe, socket or folder) and is not read. Nothing was imported.)"},
        {"a memo file that is a pipe",
         [](const QString& f) { replaceWithPipe(f + "/APHOR100.dbt"); },
         "Error: 75 occured while importing your data - (APHOR100.dbt is not a file (a device, "
         "pipe, socket or folder) and is not read. Nothing was imported.)"},
        {"a memo file larger than any real one",
         [](const QString& f) { replaceWithLargeFile(f + "/APOWN100.dbt", 65 * 1024 * 1024); },
         "Error: 3343 occured while importing your data - (APOWN100.dbt is too large for a "
         "dBASE memo file (68157440 bytes; at most 67108864). Nothing was imported.)"},
        {"a table larger than any real one",
         [](const QString& f) { replaceWithLargeFile(f + "/APOWN100.dbf", 33 * 1024 * 1024); },
         "Error: 3343 occured while importing your data - (APOWN100.dbf is too large for a "
         "dBASE table (34603008 bytes; at most 33554432). Nothing was imported.)"},
    };
    for (const Case& c : cases) {
        // Labels any failure inside this iteration with the case's description.
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        CopyLegacyFixtures(dir.path());
        c.make(dir.path());
        // Matching runs after make, so the listing sees the link, pipe or enlarged file rather
        // than the original.
        const LegacyFiles files = MatchLegacyFiles(dir.path(), ListDbfFiles(dir.path()));
        try {
            ImportLegacyData(db, files);
            // Reached only when the import returned normally instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const LegacyImportError& e) {
            EXPECT_EQ(ImportErrorText(e), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(counts(), before);
    }
}

TEST_F(SafeImportTest, AYardWithOwnersOrHorsesIsRefusedUnlessAskedAndTheImportIsRecorded) {
    seedDefaults();
    // A seeded yard with no owners or horses and no import record is offered the import.
    EXPECT_TRUE(OfferLegacyImport(db));
    QTemporaryDir first;
    // first is kept alive so its path can be compared with the logged source below.
    const LegacyImportResult r = ImportLegacyData(db, folderWith(first));
    EXPECT_EQ(r.horses, 4);
    // The record, written with the rows.
    Query log(db,
              "SELECT strKind, strSource, lngOwners, lngHorses, lngPartnerships, lngItems, "
              "dteStamp FROM tImportLog");
    log.exec();
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.str(0), "Legacy");
    // The source is stored with the platform's native separators, not Qt's forward slashes.
    EXPECT_EQ(log.str(1), QDir::toNativeSeparators(first.path()));
    EXPECT_EQ(log.lng(2), 4);
    EXPECT_EQ(log.lng(3), 4);
    EXPECT_EQ(log.lng(4), 4);
    // Items are checked as 5, while owners, horses and partnerships are each 4.
    EXPECT_EQ(log.lng(5), 5);
    // Only the stamp's length is checked, because its value depends on the clock.
    EXPECT_EQ(log.str(6).size(), 19);
    EXPECT_TRUE(LegacyImportDone(db));
    // Once an import is recorded, it is no longer offered.
    EXPECT_FALSE(OfferLegacyImport(db));
    // Nor offered once the yard is cleared of its owners and horses.
    execSql(db, "DELETE FROM tHorseOwner");
    execSql(db, "DELETE FROM tHorse");
    execSql(db, "DELETE FROM tOwner");
    // With the data gone but the log row still present, the import is still not offered, so the
    // log alone is enough to stop the offer.
    EXPECT_FALSE(OfferLegacyImport(db));
    execSql(db, "DELETE FROM tImportLog");
    // Clearing the log as well brings the offer back.
    EXPECT_TRUE(OfferLegacyImport(db));
    insertRow(db, "tOwner", {{"strSurname", "Already Here"}});
    // A single owner is enough to withdraw the offer again.
    EXPECT_FALSE(OfferLegacyImport(db));

    // A second import into the yard with an owner: refused, nothing written.
    const std::vector<int> before = counts();
    QTemporaryDir second;
    try {
        ImportLegacyData(db, folderWith(second));
        ADD_FAILURE() << "no refusal";
    } catch (const LegacyImportError& e) {
        // The refusal carries the fixed text from YardHoldsDataText.
        EXPECT_EQ(e.description(), YardHoldsDataText());
    }
    EXPECT_EQ(counts(), before);
    // Asked for outright, it adds them.
    LegacyImportOptions add;
    add.addToExisting = true;
    add.user = "clerk";
    // The {} leaves the third argument at its default. addToExisting lifts the refusal, and user
    // is written into the log row.
    ImportLegacyData(db, folderWith(second), {}, add);
    // 5 is the one owner already present plus the four imported.
    EXPECT_EQ(countRows(db, "tOwner"), 5);
    EXPECT_EQ(countRows(db, "tImportLog", "strUser = 'clerk'"), 1);
}

// There is no seedDefaults here, so the import runs on the bare test database.
TEST_F(SafeImportTest, TheSummaryListsEveryNameCutToItsField) {
    QTemporaryDir dir;
    const LegacyImportResult r = ImportLegacyData(db, folderWith(dir));
    // Exactly one name in the fixtures is longer than its field.
    ASSERT_EQ(r.cutNames.size(), 1u);
    EXPECT_EQ(r.cutNames[0].full, "Extraordinarily Long Name Here");
    // 25 of the 30 characters are kept.
    EXPECT_EQ(r.cutNames[0].cut, "Extraordinarily Long Name");
    // The summary separates lines with CRLF and indents each name by two spaces. The whole summary
    // is printed when the check fails.
    EXPECT_TRUE(ImportSummaryText(r).contains(
        "These names were longer than their field and were cut to its size (correct them "
        "where needed):\r\n"
        "  Horse name: \"Extraordinarily Long Name Here\" became \"Extraordinarily Long "
        "Name\""))
        << ImportSummaryText(r).toStdString();
    // The stored horse carries the cut form, not the full name.
    EXPECT_EQ(countRows(db, "tHorse", "strName = 'Extraordinarily Long Name'"), 1);
}

}  // namespace
}  // namespace kelvo::test
