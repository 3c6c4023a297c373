/*
 * Runs a month-keyed batch job behind the questions its window asks first. The date is checked
 * against the open month, and LastRun is checked for an earlier run of the same kind in that
 * month. An approval is passed to the run as the earlier run's token. If another computer ran the
 * job in the meantime, the run returns AlreadyRan and the user is asked again about that newer
 * run.
 */
#include "ledger/ui/RunWindow.h"

#include "common/ui/Prompter.h"
#include "ledger/OpenMonth.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

bool ExecuteRun(QWidget* window, Database& db, RunKind kind, const QDate& date,
                const std::function<RunReport(const RunOptions&)>& run) {
    const OpenMonthInfo month = OpenMonth(db);
    // The date question comes only when the date lies outside the open month. Declining it returns
    // false so the window stays open.
    if (!month.contains(date) && !prompter().yesNo(window, OutsideOpenMonthQuestion(date, month))) {
        return false;
    }
    RunOptions options;
    // When an earlier run of this kind exists in the open month, its token is handed to the run as
    // the approval. Declining ends the window with true and runs nothing.
    if (const std::optional<RunRecord> earlier = LastRun(db, kind, month.key())) {
        if (!prompter().yesNo(window, AlreadyRanQuestion(*earlier))) {
            return true;
        }
        options.approvedToken = earlier->token;
    }
    RunReport report;
    // The loop repeats only while the run answers AlreadyRan. Each pass either stops on the user's
    // "no" or retries with the token of the run just reported.
    for (;;) {
        {
            // The busy pointer is scoped to the run itself, so it is gone before any question or
            // message appears.
            BusyPointer busy;
            report = run(options);
        }
        if (report.outcome != RunOutcome::AlreadyRan) {
            break;
        }
        // Another computer ran it after the question: asked again about that run.
        if (!prompter().yesNo(window, AlreadyRanQuestion(report.record))) {
            return true;
        }
        options.approvedToken = report.record.token;
    }
    // Lost results and Busy are shown with the critical icon, and every other outcome plainly. In
    // every case the window is done.
    const bool failed = report.outcome == RunOutcome::LostNotStored ||
                        report.outcome == RunOutcome::LostUnknown ||
                        report.outcome == RunOutcome::Busy;
    prompter().info(window, report.message, QString::fromLatin1(kDefaultPromptTitle),
                    failed ? PromptIcon::Critical : PromptIcon::None);
    return true;
}

}  // namespace kelvo
