// A COMMIT whose answer is lost with the connection: the program reconnects
// and finds out whether the work was stored, never guessing.

#include "support/TestDb.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

class LostCommitTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }
    void TearDown() override {
        LoseNextCommitAnswerForTesting(LostCommitAnswer::None);
        DbTest::TearDown();
    }
    // One owner written in a transaction whose COMMIT loses its answer as
    // asked; what the settling found (nullopt: the commit answered).
    std::optional<CommitOutcome> writeOwner(LostCommitAnswer how) {
        LoseNextCommitAnswerForTesting(how);
        Transaction tx(db);
        insertRow(db, "tOwner", {{"strSurname", "Lost"}});
        try {
            tx.commit();
        } catch (const CommitAnswerLost&) {
            return SettleLostCommit(
                db, [](Database& d) { return countRows(d, "tOwner", "strSurname = 'Lost'") == 1; });
        }
        return std::nullopt;
    }
};

TEST_F(LostCommitTest, StoredWorkIsFoundAndWorkNeverSentIsNot) {
    struct Case {
        LostCommitAnswer how;
        CommitOutcome outcome;
        int owners;
    };
    for (const Case& c : {Case{LostCommitAnswer::AfterCommit, CommitOutcome::Stored, 1},
                          Case{LostCommitAnswer::BeforeCommit, CommitOutcome::NotStored, 0}}) {
        SCOPED_TRACE(int(c.how));
        execSql(db, "DELETE FROM tOwner WHERE strSurname = 'Lost'");
        const std::optional<CommitOutcome> outcome = writeOwner(c.how);
        if (!OnServer()) {
            // The file's commits are local: they answer.
            EXPECT_FALSE(outcome.has_value());
            EXPECT_EQ(countRows(db, "tOwner", "strSurname = 'Lost'"), 1);
            continue;
        }
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);
        EXPECT_EQ(countRows(db, "tOwner", "strSurname = 'Lost'"), c.owners);
        // The new connection works on as the old one did: a transaction, a
        // write and a rollback.
        EXPECT_EQ(db.transactionDepth(), 0);
        {
            Transaction tx(db);
            insertRow(db, "tOwner", {{"strSurname", "Rolled back"}});
        }
        EXPECT_EQ(countRows(db, "tOwner", "strSurname = 'Rolled back'"), 0);
    }
}

TEST_F(LostCommitTest, ARowRolledBackWithASavepointIsNotWhatIsLookedFor) {
    if (!OnServer()) {
        GTEST_SKIP() << "the file's commits are local";
    }
    LoseNextCommitAnswerForTesting(LostCommitAnswer::AfterCommit);
    Transaction tx(db);
    {
        Transaction tried(db);
        insertRow(db, "tOwner", {{"strSurname", "Tried"}});
    }  // rolled back
    insertRow(db, "tOwner", {{"strSurname", "Kept"}});
    try {
        tx.commit();
        FAIL() << "the commit's answer was not lost";
    } catch (const CommitAnswerLost& lost) {
        EXPECT_EQ(SettleLostCommit(lost), CommitOutcome::Stored);
    }
    EXPECT_EQ(countRows(db, "tOwner", "strSurname IN ('Tried', 'Kept')"), 1);
}

TEST(LostAnswerText, SaysWhatBecameOfTheWork) {
    EXPECT_EQ(LostAnswerText(CommitOutcome::Stored, "the run", "Raised 2 charges."),
              "The server's answer was lost, but the run was stored: Raised 2 charges.");
    EXPECT_EQ(LostAnswerText(CommitOutcome::NotStored, "the run"),
              "The server's answer was lost, and the run was not stored; nothing was changed.");
    EXPECT_EQ(LostAnswerText(CommitOutcome::Unknown, "the month end"),
              "The server's answer was lost, and whether the month end was stored cannot be "
              "found out now. Look whether it was stored before you repeat it.");
}

}  // namespace
}  // namespace kelvo::test
