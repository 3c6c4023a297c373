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

TEST(LostAnswerText, SaysWhatBecameOfTheWork) {
    EXPECT_EQ(LostAnswerText(CommitOutcome::Stored, "the run", "Raised 2 charges."),
              "The server's answer was lost, but the run was stored: Raised 2 charges.");
    EXPECT_EQ(LostAnswerText(CommitOutcome::NotStored, "the run"),
              "The server's answer was lost, and the run was not stored; nothing was changed.");
    EXPECT_TRUE(LostAnswerText(CommitOutcome::Unknown, "the month end")
                    .startsWith("The server's answer was lost and the server cannot be reached "
                                "now, so it is not known whether the month end was stored."));
}

}  // namespace
}  // namespace kelvo::test
