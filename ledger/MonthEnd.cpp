/*
 * Closes a trading month in one guarded run. RunMonthEnd takes the yard lock, refuses a month
 * closed already, backs up the data file, then opens one transaction. In it, it builds the
 * invoices, records the month in tMonthEnd under a random token, stores the VAT report and hands
 * the first invoice key to the output hook. It then copies the four current ledger tables into
 * their history tables, empties them, ages every owner's buckets and closes the health links. A
 * commit whose answer is lost is settled by looking for the token; MonthEndChecklist lists
 * problems for the user to review before a run.
 */
#include "ledger/MonthEnd.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "common/Money.h"
#include "common/Session.h"
#include "common/FieldMessages.h"
#include "common/SystemFunctions.h"
#include "common/Audit.h"
#include "db/Database.h"
#include "db/YardLock.h"
#include "reports/VatReport.h"
#include "health/Health.h"
#include "ledger/OpenMonth.h"
#include "setup/Backup.h"

namespace kelvo {

namespace {

// The four current ledger tables and their history tables, with the columns
// each move copies.
struct HistoryMove {
    // The current table to read and empty, the history table to append to, and one column list
    // used for both the INSERT and the SELECT, so the names must exist in both tables.
    const char* from;
    const char* to;
    const char* columns;
};

// Only horse charges carry dblOriginalAmt into history, and only owner rows carry strBalance.
constexpr HistoryMove kMoves[] = {
    {"tGLOwnerCharge", "tMonthOwnerCharge",
     "refOwnerID, refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
     "bDiscountable, strBalance, bMonthly"},
    {"tGLOwnerCredit", "tMonthOwnerCredit",
     "refOwnerID, refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
     "bDiscountable, strBalance, bMonthly"},
    {"tGLHorseCharge", "tMonthHorseCharge",
     "refHorseID, refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
     "bDiscountable, bMonthly, dblOriginalAmt"},
    {"tGLHorseCredit", "tMonthHorseCredit",
     "refHorseID, refGLAccountNameID, strDescription, dblAmount, dteDate, bVATCharge, "
     "bDiscountable, bMonthly"},
};

// The rows of a check's statement, every column as text.
MonthEndCheck check(Database& db, const QString& text, const QStringList& columns,
                    const QString& sql, std::initializer_list<QVariant> values = {}) {
    // The column headings also fix how many result columns are read, by position, so the statement
    // must return at least that many columns in that order.
    MonthEndCheck c;
    c.text = text;
    c.columns = columns;
    Query q(db, sql, values);
    q.exec();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            row << q.value(i).toString();
        }
        c.rows.push_back(row);
    }
    return c;
}

// TRIM with a second argument strips commas and spaces from both ends, so an owner with only a
// surname shows as "Smith" rather than "Smith, ", and one with neither name shows as empty.
const QString kOwnerName =
    QStringLiteral("TRIM(COALESCE(strSurname, '') || ', ' || COALESCE(strFName, ''), ', ')");

// Another computer recorded a month end for the same month first: the unique
// month of tMonthEnd refused this one's record.
struct MonthClosedMeanwhile {};

// A duplicate is recognised either by the driver's native code or by the text of the SQLite or
// PostgreSQL message, so either engine's unique-constraint refusal is caught.
bool isUniqueViolation(const DbError& e) {
    static const QStringList codes{QStringLiteral("23505"), QStringLiteral("2067"),
                                   QStringLiteral("1555"), QStringLiteral("19")};
    return codes.contains(e.nativeCode()) ||
           e.description().contains(QLatin1String("UNIQUE constraint failed")) ||
           e.description().contains(QLatin1String("duplicate key value"));
}

// A fresh random token, 32 hexadecimal digits.
QString randomToken() {
    // Four words from the system generator, each printed as eight zero-padded hex digits (0x1a
    // gives "0000001a"), make 32 digits.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 w : words) {
        token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    }
    return token;
}

// Records the month end in tMonthEnd (inside the run's transaction).
void recordMonthEnd(Database& db, const QString& monthEndDate, const InvoiceBuildResult& invoices,
                    const QString& backupPath, const QString& token) {
    // The totals add up every invoice whose key is at or above the first one this run built. A
    // firstInvoiceIR of 0 means no invoice was built, so the row records 0 and 0.
    double total = 0;
    double vat = 0;
    if (invoices.firstInvoiceIR != 0) {
        Query q(db,
                QStringLiteral("SELECT COALESCE(SUM(dblClosingBalance), 0), "
                               "COALESCE(SUM(dblVAT), 0) FROM tInvoice WHERE InvoiceIR >= ?"),
                {invoices.firstInvoiceIR});
        q.exec();
        if (q.next()) {
            total = q.dbl(0);
            vat = q.dbl(1);
        }
    }
    // The insert and its audit entry run inside the caller's transaction. A duplicate month
    // becomes MonthClosedMeanwhile, so RunMonthEnd rolls everything back and reports the other
    // computer's record instead of a database error.
    try {
        execSql(db,
                QStringLiteral("INSERT INTO tMonthEnd (strMonth, dteDate, strUser, strComputer, "
                               "dteStamp, lngInvoices, dblTotal, dblVAT, strBackup, strToken) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {monthEndDate.left(7), monthEndDate, CurrentUserName().left(15),
                 ComputerName().left(64),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                 invoices.invoices, total, vat, QFileInfo(backupPath).dir().dirName(), token});
        // The audit entry repeats the recorded figures, with strBackup as the name of the folder
        // that holds the backup file.
        AuditEntry e;
        e.kind = QLatin1String(audit::kMonthEnd);
        e.table = QStringLiteral("tMonthEnd");
        e.amount = total;
        e.after = QStringLiteral("Month %1; Date %2; Invoices %3; Total %4; VAT %5; Backup %6")
                      .arg(monthEndDate.left(7), monthEndDate)
                      .arg(invoices.invoices)
                      .arg(AuditMoney(total), AuditMoney(vat),
                           QFileInfo(backupPath).dir().dirName());
        WriteAudit(db, e);
    } catch (const DbError& e) {
        if (isUniqueViolation(e)) {
            throw MonthClosedMeanwhile{};
        }
        throw;
    }
}

// A fresh result that keeps only the backup path and the owner count, so the window can still
// point at the backup that was made before the failure.
MonthEndResult failedRun(const MonthEndResult& soFar, const QString& why) {
    MonthEndResult failed;
    failed.backupPath = soFar.backupPath;
    failed.owners = soFar.owners;
    failed.message = QStringLiteral("The month end failed and nothing was changed: %1").arg(why);
    return failed;
}

}  // namespace

QString MonthEndStepText(MonthEndStep step) {
    switch (step) {
        case MonthEndStep::Backup:
            return QStringLiteral("Backing up the data file");
        case MonthEndStep::Invoices:
            return QStringLiteral("Building the invoices");
        case MonthEndStep::Reports:
            return QStringLiteral("Printing the invoices and reports");
        case MonthEndStep::History:
            return QStringLiteral("Moving the month into history");
        case MonthEndStep::Roll:
            return QStringLiteral("Ageing the balances");
        case MonthEndStep::HealthLinks:
            return QStringLiteral("Closing the health records' charges");
        case MonthEndStep::Commit:
            return QStringLiteral("Saving");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// "yyyy/mm/dd" gives the folder name "yyyy-mm". The manifest keeps the slash form in its month.
QString MonthEndBackupFolder(const QString& monthEndDate) {
    QString folder = monthEndDate.left(7);
    return folder.replace(QLatin1Char('/'), QLatin1Char('-'));
}

// An empty text means the month may be closed. The given date is reformatted as "yyyy/MM" before
// the tMonthEnd lookup, so any date text ParseDateText accepts finds the stored month.
QString MonthEndRefusal(Database& db, const QString& monthEndDate) {
    const std::optional<QDate> date = ParseDateText(monthEndDate);
    if (!date) {
        return NotADateMessage(QStringLiteral("Month End Date"), monthEndDate);
    }
    const QString month = date->toString(QStringLiteral("yyyy/MM"));
    Query closed(db,
                 QStringLiteral("SELECT dteDate, strUser FROM tMonthEnd WHERE strMonth = ?"),
                 {month});
    closed.exec();
    if (closed.next()) {
        const QString user = closed.str(1).trimmed();
        return QStringLiteral(
                   "%1 was closed on %2 by %3. To close it again, restore its backup first.")
            .arg(MonthName(month), closed.str(0),
                 user.isEmpty() ? QStringLiteral("an unknown user") : user);
    }
    // A date before the open month's first day is refused even when tMonthEnd holds no row for
    // that month.
    const OpenMonthInfo open = OpenMonth(db);
    if (*date < open.first) {
        return QStringLiteral(
                   "%1 is before the open month, %2, and is closed already. To close it "
                   "again, restore its backup first.")
            .arg(MonthName(month), open.name());
    }
    return {};
}

InvoiceBuildResult GenerateMonthInvoices(Database& db, const QString& monthEndDate) {
    return BuildInvoices(db, MonthEndInvoiceBuild(monthEndDate));
}

// Runs as one transaction, nested under a caller's. Every copy is made before any delete, so a
// failure leaves both the current and the history tables as they were. Returns the total number of
// rows copied.
int MoveLedgerToHistory(Database& db) {
    Transaction tx(db);
    int moved = 0;
    for (const HistoryMove& m : kMoves) {
        const QString columns = QString::fromLatin1(m.columns);
        const QString from = QString::fromLatin1(m.from);
        // By date in the order of the date column's case-blind comparison,
        // the date folded once per row (see the invoices' reads).
        moved += execSql(
            db, QStringLiteral("INSERT INTO %1 ( %2 ) SELECT %2 FROM %3 "
                               "ORDER BY LOWER(dteDate), %4")
                    .arg(QLatin1String(m.to), columns, from, from.mid(1) + QStringLiteral("IR")));
    }
    // The current tables are emptied only after all four copies have succeeded.
    for (const HistoryMove& m : kMoves) {
        execSql(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(m.from)));
    }
    tx.commit();
    return moved;
}

// Ages every owner at once. Example: current 100, thirty 50, sixty 20, ninety 10 become current 0,
// thirty 100, sixty 50, ninety 30, so the closing balance is unchanged. The previous-month fields
// take the same new values, so the next recalculation starts from them. lngMonthInvNo is reset, so
// the next month allocates new invoice numbers.
void RollAgedBalances(Database& db) {
    // Every right-hand side reads the values from before the update; the
    // sum of two buckets is added in whole cents.
    const QString n = QStringLiteral("COALESCE(dblNinety, 0)");
    const QString s = QStringLiteral("COALESCE(dblSixty, 0)");
    const QString t = QStringLiteral("COALESCE(dblThirty, 0)");
    const QString c = QStringLiteral("COALESCE(dblCurrent, 0)");
    const QString ninety = FromCentsSql(CentsSql(QStringLiteral("dblNinety")) + QStringLiteral(" + ") +
                                        CentsSql(QStringLiteral("dblSixty")));
    // A current bucket in credit (negative) is not moved on; it stays in current.
    const QString thirty = QStringLiteral("CASE WHEN %1 >= 0 THEN %1 ELSE %2 END").arg(c, t);
    const QString current = QStringLiteral("CASE WHEN %1 >= 0 THEN 0 ELSE %1 END").arg(c);
    execSql(db, QStringLiteral("UPDATE tOwner SET lngMonthInvNo = 0, dblNinety = %1, "
                               "dblSixty = %2, dblThirty = %3, dblCurrent = %4, "
                               "dblOpeningBalance = dblClosingBalance, dblPrevNinety = %1, "
                               "dblPrevSixty = %2, dblPrevThirty = %3, dblPrevCurrent = %4")
                    .arg(ninety, t, thirty, current));
}

// Six checks; a check with no rows found nothing. horseRows joins current charges with negated
// credits, so a horse counts as charged this month if it has any current row, and the
// inactive-horse amount is net of credits.
std::vector<MonthEndCheck> MonthEndChecklist(Database& db, const QString& monthEndDate) {
    std::vector<MonthEndCheck> checks;
    const QString horseRows = QStringLiteral(
        "SELECT refHorseID, dblAmount, dteDate FROM tGLHorseCharge "
        "UNION ALL SELECT refHorseID, -dblAmount, dteDate FROM tGLHorseCredit");
    // A horse is listed when its charged percentages differ from 100 by at least 0.005; horses
    // without current rows are not checked.
    checks.push_back(check(
        db, QStringLiteral("Horses charged this month whose charged shares do not add up to 100 %"),
        {QStringLiteral("Code"), QStringLiteral("Horse"), QStringLiteral("Charged %")},
        QStringLiteral("SELECT h.HorseIR, h.strName, "
                       "(SELECT COALESCE(SUM(ho.dblPercentage), 0) FROM tHorseOwner ho "
                       "WHERE ho.refHorseID = h.HorseIR AND ho.bCharge <> 0) AS total "
                       "FROM tHorse h WHERE h.HorseIR IN (SELECT refHorseID FROM (%1)) "
                       "AND ABS((SELECT COALESCE(SUM(ho.dblPercentage), 0) FROM tHorseOwner ho "
                       "WHERE ho.refHorseID = h.HorseIR AND ho.bCharge <> 0) - 100) >= 0.005 "
                       "ORDER BY h.strName, h.HorseIR")
            .arg(horseRows)));
    // Horses with bStatus 0 are treated as inactive here.
    checks.push_back(
        check(db, QStringLiteral("Charges this month on inactive horses"),
              {QStringLiteral("Code"), QStringLiteral("Horse"), QStringLiteral("Rows"),
               QStringLiteral("Amount")},
              QStringLiteral("SELECT h.HorseIR, h.strName, COUNT(*), ROUND(SUM(r.dblAmount), 2) "
                             "FROM (%1) r INNER JOIN tHorse h ON h.HorseIR = r.refHorseID "
                             "WHERE h.bStatus = 0 GROUP BY h.HorseIR, h.strName "
                             "ORDER BY h.strName, h.HorseIR")
                  .arg(horseRows)));
    // Dates are "yyyy/mm/dd" text, so the text comparison follows calendar order.
    checks.push_back(
        check(db, QStringLiteral("Rows dated after the month-end date"),
              {QStringLiteral("Table"), QStringLiteral("Date"), QStringLiteral("Description"),
               QStringLiteral("Amount")},
              QStringLiteral("SELECT 'Owner charge', dteDate, strDescription, dblAmount "
                             "FROM tGLOwnerCharge WHERE dteDate > ? "
                             "UNION ALL SELECT 'Owner credit', dteDate, strDescription, dblAmount "
                             "FROM tGLOwnerCredit WHERE dteDate > ? "
                             "UNION ALL SELECT 'Horse charge', dteDate, strDescription, dblAmount "
                             "FROM tGLHorseCharge WHERE dteDate > ? "
                             "UNION ALL SELECT 'Horse credit', dteDate, strDescription, dblAmount "
                             "FROM tGLHorseCredit WHERE dteDate > ? ORDER BY 2"),
              {monthEndDate, monthEndDate, monthEndDate, monthEndDate}));
    // Day 31 is used for every month. As text it sorts after every real day of the month, so
    // BETWEEN covers the whole month whatever its length.
    const QString monthStart = monthEndDate.left(8) + QStringLiteral("01");
    const QString monthLast = monthEndDate.left(8) + QStringLiteral("31");
    checks.push_back(
        check(db, QStringLiteral("Invoices already issued in this month (a second month end)"),
              {QStringLiteral("Invoice"), QStringLiteral("Date"), QStringLiteral("Owner")},
              QStringLiteral("SELECT lngInvoiceNo, dteInvoiceDate, %1 FROM tInvoice "
                             "WHERE dteInvoiceDate BETWEEN ? AND ? ORDER BY InvoiceIR")
                  .arg(kOwnerName),
              {monthStart, monthLast}));
    // Only owners at least a cent in credit are listed; a balance of -0.004 is not.
    checks.push_back(check(
        db, QStringLiteral("Owners in credit"),
        {QStringLiteral("Code"), QStringLiteral("Owner"), QStringLiteral("Balance")},
        QStringLiteral("SELECT OwnerIR, %1, ROUND(dblClosingBalance, 2) FROM tOwner "
                       "WHERE dblClosingBalance <= -0.005 ORDER BY strSurname, strFName, OwnerIR")
            .arg(kOwnerName)));
    // Lists owners whose balance is a cent or more either way while all five postal lines are
    // blank or null.
    checks.push_back(check(
        db, QStringLiteral("Owners with a balance but no postal address"),
        {QStringLiteral("Code"), QStringLiteral("Owner"), QStringLiteral("Balance")},
        QStringLiteral("SELECT OwnerIR, %1, ROUND(dblClosingBalance, 2) FROM tOwner "
                       "WHERE ABS(COALESCE(dblClosingBalance, 0)) >= 0.005 AND "
                       "TRIM(COALESCE(strPostAddress1, '') || COALESCE(strPostAddress2, '') || "
                       "COALESCE(strPostAddress3, '') || COALESCE(strPostAddress4, '') || "
                       "COALESCE(strPostAddress5, '')) = '' "
                       "ORDER BY strSurname, strFName, OwnerIR")
            .arg(kOwnerName)));
    return checks;
}

// A maxRows of 0 or less shows every row. With 5 rows and maxRows 3, three rows are printed, then
// "... and 2 more".
QString MonthEndChecklistText(const std::vector<MonthEndCheck>& checks, int maxRows) {
    QString out;
    for (const MonthEndCheck& c : checks) {
        out += QStringLiteral("%1: %2\n").arg(c.text).arg(c.count());
        int shown = 0;
        for (const QStringList& row : c.rows) {
            if (maxRows > 0 && shown == maxRows) {
                out += QStringLiteral("    ... and %1 more\n").arg(c.count() - shown);
                break;
            }
            out += QStringLiteral("    ") + row.join(QStringLiteral("  |  ")) + QLatin1Char('\n');
            ++shown;
        }
    }
    return out;
}

// The order is fixed. The lock comes before the refusal check, so two computers cannot both pass
// it. The backup comes before the transaction, so a run that fails still leaves it on disk. Every
// change after the backup commits or rolls back together.
MonthEndResult RunMonthEnd(Database& db, const QString& givenDate, const MonthEndHooks& hooks) {
    MonthEndResult result;
    const std::optional<QDate> parsed = ParseDateText(givenDate);
    if (!parsed) {
        result.message = NotADateMessage(QStringLiteral("Month End Date"), givenDate);
        return result;
    }
    // From here on the date is in the normalised text form, which is used for the refusal check,
    // the tMonthEnd record and the checks.
    const QString monthEndDate = DateText(*parsed);
    try {
        // Computers sharing a server: one month end at a time; postings wait.
        const YardActionLock lock(db, QStringLiteral("month end"));
        if (!lock.acquired()) {
            result.message = lock.refusal();
            return result;
        }
        // Each month is closed once: nothing is backed up or changed for a
        // month closed already.
        if (const QString refusal = MonthEndRefusal(db, monthEndDate); !refusal.isEmpty()) {
            result.message = refusal;
            result.refused = true;
            return result;
        }
        // The owner count is passed with every progress step.
        result.owners = scalar(db, QStringLiteral("SELECT COUNT(*) FROM tOwner")).toInt();
        auto step = [&](MonthEndStep s) {
            if (hooks.progress) {
                hooks.progress(s, result.owners);
            }
        };
        step(MonthEndStep::Backup);
        BackupManifest manifest;
        manifest.made = QStringLiteral("Month end of %1").arg(MonthName(monthEndDate));
        manifest.month = monthEndDate.left(7);
        const FileOpResult backup =
            BackupDatabaseToFolder(db, MonthEndBackupFolder(monthEndDate), manifest);
        if (!backup.ok) {
            result.message = QStringLiteral("The month end did not run: the backup failed. %1")
                                 .arg(backup.message);
            return result;
        }
        result.backupPath = backup.path;

        // This run's own mark on its tMonthEnd row.
        const QString token = randomToken();
        // Everything from building the invoices to closing the health links is written in this
        // transaction; an exception before the commit rolls all of it back.
        Transaction tx(db);
        step(MonthEndStep::Invoices);
        const InvoiceBuildResult invoices = GenerateMonthInvoices(db, monthEndDate);
        result.firstInvoiceIR = invoices.firstInvoiceIR;
        result.invoices = invoices.invoices;
        recordMonthEnd(db, monthEndDate, invoices, result.backupPath, token);
        // The month's VAT report as its invoices charge it, kept for good.
        StoreClosedMonthVatReport(db, monthEndDate.left(7), monthEndDate);
        step(MonthEndStep::Reports);
        // The output hook runs before the move into history, so reports still read this month's
        // rows from the current tables, and it sees the uncommitted invoices.
        if (hooks.outputs) {
            hooks.outputs(invoices.firstInvoiceIR);
        }
        step(MonthEndStep::History);
        result.rowsMoved = MoveLedgerToHistory(db);
        step(MonthEndStep::Roll);
        RollAgedBalances(db);
        step(MonthEndStep::HealthLinks);
        CloseHealthChargeLinks(db);
        step(MonthEndStep::Commit);
        try {
            tx.commit();
        } catch (const CommitAnswerLost&) {
            // The server's answer was lost with the connection: the month's
            // record (written in this transaction) tells whether it was stored.
            const CommitOutcome stored = SettleLostCommit(db, [&](Database& d) {
                return scalar(d, QStringLiteral("SELECT 1 FROM tMonthEnd WHERE strToken = ?"),
                              {token})
                    .isValid();
            });
            // ok is set only when the token's row is found to be stored; the message says how the
            // lost answer was settled.
            result.ok = stored == CommitOutcome::Stored;
            result.message = LostAnswerText(stored, QStringLiteral("the month end"));
            return result;
        }
    } catch (const MonthClosedMeanwhile&) {
        // The run's transaction was rolled back: the other month end's record decides.
        MonthEndResult refused;
        refused.backupPath = result.backupPath;
        refused.refused = true;
        try {
            refused.message = MonthEndRefusal(db, monthEndDate);
        } catch (const DbError& e) {
            refused.message = e.description();
        }
        return refused;
    } catch (const DbError& e) {
        return failedRun(result, e.description());
    } catch (const std::exception& e) {
        return failedRun(result, QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a commit that returned normally.
    result.ok = true;
    return result;
}

}  // namespace kelvo
