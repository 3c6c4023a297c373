/*
 * Writes and reads the audit trail rows in tAuditLog. WriteAudit stamps each row with the local
 * time as yyyy/MM/dd hh:mm:ss text, the session's user and computer, and the amount rounded to
 * cents as AuditMoney rounds it. ReadAudit filters on the first ten characters of that stamp, so
 * the date filter depends on that exact text form. AuditFilterProblem vets a filter's dates before
 * they reach the query.
 */
#include "common/Audit.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "common/Session.h"
#include "db/Database.h"

namespace kelvo {

// Twenty kind names, in the same order as the audit namespace declares them.
QStringList AuditKinds() {
    using namespace audit;
    return {QLatin1String(kHorseChargePosted), QLatin1String(kHorseCreditPosted),
            QLatin1String(kOwnerChargePosted), QLatin1String(kOwnerCreditPosted),
            QLatin1String(kHorseChargeDeleted), QLatin1String(kHorseCreditDeleted),
            QLatin1String(kOwnerChargeDeleted), QLatin1String(kOwnerCreditDeleted),
            QLatin1String(kHorseChargeProRata), QLatin1String(kHorseCreditProRata),
            QLatin1String(kInterestRun), QLatin1String(kRecurringRun),
            QLatin1String(kInvoiceBuild), QLatin1String(kMonthEnd), QLatin1String(kRestore),
            QLatin1String(kImport), QLatin1String(kRates), QLatin1String(kCompanyDetails),
            QLatin1String(kUser), QLatin1String(kOwnerTerms)};
}

// Rounded to cents half away from zero before formatting: -0.125 becomes -12.5, which rounds to
// -13, giving "-0.13".
QString AuditMoney(double amount) {
    return QString::number(std::round(amount * 100.0) / 100.0, 'f', 2);
}

QString AuditFlag(bool on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

void WriteAudit(Database& db, const AuditEntry& e) {
    static const QString sql = QStringLiteral(
        "INSERT INTO tAuditLog (dteStamp, strUser, strComputer, strKind, strTable, lngRecord, "
        "lngOwner, lngHorse, dblAmount, strBefore, strAfter, strDescription) VALUES (?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The values follow the order of the column list. The amount is rounded just as AuditMoney
    // rounds it, so the stored figure matches what the trail shows.
    Query(db, sql,
          {QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
           SessionUser(), SessionComputer(), e.kind, e.table, e.record, e.ownerId, e.horseId,
           std::round(e.amount * 100.0) / 100.0, e.before, e.after, e.description})
        .exec();
}

namespace {
bool isDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd")).isValid();
}
}  // namespace

QString AuditFilterProblem(const AuditFilter& f) {
    if (!f.from.isEmpty() && !isDate(f.from)) {
        return QStringLiteral("From: %1 is not a date. Enter yyyy/mm/dd.").arg(f.from);
    }
    if (!f.to.isEmpty() && !isDate(f.to)) {
        return QStringLiteral("To: %1 is not a date. Enter yyyy/mm/dd.").arg(f.to);
    }
    // Both dates have passed isDate here, and in the zero-padded yyyy/mm/dd form text order is
    // date order, so a plain string comparison finds a To before the From.
    if (!f.from.isEmpty() && !f.to.isEmpty() && f.to < f.from) {
        return QStringLiteral("To: %1 is before the From date %2.").arg(f.to, f.from);
    }
    return {};
}

// Each filter value is bound twice: once to test whether it is empty or zero, which switches that
// condition off, and once to compare. The date bounds compare only the stamp's date part, so the
// To day is included whole. The LEFT JOINs keep rows whose owner or horse is gone.
std::vector<AuditRow> ReadAudit(Database& db, const AuditFilter& f) {
    static const QString sql = QStringLiteral(
        "SELECT a.AuditLogIR, a.dteStamp, a.strUser, a.strComputer, a.strKind, a.strTable, "
        "a.lngRecord, a.lngOwner, a.lngHorse, a.dblAmount, a.strBefore, a.strAfter, "
        "a.strDescription, o.strSurname, o.strFName, h.strName FROM tAuditLog a "
        "LEFT JOIN tOwner o ON o.OwnerIR = a.lngOwner LEFT JOIN tHorse h ON h.HorseIR = "
        "a.lngHorse WHERE (coalesce(?, '') = '' OR substr(a.dteStamp, 1, 10) >= ?) AND (coalesce(?, '') = '' "
        "OR substr(a.dteStamp, 1, 10) <= ?) AND (coalesce(?, '') = '' OR a.strUser = ?) AND (? = 0 "
        "OR a.lngOwner = ?) AND (? = 0 OR a.lngHorse = ?) AND (coalesce(?, '') = '' OR a.strKind = ?) "
        "ORDER BY a.AuditLogIR");
    // The order of the twelve values must match the ? placeholders pair by pair.
    Query q(db, sql,
            {f.from, f.from, f.to, f.to, f.user, f.user, f.ownerId, f.ownerId, f.horseId,
             f.horseId, f.kind, f.kind});
    q.exec();
    std::vector<AuditRow> rows;
    while (q.next()) {
        AuditRow r;
        r.key = q.lng(0);
        r.stamp = q.str(1);
        r.user = q.str(2);
        r.computer = q.str(3);
        r.kind = q.str(4);
        r.table = q.str(5);
        r.record = q.lng(6);
        r.ownerId = q.lng(7);
        r.horseId = q.lng(8);
        r.amount = q.dbl(9);
        r.before = q.str(10);
        r.after = q.str(11);
        r.description = q.str(12);
        const QString surname = q.str(13).trimmed();
        const QString first = q.str(14).trimmed();
        // "Surname, First" when there is a first name, otherwise the surname alone.
        r.owner = first.isEmpty() ? surname : surname + QStringLiteral(", ") + first;
        r.horse = q.str(15).trimmed();
        rows.push_back(r);
    }
    return rows;
}

}  // namespace kelvo
