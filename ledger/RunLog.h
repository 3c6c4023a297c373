#pragma once
// The record of the interest and recurring-charges runs (tRunLog): one row
// per run, written in the run's own transaction, so a second run for the same
// month asks first, and a run whose COMMIT lost its answer is found again by
// its token.

#include <QDate>
#include <QString>
#include <optional>

namespace kelvo {

class Database;
class Transaction;

enum class RunKind { Interest, Recurring };

// One tRunLog row.
struct RunRecord {
    RunKind kind = RunKind::Recurring;
    QString month;  // the open month the run ran in, "yyyy/mm"
    QString date;   // the date its rows bear, "yyyy/mm/dd"
    QString user;
    QString computer;
    QString stamp;  // when it ran, "yyyy/mm/dd hh:mm:ss"
    int rows = 0;
    int owners = 0;
    int horses = 0;
    double total = 0;  // what the owners were charged, VAT included
    QString token;     // random, one per run
};

// How a run ended. Only Ran and LostStored changed anything.
enum class RunOutcome {
    Ran,            // stored (record tells what it did)
    NothingToDo,    // there was nothing to raise: nothing was changed
    AlreadyRan,     // the month's run is logged and repeating was not allowed (record: it)
    Busy,           // another computer runs a yard-wide action now
    LostStored,     // the server's answer to the COMMIT was lost; the run was stored
    LostNotStored,  // ...and the run was not stored
    LostUnknown,    // ...and the server cannot be reached to tell
};

struct RunReport {
    RunOutcome outcome = RunOutcome::NothingToDo;
    RunRecord record;
    QString message;  // the words the run ends with (or its refusal)
    bool stored() const { return outcome == RunOutcome::Ran || outcome == RunOutcome::LostStored; }
};

// Whether a run may repeat a month that already has one.
struct RunOptions {
    bool again = false;     // repeat whatever ran (kelvo-cli --again)
    QString approvedToken;  // repeat only this earlier run (the one the user was asked about)
};
// Options that repeat whatever ran.
inline RunOptions RunAgain() {
    RunOptions options;
    options.again = true;
    return options;
}

// A fresh record for a run now by this user on this computer, with a new token.
RunRecord NewRunRecord(RunKind kind, const QString& month, const QDate& date);
// The latest logged run of a kind in a month, if any.
std::optional<RunRecord> LastRun(Database& db, RunKind kind, const QString& month);
// The run a token names, if it is stored.
std::optional<RunRecord> RunByToken(Database& db, const QString& token);
// Inside the run's transaction: the logged run of the month that the options
// do not allow to repeat, if any.
std::optional<RunRecord> RunBlocking(Database& db, RunKind kind, const QString& month,
                                     const RunOptions& options);
void WriteRunLog(Database& db, const RunRecord& record);

// "Raised 82 charges for 41 horses: 98,400.00 incl. VAT." /
// "Charged interest to 12 owners: 340.00."
QString RunDoneText(const RunRecord& record);
// "The recurring charges for May 2011 were already raised on 2011/05/31 by
// admin (82 charges for 41 horses: 98,400.00 incl. VAT)."
QString AlreadyRanText(const RunRecord& earlier);
// The same, asking: "... Raise them again?" / "... Charge it again?"
QString AlreadyRanQuestion(const RunRecord& earlier);

// Commits a run's transaction and fills the report: Ran with RunDoneText;
// when the server's answer is lost, reconnects, looks for the run's token
// and tells truthfully whether it was stored.
void CommitRun(Transaction& tx, Database& db, RunReport& report);

// The sum of every owner's closing balance (a run's total is its change).
double OwnersClosingTotal(Database& db);

}  // namespace kelvo
