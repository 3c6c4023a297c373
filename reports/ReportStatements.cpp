/*
 * Builds the SQL text of the master-data list reports and the age analysis, each returned as a
 * ReportQuery. Every statement splices in CompanyColumnsSql, so each row carries the company name
 * and logo path alongside its own data. Flag tests and text joins come from the JetSql helpers
 * rather than literal SQL. None of these statements take bound values. HorseListStatement varies
 * only its WHERE clause by the HorseStatus it is given.
 */
#include "reports/ReportStatements.h"

#include "common/Money.h"
#include "reports/JetSql.h"

namespace kelvo {

// Each column is a scalar subquery ordered by CompanyIR with LIMIT 1, so every row gets the
// lowest-keyed company's value, or NULL when tCompany is empty. Both subqueries read the same
// company only because they use the same ordering.
QString CompanyColumnsSql() {
    return QStringLiteral(
        "(SELECT tCompany.strName FROM tCompany ORDER BY tCompany.CompanyIR LIMIT 1) AS strName, "
        "(SELECT tCompany.strLogoPath FROM tCompany ORDER BY tCompany.CompanyIR LIMIT 1) AS "
        "strLogoPath");
}

ReportQuery HorseListStatement(HorseStatus status) {
    // Correlated on tHorse.HorseIR, so each horse row gets its own value. The arrival and
    // departure expressions differ only in whether bArrival is tested with JetTrue or JetFalse.
    const QString lastArrival =
        JetLastInOrder(QStringLiteral("tHorseArrival.dteDate"), QStringLiteral("tHorseArrival"),
                       QStringLiteral("tHorseArrival.refHorseID = tHorse.HorseIR AND ") +
                           JetTrue(QStringLiteral("tHorseArrival.bArrival")));
    const QString lastDeparture =
        JetLastInOrder(QStringLiteral("tHorseArrival.dteDate"), QStringLiteral("tHorseArrival"),
                       QStringLiteral("tHorseArrival.refHorseID = tHorse.HorseIR AND ") +
                           JetFalse(QStringLiteral("tHorseArrival.bArrival")));
    // Stays empty for HorseStatus::All, so every horse is listed. Each filled branch ends in a
    // space so that it joins the ORDER BY that follows.
    QString where;
    if (status == HorseStatus::Active) {
        where =
            QStringLiteral("WHERE ") + JetTrue(QStringLiteral("tHorse.bStatus")) + QLatin1Char(' ');
    } else if (status == HorseStatus::Inactive) {
        where = QStringLiteral("WHERE ") + JetFalse(QStringLiteral("tHorse.bStatus")) +
                QLatin1Char(' ');
    }
    // HorseIR after the name keeps horses that share a name in a fixed order.
    return ReportQuery(
        QStringLiteral(
            "SELECT tHorse.strName AS HorseName, tHorse.HorseIR, tHorse.strPassportNumber, ") +
        lastArrival + QStringLiteral(" AS LastArrival, ") + lastDeparture +
        QStringLiteral(" AS LastDeparture, ") + CompanyColumnsSql() +
        QStringLiteral(" FROM tHorse ") + where +
        QStringLiteral("ORDER BY tHorse.strName, tHorse.HorseIR"));
}

ReportQuery OwnerListStatement() {
    // Ties on surname and first name fall back to OwnerIR, so the order is repeatable.
    return ReportQuery(
        QStringLiteral("SELECT ") + CompanyColumnsSql() +
        QStringLiteral(", tOwner.OwnerIR, tOwner.strTitle, tOwner.strInitials, tOwner.strFName, "
                       "tOwner.strSurname, tOwner.strPhone1, tOwner.strCell, tOwner.strFax, "
                       "tOwner.strEmail FROM tOwner "
                       "ORDER BY tOwner.strSurname, tOwner.strFName, tOwner.OwnerIR"));
}

ReportQuery OwnerWorksheetStatement() {
    // OwnerName is the surname, a space, then the initials, joined by JetConcat. Sorting uses the
    // separate columns, not the alias.
    return ReportQuery(
        QStringLiteral("SELECT ") + CompanyColumnsSql() + QStringLiteral(", tOwner.OwnerIR, ") +
        JetConcat({QStringLiteral("tOwner.strSurname"), QStringLiteral("' '"),
                   QStringLiteral("tOwner.strInitials")}) +
        QStringLiteral(" AS OwnerName FROM tOwner "
                       "ORDER BY tOwner.strSurname, tOwner.strInitials, tOwner.OwnerIR"));
}

ReportQuery HorseWorksheetStatement() {
    // Unlike HorseListStatement, this always filters with JetTrue on bStatus and has no variant
    // for inactive horses.
    return ReportQuery(
        QStringLiteral("SELECT ") + CompanyColumnsSql() +
        QStringLiteral(", tHorse.HorseIR, tHorse.strName AS HorseName FROM tHorse WHERE ") +
        JetTrue(QStringLiteral("tHorse.bStatus")) +
        QStringLiteral(" ORDER BY tHorse.strName, tHorse.HorseIR"));
}

ReportQuery AgeAnalysisStatement() {
    // Each age in whole cents as printed (an age that was never written
    // counts as 0, so an owner with a balance is never left out for a missing
    // age); the balance is their sum, so that every printed balance is the
    // sum of its printed ages and the report's totals the sums of its lines.
    QStringList ages;
    // The order of this list fixes the indexes that age uses below: 0 is dblNinety through 3 is
    // dblCurrent.
    for (const char* age : {"dblNinety", "dblSixty", "dblThirty", "dblCurrent"}) {
        ages << CentsSql(QStringLiteral("tOwner.") + QLatin1String(age));
    }
    // The same cents expression serves as the printed balance and as the WHERE test, so an owner
    // is listed exactly when that balance is non-zero. For example, ages of 10.00, 0, -10.00 and 0
    // sum to 0 cents, and the owner is left out.
    const QString balanceCents = QLatin1Char('(') + ages.join(QStringLiteral(" + ")) + QLatin1Char(')');
    // Converts one age back from cents with FromCentsSql and keeps the table's column name as the
    // alias, so the report reads the same field names as before.
    auto age = [&](int i, const char* alias) {
        return FromCentsSql(ages[i]) + QStringLiteral(" AS ") + QLatin1String(alias);
    };
    return ReportQuery(
        QStringLiteral("SELECT tOwner.OwnerIR, ") +
        JetConcat({QStringLiteral("tOwner.strSurname"), QStringLiteral("' '"),
                   QStringLiteral("tOwner.strInitials")}) +
        QStringLiteral(" AS Name, tOwner.strPhone1, ") + age(0, "dblNinety") +
        QStringLiteral(", ") + age(1, "dblSixty") + QStringLiteral(", ") + age(2, "dblThirty") +
        QStringLiteral(", ") + age(3, "dblCurrent") + QStringLiteral(", ") +
        FromCentsSql(balanceCents) + QStringLiteral(" AS dblClosingBalance, ") +
        CompanyColumnsSql() + QStringLiteral(" FROM tOwner WHERE ") + balanceCents +
        QStringLiteral(" <> 0 ORDER BY tOwner.strSurname, tOwner.strInitials, tOwner.OwnerIR"));
}

}  // namespace kelvo
