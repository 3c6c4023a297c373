/*
 * Records the recurring and interest runs in tRunLog and writes the texts shown about them. A run
 * builds a RunRecord with NewRunRecord and asks RunBlocking whether an earlier run of the same
 * kind and month stops it. It then writes the record with WriteRunLog inside its transaction and
 * ends with CommitRun. The random token in each record ties the tRunLog row to one run. Because of
 * that, a commit whose answer was lost can be settled by looking the token up with RunByToken.
 */
#include "ledger/RunLog.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>

#include "common/Session.h"
#include "common/SystemFunctions.h"
#include "common/Audit.h"
#include "db/Database.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

namespace {

QString kindName(RunKind kind) {
    return kind == RunKind::Interest ? QStringLiteral("Interest") : QStringLiteral("Recurring");
}

// The singular is used only for exactly one: "1 horse", but "0 horses" and "2 horses".
QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// This order is the order readRun reads by index, 0 to 10. A column that is added or moved must be
// matched there.
const QString kColumns = QStringLiteral(
    "strKind, strMonth, dteDate, strUser, strComputer, dteStamp, lngRows, lngOwners, lngHorses, "
    "dblTotal, strToken");

std::optional<RunRecord> readRun(Query& q) {
    if (!q.next()) {
        return std::nullopt;
    }
    RunRecord r;
    // Only "Interest", in any case, reads back as an interest run; any other text reads as
    // recurring.
    r.kind = q.str(0).compare(QLatin1String("Interest"), Qt::CaseInsensitive) == 0
                 ? RunKind::Interest
                 : RunKind::Recurring;
    r.month = q.str(1);
    r.date = q.str(2);
    r.user = q.str(3);
    r.computer = q.str(4);
    r.stamp = q.str(5);
    r.rows = int(q.lng(6));
    r.owners = int(q.lng(7));
    r.horses = int(q.lng(8));
    r.total = q.dbl(9);
    r.token = q.str(10);
    return r;
}

// What the earlier run did, for the question: "82 charges for 41 horses:
// 98,400.00 incl. VAT" / "12 owners: 340.00".
QString earlierWork(const RunRecord& r) {
    if (r.kind == RunKind::Interest) {
        return QStringLiteral("%1: %2").arg(plural(r.owners, "owner", "owners"),
                                            FormatAmount(r.total));
    }
    return QStringLiteral("%1 for %2: %3 incl. VAT")
        .arg(plural(r.rows, "charge", "charges"), plural(r.horses, "horse", "horses"),
             FormatAmount(r.total));
}

}  // namespace

RunRecord NewRunRecord(RunKind kind, const QString& month, const QDate& date) {
    RunRecord r;
    r.kind = kind;
    r.month = month;
    r.date = DateText(date);
    r.user = SessionUser();
    r.computer = SessionComputer();
    r.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QRandomGenerator* random = QRandomGenerator::system();
    // Four 32-bit random values, each written as eight zero-padded hex digits, make a 32-character
    // token; 0x1a2b becomes "00001a2b".
    for (int i = 0; i < 4; ++i) {
        r.token += QStringLiteral("%1").arg(random->generate(), 8, 16, QLatin1Char('0'));
    }
    return r;
}

std::optional<RunRecord> LastRun(Database& db, RunKind kind, const QString& month) {
    // Newest row first, since a month can hold several runs of one kind once repeats are allowed.
    Query q(db,
            QStringLiteral("SELECT %1 FROM tRunLog WHERE strKind = ? AND strMonth = ? "
                           "ORDER BY RunLogIR DESC LIMIT 1")
                .arg(kColumns),
            {kindName(kind), month});
    q.exec();
    return readRun(q);
}

std::optional<RunRecord> RunByToken(Database& db, const QString& token) {
    // There is no LIMIT because readRun takes only the first row found.
    Query q(db, QStringLiteral("SELECT %1 FROM tRunLog WHERE strToken = ?").arg(kColumns), {token});
    q.exec();
    return readRun(q);
}

std::optional<RunRecord> RunBlocking(Database& db, RunKind kind, const QString& month,
                                     const RunOptions& options) {
    // Repeating is allowed outright, so no earlier run is looked up.
    if (options.again) {
        return std::nullopt;
    }
    std::optional<RunRecord> last = LastRun(db, kind, month);
    // The user approved repeating one particular earlier run. If another run has been logged
    // since, its token differs and it blocks again.
    if (last && !options.approvedToken.isEmpty() && last->token == options.approvedToken) {
        return std::nullopt;
    }
    return last;
}

void WriteRunLog(Database& db, const RunRecord& r) {
    insertRow(db, QStringLiteral("tRunLog"),
              {{QStringLiteral("strKind"), kindName(r.kind)},
               {QStringLiteral("strMonth"), r.month},
               {QStringLiteral("dteDate"), r.date},
               {QStringLiteral("strUser"), r.user},
               {QStringLiteral("strComputer"), r.computer},
               {QStringLiteral("dteStamp"), r.stamp},
               {QStringLiteral("lngRows"), r.rows},
               {QStringLiteral("lngOwners"), r.owners},
               {QStringLiteral("lngHorses"), r.horses},
               {QStringLiteral("dblTotal"), r.total},
               {QStringLiteral("strToken"), r.token}});
    AuditEntry e;
    e.kind = QLatin1String(r.kind == RunKind::Interest ? audit::kInterestRun : audit::kRecurringRun);
    e.table = QStringLiteral("tRunLog");
    e.amount = r.total;
    e.after = QStringLiteral("Month %1; Date %2; Rows %3; Owners %4; Horses %5; Total %6")
                  .arg(r.month, r.date)
                  .arg(r.rows)
                  .arg(r.owners)
                  .arg(r.horses)
                  .arg(AuditMoney(r.total));
    e.description = RunDoneText(r);
    WriteAudit(db, e);
}

QString RunDoneText(const RunRecord& r) {
    if (r.kind == RunKind::Interest) {
        return QStringLiteral("Charged interest to %1: %2.")
            .arg(plural(r.owners, "owner", "owners"), FormatAmount(r.total));
    }
    return QStringLiteral("Raised %1 for %2: %3 incl. VAT.")
        .arg(plural(r.rows, "charge", "charges"), plural(r.horses, "horse", "horses"),
             FormatAmount(r.total));
}

QString AlreadyRanText(const RunRecord& r) {
    // MonthName falls back to the stored text when r.month is not a month key.
    const QString month = MonthName(r.month);
    if (r.kind == RunKind::Interest) {
        return QStringLiteral("The interest for %1 was already charged on %2 by %3 (%4).")
            .arg(month, r.date, r.user, earlierWork(r));
    }
    return QStringLiteral("The recurring charges for %1 were already raised on %2 by %3 (%4).")
        .arg(month, r.date, r.user, earlierWork(r));
}

QString AlreadyRanQuestion(const RunRecord& r) {
    return AlreadyRanText(r) + (r.kind == RunKind::Interest ? QStringLiteral(" Charge it again?")
                                                            : QStringLiteral(" Raise them again?"));
}

void CommitRun(Transaction& tx, Database& db, RunReport& report) {
    const QString done = RunDoneText(report.record);
    // Only CommitAnswerLost is caught; any other exception from the commit leaves this function.
    try {
        tx.commit();
        report.outcome = RunOutcome::Ran;
        report.message = done;
        return;
    } catch (const CommitAnswerLost&) {
    }
    const QString token = report.record.token;
    // The commit's answer was lost. Finding the log row with this run's token tells whether the
    // whole transaction was stored, because the caller writes that row inside the same
    // transaction.
    const CommitOutcome outcome =
        SettleLostCommit(db, [&](Database& d) { return RunByToken(d, token).has_value(); });
    report.outcome = outcome == CommitOutcome::Stored      ? RunOutcome::LostStored
                     : outcome == CommitOutcome::NotStored ? RunOutcome::LostNotStored
                                                           : RunOutcome::LostUnknown;
    report.message = LostAnswerText(outcome, QStringLiteral("the run"), done);
}

double OwnersClosingTotal(Database& db) {
    // NULL balances count as 0, and an empty table's NULL sum becomes 0 through NullToZero.
    // Callers take the difference of two totals, rounded to cents, as a run's amount.
    return NullToZero(
        scalar(db, QStringLiteral("SELECT SUM(COALESCE(dblClosingBalance, 0)) FROM tOwner")));
}

}  // namespace kelvo
