// kelvo-cli import-legacy, run as support staff run it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "legacyimport/LegacyFixtures.h"
#include "legacyimport/LegacyImport.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// code stays -1 when the tool is missing or does not finish, so the exit code checks fail as well.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool with "import-legacy" put before args and waits up to 120000 ms (two minutes). It
// returns the exit code and both outputs decoded as UTF-8.
CliRun RunImportLegacy(const QStringList& args) {
    // The tool is built beside the tests' folder.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    CliRun r;
    // The tool's presence is checked before starting it, so a missing build reports its path
    // instead of a timeout.
    if (!QFileInfo::exists(tool)) {
        ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
        return r;
    }
    QProcess p;
    p.start(tool, QStringList{QStringLiteral("import-legacy")} + args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "kelvo-cli did not finish";
        // The killed process is waited for before p goes out of scope.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The process has ended, so these reads get all of its output.
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The yard the tool imports into: a new data folder, whose file the tool
// makes, or on the server run the test's own new yard on the server.
class CliImportTest : public DbTest {
  protected:
    // The fixture's own connection is closed so that the tool opens the yard by itself; the tests
    // reopen it through openYard after the tool has run.
    void SetUp() override {
        DbTest::SetUp();
        db.close();
    }
    // On a server run, the tool is given the server address with --database and the fixture's data
    // folder. Otherwise it gets only --data-dir with a new empty folder.
    QStringList yardArgs() const {
        if (!serverAddress().isEmpty()) {
            return {"--database", serverAddress(), "--data-dir", dataDir()};
        }
        return {"--data-dir", m_data.path()};
    }
    // Opens the same location that yardArgs gave the tool.
    void openYard(Database& yard) {
        ASSERT_TRUE(yard.open(serverAddress().isEmpty() ? m_data.path() : dataDir()));
    }

  private:
    // A new empty folder for each test, removed with the fixture.
    QTemporaryDir m_data;
};

// A run exits with 0. Its output begins with the tables found and the import counts, with LF line
// breaks, and later lists the horses whose shares do not add up to 100%.
TEST_F(CliImportTest, ImportsAndTellsWhichSharesDoNotAddUp) {
    const CliRun r = RunImportLegacy(yardArgs() + QStringList{"--from", LegacyFixtureDir()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.startsWith("Found: General Ledger  Horses  Owners  Partnerships \n"
                         "Imported: horses 4, owners 4, partnerships 4, charge items 5.\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("  00003 Extraordinarily Long Name: 50%\n  00004 Lonely: 0%\n"));
    Database yard;
    openYard(yard);
    EXPECT_EQ(countRows(yard, "tHorse"), 4);
    EXPECT_EQ(countRows(yard, "tHorseOwner"), 4);
}

// A second run, or a run into a yard that holds owners or horses, adds
// nothing unless --add-to-existing asks for it.
TEST_F(CliImportTest, ASecondImportIsRefusedUnlessAskedFor) {
    const QStringList from{"--from", LegacyFixtureDir()};
    CliRun r = RunImportLegacy(yardArgs() + from);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The second run into the same yard exits with 1, and the error ends with the yard-holds-data
    // text and the hint about the flag.
    r = RunImportLegacy(yardArgs() + from);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.endsWith("import-legacy: " + YardHoldsDataText() +
                               " To add them all the same, give --add-to-existing.\n"))
        << r.err.toStdString();
    {
        // Opened in an inner scope so that this connection is closed before the tool runs again.
        Database yard;
        openYard(yard);
        EXPECT_EQ(countRows(yard, "tHorse"), 4);
        // The refused run leaves 4 horses and a single import log row.
        EXPECT_EQ(countRows(yard, "tImportLog"), 1);
    }
    r = RunImportLegacy(yardArgs() + from + QStringList{"--add-to-existing"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    Database yard;
    openYard(yard);
    // With --add-to-existing the fixture horses are added again, giving 8, and a second log row.
    EXPECT_EQ(countRows(yard, "tHorse"), 8);
    EXPECT_EQ(countRows(yard, "tImportLog"), 2);
}

// A memo file linked to a device ends with a message, not a crash.
TEST_F(CliImportTest, ADeviceInPlaceOfAFileIsRefusedByName) {
    QTemporaryDir folder;
    CopyLegacyFixtures(folder.path());
    QFile::remove(folder.filePath("APOWN100.dbt"));
    // The memo file becomes a link to /dev/zero, which can be read without end. The tool must
    // refuse it by name with exit code 1 and write no horses.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("APOWN100.dbt")));
    const CliRun r = RunImportLegacy(yardArgs() + QStringList{"--from", folder.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("APOWN100.dbt is a link, not a file")) << r.err.toStdString();
    Database yard;
    openYard(yard);
    EXPECT_EQ(countRows(yard, "tHorse"), 0);
}

TEST_F(CliImportTest, RefusesWithoutImportingAnything) {
    QTemporaryDir owners;
    // Only the owner files are copied, so there is no horse table to import.
    CopyLegacyFixtures(owners.path(), {"APOWN100.dbf", "APOWN100.dbt"});
    CliRun r = RunImportLegacy(yardArgs() + QStringList{"--from", owners.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("there is no APHOR100.dbf in")) << r.err.toStdString();

    QTemporaryDir damaged;
    CopyLegacyFixtures(damaged.path());
    // The owner memo is missing, so the run fails with error 53 and nothing is imported.
    QFile::remove(damaged.filePath("APOWN100.dbt"));
    r = RunImportLegacy(yardArgs() + QStringList{"--from", damaged.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.err.contains("import-legacy: Error: 53 occured while importing your data - (The "
                       "memo file APOWN100.dbt of APOWN100.dbf is missing. Nothing was "
                       "imported.)"))
        << r.err.toStdString();
    Database yard;
    openYard(yard);
    EXPECT_EQ(countRows(yard, "tHorse"), 0);

    // Leaving out --from is a usage error, with exit code 2 rather than 1.
    r = RunImportLegacy(yardArgs());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("--from FOLDER is required"));
}

}  // namespace
}  // namespace kelvo::test
