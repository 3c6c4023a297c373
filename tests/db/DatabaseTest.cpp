#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class DatabaseTest : public DbTest {};

TEST_F(DatabaseTest, NewFileHasEveryTableAndOwnerOnlyPermissions) {
    const QStringList tables = db.handle().tables();
    for (const char* t : {"tCompany",
                          "tSystem",
                          "tUser",
                          "tOwner",
                          "tHorse",
                          "tHorseOwner",
                          "tGL",
                          "tGLAccountName",
                          "tGLHorseCharge",
                          "tGLOwnerCredit",
                          "tMonthHorseCharge",
                          "tInvoice",
                          "tInvoiceItem",
                          "tmpInvoice",
                          "tmpInvoiceItem",
                          "tmpVatReport",
                          "tmpOestrusReport",
                          "tTrainingHorseActivities",
                          "tHorseHealthFarrier",
                          "tBlood",
                          "tBreeding",
                          "tBreedingStallionBookings",
                          "tColour",
                          "tGender",
                          "tTrack",
                          "tHorseArrival"}) {
        // Matching ignores case, so a table the driver lists in another letter case still counts
        // as present.
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t), Qt::CaseInsensitive)) << t;
    }
    // Both upgrade steps run on a store that is already current and must not throw; on a file they
    // run a second time after the version check.
    EXPECT_NO_THROW(EnsureProRataColumns(db));
    EXPECT_NO_THROW(UpgradeSchema(db));
    if (OnServer()) {
        // max() takes the highest version recorded, however many rows the table holds.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT max(version) FROM kelvo_schema")).toInt(),
                  Database::schemaVersion());
        return;  // the rest is about the data file
    }
    // The new file must be readable by its owner and by neither its group nor others.
    const QFileDevice::Permissions p = QFileInfo(db.filePath()).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & QFileDevice::ReadOther);
    EXPECT_FALSE(p & QFileDevice::ReadGroup);
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion());
    EXPECT_NO_THROW(EnsureProRataColumns(db));
    EXPECT_NO_THROW(UpgradeSchema(db));
}

TEST_F(DatabaseTest, NewFileHoldsTheFixedLookUpRows) {
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGender WHERE GenderIR = 3").toString(), "Mare");
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGender WHERE GenderIR = 4").toString(),
              "Stallion");
    EXPECT_EQ(countRows(db, "tGender"), 5);
    EXPECT_EQ(scalar(db, "SELECT strDescription FROM tBreedingActivityType WHERE "
                         "BreedingActivityTypeIR = 1")
                  .toString(),
              "Covering");
    // A second start adds nothing; a yard's own list is left alone.
    execSql(db, "DELETE FROM tGender WHERE GenderIR = 5");
    // GenderIR 5 was deleted before reopening, and the count of 4 shows that opening does not put
    // back a missing fixed row.
    reopen();
    EXPECT_EQ(countRows(db, "tGender"), 4);
}

TEST_F(DatabaseTest, TextComparesWithoutCaseAndQuotesAreSafe) {
    // The name is stored with both kinds of quote and then looked up through a bound parameter in
    // another letter case; getting the same key back shows that = ignores case and that the quotes
    // are taken literally.
    const qint64 id = insertRow(db, QStringLiteral("tHorse"),
                                {{"strName", QStringLiteral("O'Brien's \"Star\"")}});
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT HorseIR FROM tHorse WHERE strName = ?"),
                     {QStringLiteral("o'brien's \"STAR\"")})
                  .toLongLong(),
              id);
}

TEST_F(DatabaseTest, SeedingAddsExactlyTheDefaultRowsOnceAcrossStarts) {
    // Seeding, reopening and seeding again must still leave one tUser row, one tSystem row and
    // three ledger items, so seeding adds nothing once its rows exist.
    seedDefaults();
    reopen();
    seedDefaults();
    EXPECT_EQ(countRows(db, "tUser"), 1);
    Query u(db, QStringLiteral("SELECT * FROM tUser"));
    u.exec();
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.str("strUserName"), "admin");
    for (const char* right : {"blnDebtors", "blnMonthEnd", "blnTrainer", "blnBreeder", "blnCurrent",
                              "blnHistory", "blnSetup", "blnOrig"}) {
        EXPECT_TRUE(u.bln(QString::fromLatin1(right))) << right;
    }
    EXPECT_EQ(countRows(db, "tSystem"), 1);
    EXPECT_EQ(scalar(db, "SELECT lngNextInvoiceNo FROM tSystem").toInt(), 1);
    EXPECT_EQ(scalar(db, "SELECT dblVAT FROM tSystem").toDouble(), 0.0);
    EXPECT_EQ(countRows(db, "tGLAccountName"), 3);
    EXPECT_EQ(countRows(db, "tGL"), 3);
    // Each row gives the key shared by an account name and its ledger item, and the VAT and owner
    // flags as 0 or 1, compared as booleans; for example key 2, "Comm", is the only VAT-charged
    // item and is not an owner charge.
    struct Row {
        int key;
        const char* account;
        const char* item;
        int vat, owner;
    };
    for (const Row& r : {Row{1, "Int", "Interest on Overdue Accounts", 0, 1},
                         Row{2, "Comm", "Commission on Stakes", 1, 0},
                         Row{3, "Receipts", "Payment - Thank You", 0, 1}}) {
        EXPECT_EQ(scalar(db, "SELECT strDescription FROM tGLAccountName WHERE GLAccountNameIR = ?",
                         {r.key})
                      .toString(),
                  r.account);
        Query q(db, "SELECT * FROM tGL WHERE GLIR = ?", {r.key});
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str("strDescription"), r.item);
        EXPECT_EQ(q.lng("refGLAccountNameID"), r.key);
        EXPECT_EQ(q.bln("bVATCharge"), bool(r.vat));
        EXPECT_EQ(q.bln("bOwnerCharge"), bool(r.owner));
        EXPECT_FALSE(q.bln("bMonthly"));
        EXPECT_FALSE(q.bln("bDiscountable"));
        EXPECT_TRUE(q.isNull("dblAmount"));
    }
}

// Neither case writes anything: with names but no items the result is AlreadyPresent, with items
// but no names it is PossibleError, and the counts stay as they were.
TEST_F(DatabaseTest, SeedGeneralLedgerCases) {
    // Account names present, no items: nothing added, no warning.
    insertRow(db, "tGLAccountName", {{"strDescription", "Livery"}});
    EXPECT_EQ(SeedGeneralLedger(db), SeedLedgerResult::AlreadyPresent);
    EXPECT_EQ(countRows(db, "tGL"), 0);
    // Items without account names: the warning case, nothing added.
    execSql(db, "DELETE FROM tGLAccountName");
    insertRow(db, "tGL", {{"strDescription", "Livery"}});
    EXPECT_EQ(SeedGeneralLedger(db), SeedLedgerResult::PossibleError);
    EXPECT_EQ(countRows(db, "tGLAccountName"), 0);
    EXPECT_EQ(countRows(db, "tGL"), 1);
}

TEST_F(DatabaseTest, ClearAllDataKeepsReservedItemsAndSettings) {
    seedDefaults();
    // Items 4 to 10 get explicit keys above the three seeded ones, so exactly three rows left, all
    // with GLIR <= 3, shows that only the seeded items survive.
    for (int i = 4; i <= 10; ++i) {
        insertRow(db, "tGL", {{"GLIR", i}, {"strDescription", QStringLiteral("Item %1").arg(i)}});
    }
    insertRow(db, "tOwner", {{"strSurname", "Smith"}});
    insertRow(db, "tHorse", {{"strName", "Dancer"}});
    insertRow(db, "tColour", {{"strDescription", "Bay"}});
    insertRow(db, "tInvoice", {{"lngInvoiceNo", 7}});
    ClearAllData(db);
    EXPECT_EQ(countRows(db, "tGL"), 3);
    EXPECT_EQ(countRows(db, "tGL", "GLIR <= 3"), 3);
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    EXPECT_EQ(countRows(db, "tHorse"), 0);
    // Colours, invoices and the user row survive the clear, while owners and horses are emptied.
    EXPECT_EQ(countRows(db, "tColour"), 1);
    EXPECT_EQ(countRows(db, "tInvoice"), 1);
    EXPECT_EQ(countRows(db, "tUser"), 1);
}

// The bad INSERT throws DbError out of the outer transaction before its commit, and all of its
// work is gone, including the inner part that was committed: 0 owners. In the second block the
// inner transaction ends without a commit, so only B is undone and A is committed, which leaves 1
// owner and a depth of 0.
TEST_F(DatabaseTest, TransactionRollsBackOnErrorAndNests) {
    try {
        Transaction outer(db);
        insertRow(db, "tOwner", {{"strSurname", "Kept?"}});
        {
            Transaction inner(db);
            insertRow(db, "tOwner", {{"strSurname", "Inner"}});
            inner.commit();
        }
        execSql(db, "INSERT INTO tNoSuchTable VALUES (1)");
        outer.commit();
        FAIL() << "the bad statement must throw";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_EQ(countRows(db, "tOwner"), 0);
    {
        Transaction outer(db);
        insertRow(db, "tOwner", {{"strSurname", "A"}});
        {
            Transaction inner(db);
            insertRow(db, "tOwner", {{"strSurname", "B"}});
        }  // inner rolled back only
        outer.commit();
    }
    EXPECT_EQ(countRows(db, "tOwner"), 1);
    EXPECT_EQ(db.transactionDepth(), 0);
}

// A 4096-byte file of 'x' under the data file's name must make the error-string form of open fail,
// leave the database closed and fill in a message.
TEST_F(DatabaseTest, OpenFailsOnAFileThatIsNoDatabase) {
    if (OnServer()) {
        GTEST_SKIP() << "about the data file";
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("KelvoData.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database other;
    QString error;
    EXPECT_FALSE(other.open(dir.path(), &error));
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace kelvo::test
