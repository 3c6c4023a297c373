#pragma once
// The month end: closes the open month for every owner at once. After a
// verified backup, one transaction numbers and stores every owner's invoice,
// moves the month's ledger rows into history, ages every balance by a month
// and closes the health records' charge links. A failure or a kill at any
// moment leaves the file as it was before the run or as it is after it.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ledger/Invoices.h"

namespace kelvo {

class Database;

// The steps of a run, in order.
enum class MonthEndStep { Backup, Invoices, Reports, History, Roll, HealthLinks, Commit };
// The step in words for the progress dialog ("Building the invoices").
QString MonthEndStepText(MonthEndStep step);

// The backup folder of a month-end date "yyyy/mm/dd": the month it closes,
// "yyyy-mm".
QString MonthEndBackupFolder(const QString& monthEndDate);

// Why a month end dated monthEndDate ("yyyy/mm/dd") may not run; empty when
// it may. Each month is closed once: a month already closed is refused ("May
// 2011 was closed on 2011/06/02 by admin. To close it again, restore its
// backup first."), and so is a month before the open month.
QString MonthEndRefusal(Database& db, const QString& monthEndDate);

// Builds and stores every owner's numbered invoice dated monthEndDate and
// writes each owner's settled ages and closing balance (the same computation
// as the current-month invoices).
InvoiceBuildResult GenerateMonthInvoices(Database& db, const QString& monthEndDate);
// Copies the four current ledger tables into the history tables and empties
// them. Returns the number of rows moved.
int MoveLedgerToHistory(Database& db);
// Ages every owner's balance by one month (ninety gains sixty, sixty takes
// thirty, thirty takes a current that is not negative), makes the closing
// balance the next opening balance, keeps the new ages as last month's and
// clears the month invoice numbers.
void RollAgedBalances(Database& db);

// One line of the checks shown before a run: what was found and the rows.
struct MonthEndCheck {
    QString text;         // "Owners in credit"
    QStringList columns;  // headings of the rows
    std::vector<QStringList> rows;
    int count() const { return int(rows.size()); }
};
// The checks before a month end dated monthEndDate ("yyyy/mm/dd"): horses
// charged this month whose charged shares do not add up to 100 %; charges
// this month on inactive horses; ledger rows dated after the month-end date;
// invoices already issued in the month-end date's month (a second run);
// owners in credit; owners with a balance but no postal address.
std::vector<MonthEndCheck> MonthEndChecklist(Database& db, const QString& monthEndDate);
// The checks as text, one line per check and the rows indented beneath
// (at most maxRows each; 0 for all).
QString MonthEndChecklistText(const std::vector<MonthEndCheck>& checks, int maxRows = 0);

struct MonthEndHooks {
    // Before each step: the step and the number of owners.
    std::function<void(MonthEndStep step, int owners)> progress;
    // After the invoices are stored and before the rows move: the invoices
    // (from firstInvoiceIR on) and the month's reports are produced here,
    // inside the run's transaction. Whatever it throws ends the run with
    // nothing changed.
    std::function<void(qint64 firstInvoiceIR)> outputs;
};

struct MonthEndResult {
    bool ok = false;
    QString message;  // why the run did not happen (nothing was changed)
    bool refused = false;  // the month may not be closed (MonthEndRefusal)
    QString backupPath;
    qint64 firstInvoiceIR = 0;
    int invoices = 0;
    int rowsMoved = 0;
    int owners = 0;
};

// The whole month end dated monthEndDate ("yyyy/mm/dd"), without questions:
// refused before anything is backed up or changed when MonthEndRefusal tells
// so; otherwise the backup, then one transaction that also records the month
// end in tMonthEnd (whose unique month refuses a second computer's run).
MonthEndResult RunMonthEnd(Database& db, const QString& monthEndDate,
                           const MonthEndHooks& hooks = {});

}  // namespace kelvo
