// The month end: the invoices, the move into history and the ageing of the
// balances, money conserved, and all or nothing.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>

#include "common/Session.h"
#include "health/Health.h"
#include "ledger/MonthEnd.h"
#include "ledger/YardGenerator.h"
#include "setup/Backup.h"
#include "support/TestServer.h"
#include "support/ToolEnvironment.h"
#include "tests/ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

const QString kDate = QStringLiteral("2011/05/31");

// What the run changes, to compare a file with its state before and after.
QStringList Fingerprint(Database& db) {
    // Returns the row count of each of the ten ledger, history and invoice tables, then eight
    // owner sums, then the next invoice number. Two calls give equal lists only when all nineteen
    // values match, so one comparison checks that a run left the file untouched.
    QStringList out;
    for (const char* table :
         {"tGLOwnerCharge", "tGLOwnerCredit", "tGLHorseCharge", "tGLHorseCredit",
          "tMonthOwnerCharge", "tMonthOwnerCredit", "tMonthHorseCharge", "tMonthHorseCredit",
          "tInvoice", "tInvoiceItem"}) {
        // Each entry reads "table=count", for example "tInvoice=8", so a differing list shows
        // which table changed.
        out << QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(countRows(db, table));
    }
    // One row of totals over all owners, rounded to four places before they become text. COALESCE
    // makes an owner with no month invoice number count as 0.
    Query q(db, QStringLiteral(
                    "SELECT ROUND(SUM(dblClosingBalance), 4), ROUND(SUM(dblCurrent), 4), "
                    "ROUND(SUM(dblThirty), 4), ROUND(SUM(dblSixty), 4), ROUND(SUM(dblNinety), 4), "
                    "ROUND(SUM(dblOpeningBalance), 4), ROUND(SUM(dblPrevCurrent), 4), "
                    "SUM(COALESCE(lngMonthInvNo, 0)) FROM tOwner"));
    q.exec();
    q.next();
    // The eight columns are taken in the order of the SELECT above.
    for (int i = 0; i < 8; ++i) {
        out << q.value(i).toString();
    }
    // The invoice counter comes last, so a failed run that still used up invoice numbers would
    // show here too.
    out << scalar(db, QStringLiteral("SELECT lngNextInvoiceNo FROM tSystem")).toString();
    return out;
}

// Shared setup for the month-end tests. The fixture's database is db, and each test starts from
// LedgerFixture's file with VAT set to 15.
class MonthEndTest : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        // With 15, a VAT-bearing charge of 200 gets a VAT line of 30, making 230. The tables below
        // depend on this rate.
        setRates(15);
    }
    // Runs the month end on kDate with the given hooks. EXPECT rather than ASSERT lets a failed
    // run report its message while the caller still gets the result to inspect.
    MonthEndResult run(const MonthEndHooks& hooks = {}) {
        const MonthEndResult r = RunMonthEnd(db, kDate, hooks);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r;
    }
    // Maps each owner id to its closing balance. Tests take one snapshot before a run and one
    // after, to check that the run moves money between ages but changes no balance.
    std::map<qint64, double> closings() {
        std::map<qint64, double> out;
        Query q(db, QStringLiteral("SELECT OwnerIR, dblClosingBalance FROM tOwner"));
        q.exec();
        while (q.next()) {
            out[q.lng(0)] = q.dbl(1);
        }
        return out;
    }
    // The invoice of an owner (0: none) and its lines' descriptions.
    qint64 invoiceOf(qint64 owner) {
        // Newest invoice first, because an owner closed in two months has two invoices. An owner
        // with no invoice gives 0.
        return scalar(db,
                      QStringLiteral("SELECT InvoiceIR FROM tInvoice WHERE refOwnerID = ? "
                                     "ORDER BY InvoiceIR DESC"),
                      {owner})
            .toLongLong();
    }
    // Each line reads "description debit credit". The numbers go through QString::arg, so 100.0
    // prints as "100" and -100.0 as "-100", which is how the expected lines below are written.
    QStringList lines(qint64 invoice) {
        QStringList out;
        Query q(db,
                QStringLiteral("SELECT strDescription, dblDebit, dblCredit FROM tInvoiceItem "
                               "WHERE refInvoiceID = ? ORDER BY InvoiceItemIR"),
                {invoice});
        q.exec();
        while (q.next()) {
            out << QStringLiteral("%1 %2 %3").arg(q.str(0)).arg(q.dbl(1)).arg(q.dbl(2));
        }
        return out;
    }
    void generateYard() {
        // A small generated yard gives owners, horses and postings of every kind without setting
        // each one up by hand.
        YardOptions o;
        o.size = YardSize::Small;
        GenerateYard(db, o);
    }
};

// Nine owners, each a different case, go through one month end. The test checks that balances are
// kept, that invoice numbers have no gap, each owner's ages and invoice lines, the rows moved to
// history, and the tMonthEnd record.
TEST_F(MonthEndTest, OwnersOfEveryKindAreInvoicedAgedAndKeepTheirBalances) {
    const qint64 nothing = addOwner(false);  // Owner 1: no rows and no balance
    const qint64 paid = addOwner(false);     // Owner 2: charge 100, receipt 100
    // The list holds the owner's settled ages as current, thirty, sixty and ninety. Here 100 is in
    // ninety, and a receipt of 150 later leaves -50.
    const qint64 overpaid = addOwner(false, {0, 0, 0, 100});
    // After the roll this owner should have 0, 80, 20 and 15: each age moves up one, and ninety
    // keeps its own 5 plus sixty's 10.
    const qint64 aged = addOwner(false, {80, 20, 10, 5});
    // true makes the owner VAT-charged; only this owner's Transport charge gets a VAT line.
    const qint64 vatOwner = addOwner(true);
    const qint64 twoHorses = addOwner(false);
    const qint64 inCredit = addOwner(false);
    const qint64 vatPartner = addOwner(true);
    const qint64 unchargedPartner = addOwner(false);
    const qint64 horse1 = addHorse();
    const qint64 horse2 = addHorse();
    const qint64 horse3 = addHorse();
    // The third argument is the partner's percentage share of the horse's charges.
    addPartner(horse1, twoHorses, 50);
    // false marks a partner who is not charged. The owner still gets an invoice, with the share
    // shown as 0.
    addPartner(horse1, unchargedPartner, 50, false);
    addPartner(horse2, twoHorses, 25);
    addPartner(horse3, vatPartner, 50);

    // The rows posted here are 2 owner charges, 3 owner credits, 3 horse charges and 1 horse
    // credit: 9 in all, the rowsMoved and history counts checked below.
    OwnerEntry charge = ownerEntry(paid, 100);
    charge.accountNameId = 4;
    charge.description = QStringLiteral("Vet");
    PostOwnerCharge(db, charge);
    PostOwnerCredit(db, ownerEntry(paid, 100));
    PostOwnerCredit(db, ownerEntry(overpaid, 150));
    OwnerEntry vatCharge = ownerEntry(vatOwner, 200, Bucket::Current, true);
    vatCharge.accountNameId = 4;
    vatCharge.description = QStringLiteral("Transport");
    PostOwnerCharge(db, vatCharge);
    PostOwnerCredit(db, ownerEntry(inCredit, 40));
    PostHorseCharge(db, horseEntry(horse1, 100));
    PostHorseCharge(db, horseEntry(horse2, 200));
    // The VAT-bearing charge and credit on horse 3 cancel out. The partner's invoice lists both,
    // the credit as a debit of -50, and a total of 0.
    PostHorseCharge(db, horseEntry(horse3, 100, true));
    PostHorseCredit(db, horseEntry(horse3, 100, true));

    const auto before = closings();
    // The counter before the run: the first invoice must take this number.
    const int firstNumber =
        scalar(db, QStringLiteral("SELECT lngNextInvoiceNo FROM tSystem")).toInt();
    const MonthEndResult r = run();
    ASSERT_TRUE(r.ok);
    // 2 + 3 + 3 + 1 GL rows go into history.
    EXPECT_EQ(r.rowsMoved, 9);

    // Money is conserved owner by owner.
    const auto after = closings();
    // No closing balance changes, whatever ages it is spread over.
    for (const auto& [owner, closing] : before) {
        EXPECT_NEAR(after.at(owner), closing, 1e-9) << "owner " << owner;
    }
    // The empty owner's number went to the next owner: the numbers have no gap.
    EXPECT_EQ(invoiceOf(nothing), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT MIN(lngInvoiceNo) FROM tInvoice")).toInt(),
              firstNumber);
    // This is zero when the invoices have every number from MIN to MAX, one each. For example,
    // numbers 5 to 12 with 8 invoices give 12 - 5 + 1 - 8 = 0.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT MAX(lngInvoiceNo) - MIN(lngInvoiceNo) + 1 - "
                                        "COUNT(*) FROM tInvoice"))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT lngNextInvoiceNo FROM tSystem")).toInt(),
              firstNumber + r.invoices);
    // Nine owners, less the one with no rows and no balance, gives eight invoices.
    EXPECT_EQ(r.invoices, 8);

    struct Expected {
        const char* what;
        qint64 owner;
        double current, thirty, sixty, ninety, closing;
        QStringList lines;
    };
    // Ages after the roll, with their invoice lines. The two-horse owner owes 50% of 100 plus 25%
    // of 200 = 100, now in thirty. The VAT owner's 200 plus 30 VAT moves to thirty as 230.
    // Receipts are shown as negative credits.
    const Expected table[] = {
        {"charge and receipt", paid, 0, 0, 0, 0, 0, {"Vet 0 100", "Payment - Thank You 0 -100"}},
        {"receipt beyond ninety", overpaid, -50, 0, 0, 0, -50, {"Payment - Thank You 0 -150"}},
        {"settled ages roll a month", aged, 0, 80, 20, 15, 115, {}},
        {"VAT-charged owner", vatOwner, 0, 230, 0, 0, 230, {"Transport 200 0", "VAT 30 230"}},
        {"shares in two horses",
         twoHorses,
         0,
         100,
         0,
         0,
         100,
         {"Livery 50 0", "Total for HORSE 1  50% 0 50", "Livery 50 0",
          "Total for HORSE 2  25% 0 50"}},
        {"owner in credit", inCredit, -40, 0, 0, 0, -40, {"Payment - Thank You 0 -40"}},
        {"VAT-bearing charge and credit",
         vatPartner,
         0,
         0,
         0,
         0,
         0,
         {"Livery 50 0", "Livery -50 0", "Total for HORSE 3  50% 0 0"}},
        {"uncharged partner",
         unchargedPartner,
         0,
         0,
         0,
         0,
         0,
         {"Livery 0 0", "Total for HORSE 1  50% 0 0"}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.what);
        // SCOPED_TRACE puts the case's name on any failure inside this iteration.
        const OwnerBalances b = balances(e.owner);
        EXPECT_BALANCES(b, e.current, e.thirty, e.sixty, e.ninety, e.closing);
        const qint64 invoice = invoiceOf(e.owner);
        ASSERT_NE(invoice, 0);
        EXPECT_EQ(lines(invoice), e.lines);
        Query q(db,
                QStringLiteral("SELECT dblOpeningBalance, dblPrevCurrent, dblPrevThirty, "
                               "dblPrevSixty, dblPrevNinety, lngMonthInvNo FROM tOwner "
                               "WHERE OwnerIR = ?"),
                {e.owner});
        q.exec();
        ASSERT_TRUE(q.next());
        // The run copies the new closing balance into the opening balance and the new ages into
        // the Prev columns, and resets the month invoice number to 0.
        EXPECT_NEAR(q.dbl(0), e.closing, 1e-9);
        EXPECT_NEAR(q.dbl(1), e.current, 1e-9);
        EXPECT_NEAR(q.dbl(2), e.thirty, 1e-9);
        EXPECT_NEAR(q.dbl(3), e.sixty, 1e-9);
        EXPECT_NEAR(q.dbl(4), e.ninety, 1e-9);
        EXPECT_EQ(q.lng(5), 0);
    }
    // The invoice keeps the settled ages before the roll.
    EXPECT_NEAR(scalar(db, QStringLiteral("SELECT dblCurrent FROM tInvoice WHERE InvoiceIR = ?"),
                       {invoiceOf(aged)})
                    .toDouble(),
                80, 1e-9);
    // Every GL table is emptied by the move into history.
    for (const char* table :
         {"tGLOwnerCharge", "tGLOwnerCredit", "tGLHorseCharge", "tGLHorseCredit"}) {
        EXPECT_EQ(countRows(db, table), 0) << table;
    }
    // The history tables hold exactly the 2, 3, 3 and 1 rows posted above.
    EXPECT_EQ(countRows(db, "tMonthOwnerCharge"), 2);
    EXPECT_EQ(countRows(db, "tMonthOwnerCredit"), 3);
    EXPECT_EQ(countRows(db, "tMonthHorseCharge"), 3);
    EXPECT_EQ(countRows(db, "tMonthHorseCredit"), 1);

    // The month end is recorded with the invoices' totals.
    Query rec(db, QStringLiteral("SELECT strMonth, dteDate, lngInvoices, dblTotal, dblVAT, "
                                 "strBackup FROM tMonthEnd"));
    // The run must write exactly one tMonthEnd record.
    rec.exec();
    ASSERT_TRUE(rec.next());
    EXPECT_EQ(rec.str(0), QStringLiteral("2011/05"));
    EXPECT_EQ(rec.str(1), kDate);
    EXPECT_EQ(rec.lng(2), 8);
    // The record's total is the sum of the eight invoiced closing balances, 365. VAT is the 30 on
    // the Transport charge.
    EXPECT_NEAR(rec.dbl(3), 0 - 50 + 115 + 230 + 100 - 40 + 0 + 0, 1e-9);
    EXPECT_NEAR(rec.dbl(4), 30, 1e-9);
    // The backup folder name is the month with a dash.
    EXPECT_EQ(rec.str(5), QStringLiteral("2011-05"));
    EXPECT_FALSE(rec.next());
}

// Lines are stored many to a statement: a long invoice keeps every line, in
// its order, with its values, across those batches.
TEST_F(MonthEndTest, ALongInvoiceKeepsEveryLineInOrder) {
    // One VAT-charged owner with 84 dated charges and a 50% share of a horse with 40 charges. The
    // invoice has more lines than go into one stored batch, and every line must come back in
    // order.
    const qint64 owner = addOwner(true);
    const qint64 horse = addHorse();
    addPartner(horse, owner, 50);
    QStringList expected;
    for (int day = 1; day <= 28; ++day) {
        for (int k = 0; k < 3; ++k) {
            // The amount is 10 × day + k. For day 3, k = 1, that is 31: the line "Item 3-1 31 0",
            // then "VAT 4.65 35.65". Only k = 1 is VAT-bearing.
            OwnerEntry e = ownerEntry(owner, 10 * day + k, Bucket::Current, k == 1);
            e.accountNameId = 4;
            // The day is zero-padded to two digits, so day 3 gives 2011/05/03.
            e.date = QStringLiteral("2011/05/%1").arg(day, 2, 10, QLatin1Char('0'));
            e.description = QStringLiteral("Item %1-%2").arg(day).arg(k);
            PostOwnerCharge(db, e);
            const double amount = 10 * day + k;
            // A VAT-bearing charge of a VAT-charged owner is followed by its VAT line.
            expected << (k == 1 ? QStringLiteral("%1 %2 0").arg(e.description).arg(amount)
                                : QStringLiteral("%1 0 %2").arg(e.description).arg(amount));
            if (k == 1) {
                expected << QStringLiteral("VAT %1 %2").arg(amount * 0.15).arg(amount * 1.15);
            }
        }
    }
    for (int i = 1; i <= 40; ++i) {
        // Each gallop is 2i on the horse. The owner's 50% share makes each invoice line i, and the
        // total 1 + … + 40 = 820.
        HorseEntry h = horseEntry(horse, 2 * i);
        h.description = QStringLiteral("Gallop %1").arg(i);
        PostHorseCharge(db, h);
        expected << QStringLiteral("Gallop %1 %2 0").arg(i).arg(i);
    }
    expected << QStringLiteral("Total for HORSE 1  50% 0 820");
    const MonthEndResult r = run();
    EXPECT_EQ(r.invoices, 1);
    const qint64 invoice = invoiceOf(owner);
    EXPECT_EQ(lines(invoice), expected);
    // The item ids are contiguous. With 84 charges, 28 VAT lines, 40 gallops and 1 total, that is
    // 153 lines, with no other invoice's lines among them.
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT MAX(InvoiceItemIR) - MIN(InvoiceItemIR) + 1 "
                                    "FROM tInvoiceItem WHERE refInvoiceID = ?"),
                     {invoice})
                  .toInt(),
              expected.size());
    // Only the 28 VAT-bearing charges have the '*' indicator.
    EXPECT_EQ(countRows(db, "tInvoiceItem", "strVatIndicator = '*'"), 28);
}

TEST_F(MonthEndTest, AGeneratedYardKeepsEveryBalanceAndMovesEveryRow) {
    generateYard();
    const double rate = GetVatRate(db);
    // Recalculating first makes the stored balances agree with the postings, so the before
    // snapshot is the true state.
    RecalcAllOwners(db, rate);
    const auto before = closings();
    const int rows = countRows(db, "tGLOwnerCharge") + countRows(db, "tGLOwnerCredit") +
                     countRows(db, "tGLHorseCharge") + countRows(db, "tGLHorseCredit");
    const double total =
        scalar(db, QStringLiteral("SELECT SUM(dblClosingBalance) FROM tOwner")).toDouble();
    std::vector<MonthEndStep> steps;
    MonthEndHooks hooks;
    // Records each step as it is reported, to check the order the run goes through.
    hooks.progress = [&](MonthEndStep s, int) { steps.push_back(s); };
    const MonthEndResult r = run(hooks);
    EXPECT_EQ(steps, (std::vector<MonthEndStep>{MonthEndStep::Backup, MonthEndStep::Invoices,
                                                MonthEndStep::Reports, MonthEndStep::History,
                                                MonthEndStep::Roll, MonthEndStep::HealthLinks,
                                                MonthEndStep::Commit}));
    // Every row in the four GL tables is counted as moved.
    EXPECT_EQ(r.rowsMoved, rows);
    const auto after = closings();
    for (const auto& [owner, closing] : before) {
        EXPECT_NEAR(after.at(owner), closing, 1e-6) << "owner " << owner;
    }
    EXPECT_NEAR(scalar(db, QStringLiteral("SELECT SUM(dblClosingBalance) FROM tOwner")).toDouble(),
                total, 1e-6);
    // Every owner's ages add up to the closing balance, and last month's ages are the new ones.
    EXPECT_EQ(countRows(db, "tOwner",
                        "ABS(dblCurrent + dblThirty + dblSixty + dblNinety - dblClosingBalance) "
                        "> 0.000001 OR dblPrevCurrent <> dblCurrent OR dblPrevThirty <> "
                        "dblThirty OR dblPrevSixty <> dblSixty OR dblPrevNinety <> dblNinety "
                        "OR dblOpeningBalance <> dblClosingBalance"),
              0);
    // The backup holds the month as it was, in the month's folder, and says so.
    EXPECT_EQ(r.backupPath,
              QDir(BackupRoot(dataDir())).filePath(QStringLiteral("2011-05/KelvoData.bak")));
    EXPECT_TRUE(QFileInfo::exists(r.backupPath));
    // The manifest is read from the folder that holds the backup file.
    const auto manifest = ReadBackupManifest(QFileInfo(r.backupPath).absolutePath());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->made, QStringLiteral("Month end of May 2011"));
    EXPECT_EQ(manifest->month, QStringLiteral("2011/05"));
    EXPECT_EQ(manifest->schemaVersion, Database::schemaVersion());
    // The balances recalculated from the (now empty) month are the ones the run wrote.
    RecalcAllOwners(db, rate);
    for (const auto& [owner, closing] : before) {
        EXPECT_NEAR(closings().at(owner), closing, 1e-6) << "owner " << owner;
    }
}

TEST_F(MonthEndTest, AnEmptyYardRunsWithoutInvoices) {
    // On an empty yard the run still succeeds. With no invoices, firstInvoiceIR stays 0.
    const MonthEndResult r = run();
    EXPECT_EQ(r.invoices, 0);
    EXPECT_EQ(r.firstInvoiceIR, 0);
    EXPECT_EQ(countRows(db, "tInvoice"), 0);
}

TEST_F(MonthEndTest, AFailureAtAnyStepLeavesTheFileAsItWas) {
    generateYard();
    const QStringList before = Fingerprint(db);
    // Backup is not in this list; a failed backup is tried separately below. Each iteration begins
    // from the same untouched file, because the previous failure changed nothing.
    for (MonthEndStep failAt :
         {MonthEndStep::Invoices, MonthEndStep::Reports, MonthEndStep::History, MonthEndStep::Roll,
          MonthEndStep::HealthLinks, MonthEndStep::Commit}) {
        SCOPED_TRACE(MonthEndStepText(failAt).toStdString());
        MonthEndHooks hooks;
        // Throwing from the progress hook when a step is reported stands in for a database error
        // at that point in the run.
        hooks.progress = [&](MonthEndStep s, int) {
            if (s == failAt) {
                throw DbError(QStringLiteral("disk I/O error"));
            }
        };
        const MonthEndResult r = RunMonthEnd(db, kDate, hooks);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message,
                  QStringLiteral("The month end failed and nothing was changed: disk I/O error"));
        EXPECT_EQ(Fingerprint(db), before);
        // A depth of 0 means the run closed every transaction it began, even on failure.
        EXPECT_EQ(db.transactionDepth(), 0);
    }
    // The invoices or reports failing to print fail the run the same way.
    MonthEndHooks hooks;
    // A non-database exception from the output hook must also roll back, leaving no tMonthEnd
    // record.
    hooks.outputs = [](qint64) { throw std::runtime_error("the printer is out of paper"); };
    EXPECT_FALSE(RunMonthEnd(db, kDate, hooks).ok);
    EXPECT_EQ(Fingerprint(db), before);
    EXPECT_EQ(countRows(db, "tMonthEnd"), 0);
    // A backup that cannot be made stops the run before anything is written:
    // the Backup folder's place is taken by a file.
    const QString root = BackupRoot(dataDir());
    // Moving the Backup folder aside and putting a plain file at its path makes the backup fail.
    // The folder is moved back after the check.
    ASSERT_TRUE(QDir().rename(root, root + QStringLiteral("-aside")));
    {
        // The block closes the file before the run starts.
        QFile blocker(root);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const MonthEndResult blocked = RunMonthEnd(db, kDate);
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(blocked.message.startsWith(
        QStringLiteral("The month end did not run: the backup failed.")))
        << blocked.message.toStdString();
    EXPECT_EQ(Fingerprint(db), before);
    // With the folder back in place, the same file must now complete a run.
    ASSERT_TRUE(QFile::remove(root));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("-aside"), root));
    // And then the run completes.
    run();
    EXPECT_NE(Fingerprint(db), before);
}

// A month end killed at any moment leaves the file as it was before the run
// or as it is after it, never in between.
TEST_F(MonthEndTest, AKilledRunLeavesTheFileBeforeOrAfter) {
    // Skipped on the server, because this test copies the data file.
    if (OnServer()) {
        GTEST_SKIP() << "copies of the data file";
    }
    // The command-line tool is looked for one folder above the test binary.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    ASSERT_TRUE(QFileInfo::exists(tool)) << "kelvo-cli is not built at " << tool.toStdString();
    generateYard();
    const QStringList before = Fingerprint(db);
    // Closing the database writes its log into the file, so copying the file alone captures the
    // whole yard.
    db.close();  // the file alone, its log written into it
    const QString pristine = QDir(dataDir()).filePath(QString::fromLatin1(Database::kFileName));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Each run gets a fresh copy of the untouched yard in its own folder, so one kill cannot
    // affect the next run.
    auto copyYard = [&](const QString& name) {
        const QString dir = QDir(work.path()).filePath(name);
        QDir().mkpath(dir);
        EXPECT_TRUE(
            QFile::copy(pristine, QDir(dir).filePath(QString::fromLatin1(Database::kFileName))));
        return dir;
    };
    const QStringList args{QStringLiteral("month-end"), QStringLiteral("--date"), kDate,
                           QStringLiteral("--yes"), QStringLiteral("--data-dir")};
    // Opens a copy, checks that SQLite's integrity_check returns "ok" and fingerprints it. A torn
    // file fails here, even if the counts look right.
    auto stateOf = [&](const QString& dir) {
        Database file;
        QString error;
        EXPECT_TRUE(file.open(dir, &error)) << error.toStdString();
        EXPECT_EQ(scalar(file, QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
        return Fingerprint(file);
    };

    // The whole run, once, for the state after it and its length.
    const QString whole = copyYard(QStringLiteral("whole"));
    // One uninterrupted run gives the after state and its length. The kills below happen somewhere
    // within that length. The wait limit is 120000 ms, two minutes.
    QProcess full;
    QElapsedTimer clock;
    clock.start();
    full.start(tool, args + QStringList{whole});
    ASSERT_TRUE(full.waitForFinished(120000));
    const qint64 length = clock.elapsed();
    ASSERT_EQ(full.exitCode(), 0) << full.readAllStandardError().toStdString();
    const QStringList after = stateOf(whole);
    ASSERT_NE(after, before);

    // The seed is shown on any failure, so a bad kill time can be reproduced.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", run of " << length << " ms");
    QRandomGenerator random(seed);
    int sawBefore = 0;
    int sawAfter = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString dir = copyYard(QStringLiteral("kill-%1").arg(attempt));
        // The wait is from 0 to the whole run's length inclusive. For a run of 800 ms, that is 0
        // to 800 ms.
        const int wait = random.bounded(int(length) + 1);
        QProcess p;
        p.start(tool, args + QStringList{dir});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(wait);
        // QProcess::kill ends the tool at once, with no chance to clean up. This is the case the
        // all-or-nothing rule has to survive.
        p.kill();
        p.waitForFinished();
        const QStringList state = stateOf(dir);
        SCOPED_TRACE(testing::Message() << "killed after " << wait << " ms");
        EXPECT_TRUE(state == before || state == after) << state.join(' ').toStdString();
        // A bool adds 0 or 1, so these count how many kills landed on each side.
        sawBefore += state == before;
        sawAfter += state == after;
    }
    // The counts are only printed, not asserted, because random wait times may all fall on one
    // side.
    std::cout << "killed runs: " << sawBefore << " before, " << sawAfter << " after\n";
}

// kelvo-cli month-end --invoices-out writes the run's invoices, and none when
// the run invoiced nobody (not the earlier months' invoices).
TEST_F(MonthEndTest, TheCommandLineWritesOnlyTheRunsInvoices) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    ASSERT_TRUE(QFileInfo::exists(tool)) << "kelvo-cli is not built at " << tool.toStdString();
    const qint64 owner = addOwner(false);
    // A stored April invoice stands for an earlier month's invoice, which the tool must not write
    // out.
    execSql(db,
            QStringLiteral("INSERT INTO tInvoice (lngInvoiceNo, dteInvoiceDate, refOwnerID) "
                           "VALUES (1, '2011/04/30', ?)"),
            {owner});
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The PDF name uses the run date with dashes, so 2011/05/31 gives Invoices-2011-05-31.pdf.
    auto pdf = [&](const QString& date) {
        return QDir(out.path()).filePath(QStringLiteral("Invoices-%1.pdf").arg(date));
    };
    // The test closes its own connection before the tool opens the file, and reopens it afterwards
    // to read what the tool wrote.
    auto runTool = [&](const QString& date) {
        db.close();
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(tool, {QStringLiteral("month-end"), QStringLiteral("--date"), date,
                       QStringLiteral("--yes"), QStringLiteral("--data-dir"), dataDir(),
                       QStringLiteral("--invoices-out"), out.path()});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        reopen();
    };
    runTool(kDate);  // nobody owes anything
    // No PDF at all: with no invoices this month, the April invoice is not written either.
    EXPECT_FALSE(QFileInfo::exists(pdf(QStringLiteral("2011-05-31"))));
    EXPECT_EQ(countRows(db, "tInvoice"), 1);
    // A June receipt gives the owner something to invoice at the June month end.
    OwnerEntry credit = ownerEntry(owner, 25);
    credit.date = QStringLiteral("2011/06/15");
    PostOwnerCredit(db, credit);
    runTool(QStringLiteral("2011/06/30"));
    EXPECT_TRUE(QFileInfo::exists(pdf(QStringLiteral("2011-06-30"))));
    EXPECT_EQ(countRows(db, "tInvoice"), 2);
}

// Each month is closed once: a second month end of a closed month, or of a
// month before the open month, is refused before anything is backed up or
// changed; every backup stays as it was.
TEST_F(MonthEndTest, EachMonthIsClosedOnceAndEveryBackupIsKept) {
    // This user name appears in the refusal messages and in the tMonthEnd records. It is cleared
    // at the end, so later tests do not see it.
    SetCurrentUserName(QStringLiteral("admin"));
    const qint64 owner = addOwner(false);
    PostOwnerCharge(db, ownerEntry(owner, 100));
    ASSERT_TRUE(run().ok);
    const QString root = BackupRoot(dataDir());
    // Lists the month folders under the backup root, without "." and "..".
    auto folders = [&] { return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    // Returns the bytes of a folder's backup file, or empty if it cannot be read.
    auto backupBytes = [&](const QString& folder) {
        QFile f(QDir(root).filePath(folder + QStringLiteral("/KelvoData.bak")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The May backup's bytes must stay identical through every case below.
    const QByteArray mayBackup = backupBytes(QStringLiteral("2011-05"));
    ASSERT_FALSE(mayBackup.isEmpty());

    const QString mayClosed = QStringLiteral(
        "May 2011 was closed on 2011/05/31 by admin. To close it again, restore its backup "
        "first.");
    struct Case {
        const char* what;
        const char* date;
        QString refusal;  // empty: the month end runs
        QStringList foldersAfter;
    };
    // The cases run in order and build on each other. After "the next month" closes June, the open
    // month is July, which is why the April refusal names July.
    const Case cases[] = {
        {"the same date twice", "2011/05/31", mayClosed, {"2011-05"}},
        {"another date in the closed month", "2011/05/15", mayClosed, {"2011-05"}},
        {"the next month", "2011/06/30", {}, {"2011-05", "2011-06"}},
        {"a date in an earlier closed month", "2011/05/20", mayClosed, {"2011-05", "2011-06"}},
        {"a month before any month end",
         "2011/04/30",
         QStringLiteral("April 2011 is before the open month, July 2011, and is closed "
                        "already. To close it again, restore its backup first."),
         {"2011-05", "2011-06"}},
        {"June again", "2011/06/01",
         QStringLiteral("June 2011 was closed on 2011/06/30 by admin. To close it again, "
                        "restore its backup first."),
         {"2011-05", "2011-06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString date = QString::fromLatin1(c.date);
        const QStringList before = Fingerprint(db);
        const int records = countRows(db, "tMonthEnd");
        // MonthEndRefusal must predict exactly the message the run itself would refuse with.
        EXPECT_EQ(MonthEndRefusal(db, date), c.refusal);
        bool stepped = false;
        MonthEndHooks hooks;
        // Set by any step, Backup included, so a refusal must come before all of them.
        hooks.progress = [&](MonthEndStep, int) { stepped = true; };
        const MonthEndResult r = RunMonthEnd(db, date, hooks);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(countRows(db, "tMonthEnd"), records + 1);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.refused);
            EXPECT_EQ(r.message, c.refusal);
            EXPECT_FALSE(stepped);  // not even the backup began
            EXPECT_EQ(Fingerprint(db), before);
            EXPECT_EQ(countRows(db, "tMonthEnd"), records);
        }
        EXPECT_EQ(folders(), c.foldersAfter);
        EXPECT_EQ(backupBytes(QStringLiteral("2011-05")), mayBackup);
    }
    // One invoice per closed month, and one record each with its own token.
    EXPECT_EQ(countRows(db, "tInvoice"), 2);
    Query q(db, QStringLiteral("SELECT strMonth, strUser, strComputer, dteStamp, strToken, "
                               "strBackup FROM tMonthEnd ORDER BY strMonth"));
    q.exec();
    QStringList tokens;
    // Ordered by month, May's record comes before June's.
    for (const char* month : {"2011/05", "2011/06"}) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str(0), QLatin1String(month));
        EXPECT_EQ(q.str(1), QStringLiteral("admin"));
        EXPECT_EQ(q.str(2), ComputerName());
        // The stamp is 19 characters long.
        EXPECT_EQ(q.str(3).size(), 19);
        // Each record has a 32-character token, and the two must differ.
        EXPECT_EQ(q.str(4).size(), 32);
        EXPECT_EQ(q.str(5), QString::fromLatin1(month).replace('/', '-'));
        tokens << q.str(4);
    }
    EXPECT_NE(tokens[0], tokens[1]);
    // Clears the user name set at the start.
    SetCurrentUserName(QString());
}

// To close a month again its backup is restored first; the second month end
// of the month gets a backup folder of its own, and the first stays.
TEST_F(MonthEndTest, AMonthClosedAgainAfterItsRestoreKeepsBothBackups) {
    const qint64 owner = addOwner(false);
    PostOwnerCharge(db, ownerEntry(owner, 100));
    const MonthEndResult first = run();
    ASSERT_TRUE(first.ok);
    // Restoring May's backup brings back the open month: no tMonthEnd record, and the charge back
    // in the GL.
    const FileOpResult restored = RestoreDatabase(db, first.backupPath);
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(countRows(db, "tMonthEnd"), 0);
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 1);
    // With 100 + 20 the second close must give a closing balance of 120.
    PostOwnerCharge(db, ownerEntry(owner, 20));
    const MonthEndResult second = run();
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    // The folder 2011-05 already exists, so the second backup goes to 2011-05-2 and the first is
    // left alone.
    EXPECT_EQ(second.backupPath,
              QDir(BackupRoot(dataDir())).filePath(QStringLiteral("2011-05-2/KelvoData.bak")));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT strBackup FROM tMonthEnd")).toString(),
              QStringLiteral("2011-05-2"));
    EXPECT_NEAR(balances(owner).closing, 120, 1e-9);
    // One invoice, because the restored file had none from the first run.
    EXPECT_EQ(countRows(db, "tInvoice"), 1);
    // The first backup still holds the open month with its one charge.
    ASSERT_TRUE(RestoreDatabase(db, first.backupPath).ok);
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 1);
    EXPECT_EQ(countRows(db, "tInvoice"), 0);
}

// Two computers closing the same month at once: the one whose record comes
// second is refused like any second month end, with nothing changed.
TEST_F(MonthEndTest, AMonthClosedMeanwhileElsewhereIsRefused) {
    const qint64 owner = addOwner(false);
    PostOwnerCharge(db, ownerEntry(owner, 100));
    const QStringList before = Fingerprint(db);
    MonthEndHooks hooks;
    // The record is inserted at the Backup step, after the refusal check at the start has passed.
    // The run must find it before committing.
    hooks.progress = [&](MonthEndStep step, int) {
        if (step == MonthEndStep::Backup) {
            // The other computer's month end, recorded after this run's check.
            execSql(db,
                    QStringLiteral("INSERT INTO tMonthEnd (strMonth, dteDate, strUser, strToken) "
                                   "VALUES ('2011/05', '2011/05/30', 'groom', 'other')"));
        }
    };
    const MonthEndResult r = RunMonthEnd(db, kDate, hooks);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refused);
    // The message takes its date and user from the other computer's record.
    EXPECT_EQ(r.message, QStringLiteral("May 2011 was closed on 2011/05/30 by groom. To close it "
                                        "again, restore its backup first."));
    EXPECT_EQ(Fingerprint(db), before);
    EXPECT_EQ(db.transactionDepth(), 0);
    // Only the other computer's record remains; this run added none.
    EXPECT_EQ(countRows(db, "tMonthEnd"), 1);
    // The backup the run made first is kept.
    EXPECT_TRUE(QFileInfo::exists(r.backupPath));
}

TEST_F(MonthEndTest, ChecksListWhatAYardShouldLookAtFirst) {
    const qint64 owner = addOwner(false);
    // The second owner has a balance of 10 and no postal address.
    addOwner(false, {10, 0, 0, 0});  // a balance and no postal address
    execSql(db, QStringLiteral("UPDATE tOwner SET strPostAddress1 = 'PO Box 1' WHERE OwnerIR = ?"),
            {owner});
    const qint64 half = addHorse();
    const qint64 away = addHorse();
    // Horse 1 has only 60% of its shares taken. Horse 2 is wholly owned, then made inactive at
    // 639.
    addPartner(half, owner, 60);
    addPartner(away, owner, 100);
    execSql(db, QStringLiteral("UPDATE tHorse SET bStatus = 0 WHERE HorseIR = ?"), {away});
    PostHorseCharge(db, horseEntry(half, 100));
    // A charge dated after kDate.
    HorseEntry late = horseEntry(away, 50);
    late.date = QStringLiteral("2011/06/02");
    PostHorseCharge(db, late);
    // The owner's balance is 60% of 100 plus all of the 50, less 500: 60 + 50 - 500 = -390.
    PostOwnerCredit(db, ownerEntry(owner, 500));

    // Six checks come back in a fixed order, each with its rows as text.
    const auto checks = MonthEndChecklist(db, kDate);
    ASSERT_EQ(checks.size(), 6u);
    // The horse whose partners hold less than 100%.
    EXPECT_EQ(checks[0].rows, (std::vector<QStringList>{{"1", "HORSE 1", "60"}}));
    EXPECT_EQ(checks[1].rows, (std::vector<QStringList>{{"2", "HORSE 2", "1", "50"}}));
    // The posting dated after the month end.
    EXPECT_EQ(checks[2].rows,
              (std::vector<QStringList>{{"Horse charge", "2011/06/02", "Livery", "50"}}));
    EXPECT_EQ(checks[3].count(), 0);
    // The owner in credit, at -390.
    EXPECT_EQ(checks[4].rows, (std::vector<QStringList>{{"1", "Owner 1", "-390"}}));
    EXPECT_EQ(checks[5].rows, (std::vector<QStringList>{{"2", "Owner 2", "10"}}));
    // The text form is a heading with the count, then each row indented, with its values separated
    // by "  |  ".
    EXPECT_EQ(MonthEndChecklistText({checks[5]}),
              QStringLiteral("Owners with a balance but no postal address: 1\n"
                             "    2  |  Owner 2  |  10\n"));
}

}  // namespace
}  // namespace kelvo::test
