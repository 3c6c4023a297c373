// The interest and recurring-charges runs remember what they did: the run
// log, the question before a month's second run (in the windows and in
// kelvo-cli), the words each run ends with, a COMMIT whose answer is lost,
// the open month's dates and the full price of a pro-rated monthly charge.

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "common/Session.h"
#include "ledger/Interest.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "ledger/MonthEnd.h"
#include "ledger/OpenMonth.h"
#include "ledger/Recurring.h"
#include "ledger/RunLog.h"
#include "ledger/ui/HorseRecurring.h"
#include "ledger/ui/ProcessInterest.h"
#include "support/TestServer.h"
#include "support/ToolEnvironment.h"
#include "tests/ledger/DebtorsFixture.h"

namespace kelvo::test {
namespace {

// The text a successful recurring run ends with for this fixture's April history. The window's
// message, kelvo-cli's standard output and the lost-answer message are all compared against it.
const QString kRaised = QStringLiteral("Raised 2 charges for 2 horses: 1,875.00 incl. VAT.");

// Each test starts from one VAT owner, one plain owner and two horses whose April monthly rows the
// recurring run raises again in May.
class RunLogTest : public DebtorsTest {
  protected:
    void SetUp() override {
        DebtorsTest::SetUp();
        // The log row's strUser and the "by admin" in each repeat question come from this session
        // user. TearDown clears it.
        SetSessionUser(QStringLiteral("admin"));
        // VAT at 15 % gives the 75 added to the VAT owner's 500 half.
        setSystem("dblVAT", 15);
        setSystem("dblInterestRate", 2);
        vatOwner = addOwner({"Vat", "", /*chargeVat=*/true});
        plainOwner = addOwner({"Plain", "", false});
        const qint64 shared = addHorse("SHARED");
        const qint64 single = addHorse("SINGLE");
        // SHARED is split evenly between both owners, and SINGLE belongs wholly to the plain
        // owner. So a VAT-bearing charge on SHARED carries VAT on only one half.
        addPartner(shared, vatOwner, 50);
        addPartner(shared, plainOwner, 50);
        addPartner(single, plainOwner, 100);
        // April's monthly charges: 1,000 with VAT shared half and half, 800
        // without to one owner: 575 + 500 + 800 = 1,875 incl. VAT.
        history(shared, 1000, true);
        history(single, 800, false);
    }
    void TearDown() override {
        // An armed commit loss that no commit used is disarmed here, so it cannot reach a later
        // test.
        LoseNextCommitAnswerForTesting(LostCommitAnswer::None);
        SetSessionUser({});
        DebtorsTest::TearDown();
    }
    // Adds one April row to tMonthHorseCharge with bMonthly set. An empty original amount is
    // stored as null unless one is given.
    void history(qint64 horse, double amount, bool vat, const QVariant& original = {}) {
        insertRow(db, "tMonthHorseCharge",
                  {{"refHorseID", horse},
                   {"refGLAccountNameID", 4},
                   {"strDescription", "Livery"},
                   {"dblAmount", amount},
                   {"dblOriginalAmt", original},
                   {"dteDate", "2011/04/01"},
                   {"bVATCharge", yesNo(vat)},
                   {"bDiscountable", 0},
                   {"bMonthly", 1}});
    }
    // The sum of every owner's closing balance shows whether a run reached the owners. NullToZero
    // turns the null sum of an empty table into 0.
    double closings() {
        return NullToZero(scalar(db, "SELECT SUM(dblClosingBalance) FROM tOwner"));
    }
    // kelvo-cli on the test's yard (the file closed meanwhile); exit code,
    // standard output and standard error.
    struct Tool {
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the tool built beside the test binary's parent folder. --data-dir is added to every
    // call so it works on this test's yard.
    Tool cli(const QStringList& args) {
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
        EXPECT_TRUE(QFileInfo::exists(tool)) << "kelvo-cli is not built at " << tool.toStdString();
        db.close();
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(tool, args + QStringList{"--data-dir", dataDir()});
        // A timeout is only recorded as a failure, so the outputs are still read and returned.
        EXPECT_TRUE(p.waitForFinished(120000));
        // The yard is reopened before returning, so the counts and LastRun that follow read what
        // the tool stored.
        reopen();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    qint64 vatOwner = 0;
    qint64 plainOwner = 0;
};

// The first run needs no question. The window's date defaults to 2011/05/15, and one log row
// records it.
TEST_F(RunLogTest, TheRecurringRunIsLoggedAndASecondRunAsksFirst) {
    {
        HorseRecurring w(db);
        open(w);
        EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
        click(w, "btnRunProcess");
        EXPECT_EQ(prompts->texts(), QStringList{kRaised});
        EXPECT_FALSE(w.isVisible());
    }
    Query log(db,
              "SELECT strKind, strMonth, dteDate, strUser, strComputer, dteStamp, lngRows, "
              "lngOwners, lngHorses, dblTotal, strToken FROM tRunLog");
    log.exec();
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.str(0), "Recurring");
    EXPECT_EQ(log.str(1), "2011/05");
    EXPECT_EQ(log.str(2), "2011/05/15");
    EXPECT_EQ(log.str(3), "admin");
    EXPECT_EQ(log.str(4), SessionComputer());
    // The stamp and the token change from run to run, so only their lengths are checked.
    EXPECT_EQ(log.str(5).size(), 19);
    // Two rows, two owners and two horses, with the 1,875 total that kRaised reports.
    EXPECT_EQ(log.lng(6), 2);
    EXPECT_EQ(log.lng(7), 2);
    EXPECT_EQ(log.lng(8), 2);
    EXPECT_DOUBLE_EQ(log.dbl(9), 1875);
    EXPECT_EQ(log.str(10).size(), 32);
    EXPECT_FALSE(log.next());
    EXPECT_DOUBLE_EQ(closings(), 1875);

    // The question repeats the first run's log row: its date, its user and its counts and total.
    const QString question = QStringLiteral(
        "The recurring charges for May 2011 were already raised on 2011/05/15 by admin "
        "(2 charges for 2 horses: 1,875.00 incl. VAT). Raise them again?");
    // No: nothing is stored and the window closes.
    {
        prompts->clear();
        prompts->queueAnswer(PromptAnswer::No);
        HorseRecurring w(db);
        open(w);
        click(w, "btnRunProcess");
        EXPECT_EQ(prompts->texts(), QStringList{question});
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), 2);
        EXPECT_EQ(countRows(db, "tRunLog"), 1);
        EXPECT_DOUBLE_EQ(closings(), 1875);
    }
    // Yes: the run is raised again and logged again.
    {
        prompts->clear();
        prompts->queueAnswer(PromptAnswer::Yes);
        HorseRecurring w(db);
        open(w);
        click(w, "btnRunProcess");
        EXPECT_EQ(prompts->texts(), (QStringList{question, kRaised}));
        EXPECT_FALSE(w.isVisible());
        // Saying Yes raises both charges again. That makes 4 rows, a second log row and closings
        // of 1,875 × 2 = 3,750.
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), 4);
        EXPECT_EQ(countRows(db, "tRunLog"), 2);
        EXPECT_DOUBLE_EQ(closings(), 3750);
    }
    // Without the user's word the operation itself refuses the month's
    // second run and changes nothing.
    const RecurringRunResult refused = RaiseRecurringCharges(db, QDate(2011, 5, 20));
    EXPECT_EQ(refused.outcome, RunOutcome::AlreadyRan);
    EXPECT_EQ(refused.message, question.chopped(int(qstrlen(" Raise them again?"))));
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 4);
}

// With no April history, the message names the month searched and its first day. A run that raised
// nothing leaves no log row.
TEST_F(RunLogTest, ARunWithNothingToRaiseSaysWhyAndIsNotLogged) {
    execSql(db, "DELETE FROM tMonthHorseCharge");
    HorseRecurring w(db);
    open(w);
    click(w, "btnRunProcess");
    EXPECT_EQ(prompts->texts(),
              QStringList{"No recurring charges were raised: no horse that has stayed in the "
                          "yard since 2011/04/01 had monthly charges in April 2011."});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(countRows(db, "tRunLog"), 0);

    // The interest window behaves the same way when no owner is charged: it shows
    // InterestNothingText and logs nothing.
    prompts->clear();
    ProcessInterest interest(db);
    open(interest);
    click(interest, "btnRunProcess");
    EXPECT_EQ(prompts->texts(), QStringList{InterestNothingText()});
    EXPECT_FALSE(interest.isVisible());
    EXPECT_EQ(countRows(db, "tRunLog"), 0);
}

TEST_F(RunLogTest, TheInterestRunBearsItsDateAndAsksBeforeADateOutsideTheOpenMonth) {
    const qint64 late = addOwner({"Late", "", false, 0, 1000, 500, 0, true, 30});
    ProcessInterest w(db);
    open(w);
    EXPECT_EQ(text(w, "txtdteDate"), "2011/05/15");
    // A date in June: asked once; No leaves the window open and stores nothing.
    setText(w, "txtdteDate", "2011/06/02");
    prompts->queueAnswer(PromptAnswer::No);
    click(w, "btnRunProcess");
    EXPECT_EQ(prompts->texts(),
              QStringList{OutsideOpenMonthQuestion(QDate(2011, 6, 2), OpenMonth(db))});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 0);

    prompts->clear();
    // A date inside May is not questioned. The interest row and the log row both carry the typed
    // date, not the default.
    setText(w, "txtdteDate", "2011/05/20");
    click(w, "btnRunProcess");
    EXPECT_EQ(prompts->texts(), QStringList{"Charged interest to 1 owner: 30.00."});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(
        countRows(
            db, "tGLOwnerCharge",
            QString("refOwnerID = %1 AND dteDate = '2011/05/20' AND dblAmount = 30").arg(late)),
        1);
    EXPECT_EQ(countRows(db, "tRunLog",
                        "strKind = 'Interest' AND strMonth = '2011/05' AND dteDate = "
                        "'2011/05/20' AND lngRows = 1 AND lngOwners = 1 AND lngHorses = 0 "
                        "AND dblTotal = 30"),
              1);

    prompts->clear();
    // The repeat question quotes the earlier interest run. Answering No leaves its single charge
    // alone.
    prompts->queueAnswer(PromptAnswer::No);
    ProcessInterest again(db);
    open(again);
    click(again, "btnRunProcess");
    EXPECT_EQ(prompts->texts(),
              QStringList{"The interest for May 2011 was already charged on 2011/05/20 by admin "
                          "(1 owner: 30.00). Charge it again?"});
    EXPECT_EQ(countRows(db, "tGLOwnerCharge"), 1);
}

TEST_F(RunLogTest, TheCommandLineRefusesASecondRunWithoutAgain) {
    // May is the open month (April was closed), whatever today is.
    insertRow(db, "tMonthEnd", {{"strMonth", "2011/04"}, {"dteDate", "2011/04/30"}});
    const Tool first = cli({"recurring", "--date", "2011/05/15"});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, kRaised);

    // Without --date or --again the tool exits with code 2. The refusal wording is built from the
    // same LastRun record the windows use.
    const Tool second = cli({"recurring"});
    EXPECT_EQ(second.code, 2);
    const std::optional<RunRecord> earlier = LastRun(db, RunKind::Recurring, "2011/05");
    ASSERT_TRUE(earlier.has_value());
    // (The toolkit may note its own setup first, on lines of their own.)
    EXPECT_TRUE(second.err.trimmed().endsWith("recurring: " + AlreadyRanText(*earlier) +
                                              " Nothing was changed; add --again to run it again."))
        << second.err.toStdString();
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 2);

    // With --again and no date, the charges are dated on the open month's last day, 2011/05/31.
    const Tool again = cli({"recurring", "--again"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, kRaised);
    // The default date: the open month's last day (today is not in May 2011).
    EXPECT_EQ(countRows(db, "tGLHorseCharge", "dteDate = '2011/05/31'"), 2);
    EXPECT_EQ(countRows(db, "tRunLog"), 2);

    // The command line refuses a date outside the open month, where the window would ask. It exits
    // with 2 and logs no interest run.
    const Tool outside = cli({"interest", "--date", "2011/06/01"});
    EXPECT_EQ(outside.code, 2);
    EXPECT_TRUE(outside.err.contains(
        "2011/06/01 is outside the open month, May 2011. It will be billed on May's invoice."))
        << outside.err.toStdString();
    EXPECT_EQ(countRows(db, "tRunLog", "strKind = 'Interest'"), 0);
}

TEST_F(RunLogTest, ARunWhoseCommitAnswerIsLostIsReportedAsItIs) {
    // The loss of a commit answer is only simulated against a server.
    if (!OnServer()) {
        GTEST_SKIP() << "the file's commits are local";
    }
    struct Case {
        LostCommitAnswer how;
        RunOutcome outcome;
        QString message;
        int rows;
    };
    const Case cases[] = {
        {LostCommitAnswer::AfterCommit, RunOutcome::LostStored,
         "The server's answer was lost, but the run was stored: " + kRaised, 2},
        {LostCommitAnswer::BeforeCommit, RunOutcome::LostNotStored,
         "The server's answer was lost, and the run was not stored; nothing was changed.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case first clears the charges, the log and the balances, so its counts start from
        // zero.
        execSql(db, "DELETE FROM tGLHorseCharge");
        execSql(db, "DELETE FROM tRunLog");
        execSql(db, "UPDATE tOwner SET dblCurrent = 0, dblClosingBalance = 0");
        prompts->clear();
        LoseNextCommitAnswerForTesting(c.how);
        HorseRecurring w(db);
        open(w);
        click(w, "btnRunProcess");
        EXPECT_EQ(prompts->texts(), QStringList{c.message});
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(countRows(db, "tGLHorseCharge"), c.rows);
        // A log row exists exactly when the charges were stored, and the closings follow: 1,875 or
        // 0.
        EXPECT_EQ(countRows(db, "tRunLog"), c.rows > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(closings(), c.rows > 0 ? 1875 : 0);
    }
    // The interest run's token settles it the same way.
    addOwner({"Late", "", false, 0, 1000, 500, 0, true, 30});
    LoseNextCommitAnswerForTesting(LostCommitAnswer::AfterCommit);
    // Here the operation is called directly, without a window. The message gets the same stored
    // prefix as the recurring run.
    const InterestRunResult interest = RaiseInterestCharges(db, QDate(2011, 5, 15));
    EXPECT_EQ(interest.outcome, RunOutcome::LostStored);
    EXPECT_EQ(interest.message, QStringLiteral("The server's answer was lost, but the run was "
                                               "stored: Charged interest to 1 owner: 30.00."));
    EXPECT_EQ(countRows(db, "tRunLog", "strKind = 'Interest'"), 1);
}

TEST_F(RunLogTest, AMonthEndWhoseCommitNeverReachedTheServerChangedNothing) {
    if (!OnServer()) {
        GTEST_SKIP() << "the file's commits are local";
    }
    const qint64 horse = addHorse("CHARGED");
    addPartner(horse, vatOwner, 100);
    // One May charge of 500 on a horse wholly owned by the VAT owner, so the month end has
    // something to invoice.
    PostHorseCharge(db, {horse, 4, "Livery", 500, "2011/05/10", false, false, true});
    const double before = closings();
    LoseNextCommitAnswerForTesting(LostCommitAnswer::BeforeCommit);
    // A lost answer before the commit leaves no invoice. The charge stays current and every
    // balance is unchanged.
    const MonthEndResult r = RunMonthEnd(db, "2011/05/31", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "The server's answer was lost, and the month end was not stored; "
              "nothing was changed.");
    EXPECT_EQ(countRows(db, "tInvoice"), 0);
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 1);
    EXPECT_DOUBLE_EQ(closings(), before);
}

TEST_F(RunLogTest, APostingWhoseCommitAnswerIsLostIsLookedUp) {
    if (!OnServer()) {
        GTEST_SKIP() << "the file's commits are local";
    }
    const qint64 item = addItem({"Entry fee", 100, false, false, false, true, 4});
    struct Case {
        LostCommitAnswer how;
        QString message;
        int rows;
    };
    const Case cases[] = {
        {LostCommitAnswer::AfterCommit, "The server's answer was lost, but the entry was stored.",
         1},
        {LostCommitAnswer::BeforeCommit,
         "The server's answer was lost, and the entry was not stored; nothing was changed.", 1},
    };
    // The cases share one yard without clearing it. The AfterCommit case stores one row. The
    // BeforeCommit case stores none, so the count stays at 1 and the balance at 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompts->clear();
        ChargeOwnerSingle w(db);
        open(w);
        choose(w, "cmbOwner", plainOwner);
        choose(w, "cmbCharge", item);
        LoseNextCommitAnswerForTesting(c.how);
        click(w, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{c.message});
        EXPECT_EQ(countRows(db, "tGLOwnerCharge"), c.rows);
        // The plain owner's balance grows by 100 for each stored row of this item.
        EXPECT_DOUBLE_EQ(owner(plainOwner, "dblClosingBalance"), 100.0 * c.rows);
    }
}

TEST_F(RunLogTest, AProRatedMonthlyChargeRecursAtFullPriceAfterTheMonthEnd) {
    execSql(db, "DELETE FROM tMonthHorseCharge");
    const qint64 horse = addHorse("LIVERY");
    const qint64 client = addOwner({"Owner", "", false});
    addPartner(horse, client, 100);
    const qint64 row =
        PostHorseCharge(db, {horse, 4, "Livery", 1800, "2011/05/01", false, false, true});
    // Pro-rating the 1,800 charge lowers the owner's balance to 1,224.
    ASSERT_TRUE(ToggleProRata(db, HorseRowKind::Charge, row, 68, 30, 10));
    EXPECT_DOUBLE_EQ(owner(client, "dblClosingBalance"), 1224);

    const MonthEndResult end = RunMonthEnd(db, "2011/05/31", {});
    ASSERT_TRUE(end.ok) << end.message.toStdString();
    // The month end moves the row into history at its pro-rated 1,224. The full 1,800 is kept as
    // dblOriginalAmt.
    EXPECT_EQ(
        countRows(
            db, "tMonthHorseCharge",
            QString("refHorseID = %1 AND dblAmount = 1224 AND dblOriginalAmt = 1800").arg(horse)),
        1);
    EXPECT_EQ(OpenMonth(db).name(), "June 2011");

    const double closing = owner(client, "dblClosingBalance");
    // June's run raises the full 1,800, taken from the original amount, and leaves the new row's
    // original amount empty. So the full price recurs from then on.
    const RecurringRunResult june = RaiseRecurringCharges(db, QDate(2011, 6, 15));
    EXPECT_EQ(june.outcome, RunOutcome::Ran) << june.message.toStdString();
    EXPECT_EQ(june.message, "Raised 1 charge for 1 horse: 1,800.00 incl. VAT.");
    EXPECT_EQ(countRows(db, "tGLHorseCharge",
                        QString("refHorseID = %1 AND dblAmount = 1800 AND dteDate = '2011/06/15' "
                                "AND COALESCE(dblOriginalAmt, 0) = 0")
                            .arg(horse)),
              1);
    EXPECT_DOUBLE_EQ(owner(client, "dblClosingBalance"), closing + 1800);
    // The June run is logged under its own month with the full total, separate from May's log.
    EXPECT_EQ(countRows(db, "tRunLog", "strMonth = '2011/06' AND dblTotal = 1800"), 1);
}

}  // namespace
}  // namespace kelvo::test
