#include "reports/JournalStatements.h"

#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

constexpr int kReceiptsAccount = 3;

ReportQuery detailedOwner(const QString& table, const QString& where) {
    return ReportQuery(
        QStringLiteral("SELECT tOwner.OwnerIR, tOwner.strSurname, %1.strDescription, "
                       "%1.dblAmount AS Amt, %1.dteDate, %1.refGLAccountNameID, "
                       "tGLAccountName.strDescription AS Account, ")
            .arg(table) +
        CompanyColumnsSql() +
        QStringLiteral(" FROM %1 INNER JOIN tOwner ON %1.refOwnerID = tOwner.OwnerIR "
                       "LEFT JOIN tGLAccountName ON %1.refGLAccountNameID = "
                       "tGLAccountName.GLAccountNameIR %2"
                       "ORDER BY tOwner.OwnerIR, %1.dteDate, %1.rowid")
            .arg(table, where));
}

ReportQuery detailedHorse(const QString& table) {
    return ReportQuery(
        QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName, %1.strDescription, "
                       "%1.dblAmount AS Amt, %1.dteDate, %1.refGLAccountNameID, "
                       "tGLAccountName.strDescription AS Account, ")
            .arg(table) +
        CompanyColumnsSql() +
        QStringLiteral(" FROM %1 INNER JOIN tHorse ON %1.refHorseID = tHorse.HorseIR "
                       "LEFT JOIN tGLAccountName ON %1.refGLAccountNameID = "
                       "tGLAccountName.GLAccountNameIR "
                       "ORDER BY tHorse.HorseIR, %1.dteDate, %1.rowid")
            .arg(table));
}

ReportQuery summaryOwner(const QString& table) {
    const QString vat = JetTrue(table + QStringLiteral(".bVATCharge"));
    const QString amount = table + QStringLiteral(".dblAmount");
    return ReportQuery(
        QStringLiteral("SELECT tGLAccountName.GLAccountNameIR, tGLAccountName.strDescription, "
                       "SUM(") +
        JetIIf(vat, amount, QStringLiteral("0")) + QStringLiteral(") AS VATAmt, SUM(") +
        JetIIf(vat, QStringLiteral("0"), amount) +
        QStringLiteral(") AS NVATAmt, SUM(%1) AS Amt, ").arg(amount) + CompanyColumnsSql() +
        QStringLiteral(" FROM tGLAccountName INNER JOIN %1 ON tGLAccountName.GLAccountNameIR = "
                       "%1.refGLAccountNameID "
                       "GROUP BY tGLAccountName.GLAccountNameIR, tGLAccountName.strDescription "
                       "ORDER BY tGLAccountName.strDescription, tGLAccountName.GLAccountNameIR")
            .arg(table));
}

// Charged and uncharged owners' shares of each account's amounts per horse
// and VAT flag. A share is the summed percentage of the horse's partnership
// rows of that kind (Null when there are none) / 100 times the group's amount.
ReportQuery summaryHorse(const QString& table, const QString& lastColumn) {
    auto percentage = [&](bool charged) {
        return QStringLiteral(
                   "(SELECT SUM(tHorseOwner.dblPercentage) FROM tHorseOwner "
                   "WHERE tHorseOwner.refHorseID = %1.refHorseID AND ")
                   .arg(table) +
               (charged ? JetTrue(QStringLiteral("tHorseOwner.bCharge"))
                        : JetFalse(QStringLiteral("tHorseOwner.bCharge"))) +
               QLatin1Char(')');
    };
    const QString vat = JetTrue(table + QStringLiteral(".bVATCharge"));
    const QString total = QStringLiteral("SUM(%1.dblAmount)").arg(table);
    auto share = [&](bool vatGroup, bool charged) {
        return QStringLiteral("(CASE WHEN %1 = %2 THEN %3 / 100 * %4 END)")
            .arg(vat, vatGroup ? QStringLiteral("1") : QStringLiteral("0"), percentage(charged),
                 total);
    };
    return ReportQuery(
        QStringLiteral("SELECT %1.refGLAccountNameID, tGLAccountName.strDescription, ").arg(table) +
        share(false, true) + QStringLiteral(" AS NonVATCh, ") + share(false, false) +
        QStringLiteral(" AS NonVATNoCh, ") + share(true, true) + QStringLiteral(" AS VATCh, ") +
        share(true, false) + QStringLiteral(" AS VATNoCh, ") + total + QStringLiteral(" AS Amt, ") +
        CompanyColumnsSql() + QStringLiteral(", SUM(") + percentage(false) +
        QStringLiteral(") AS %1, %2.refHorseID, tHorse.strName AS HorseName "
                       "FROM tGLAccountName INNER JOIN %2 ON tGLAccountName.GLAccountNameIR = "
                       "%2.refGLAccountNameID LEFT JOIN tHorse ON tHorse.HorseIR = %2.refHorseID "
                       "GROUP BY %2.refGLAccountNameID, tGLAccountName.strDescription, "
                       "%2.refHorseID, %3 "
                       "ORDER BY tGLAccountName.strDescription, %2.refGLAccountNameID, "
                       "tHorse.strName, %2.refHorseID, %3")
            .arg(lastColumn, table, vat));
}

}  // namespace

const std::vector<JournalReport>& JournalReports() {
    static const std::vector<JournalReport> reports = {
        {Journal::DetailedOwnerCharges, "crDetailedOwnerCharges", "Detailed Owner Charges"},
        {Journal::DetailedOwnerCredits, "crDetailedOwnerCredits", "Detailed Owner Credits"},
        {Journal::DetailedOwnerCreditsExclRcpts, "crDetailedOwnerCreditsExclRcpts",
         "Detailed Owner Credits - Excluding Receipts"},
        {Journal::DetailedOwnerCreditsRcptsOnly, "crDetailedOwnerCreditsRcptsOnly",
         "Detailed Owner Credits - Receipts Only"},
        {Journal::DetailedHorseCharges, "crDetailedHorseCharges", "Detailed Horse Charges"},
        {Journal::DetailedHorseCredits, "crDetailedHorseCredits", "Detailed Horse Credits"},
        {Journal::SummaryOwnerCharges, "crSummaryOwnerCharges", "Summary Owner Charges"},
        {Journal::SummaryOwnerCredits, "crSummaryOwnerCredits", "Summary Owner Credits"},
        {Journal::SummaryHorseCharges, "crSummaryHorseCharges", "Summary Horse Charges"},
        {Journal::SummaryHorseCredits, "crSummaryHorseCredits", "Summary Horse Credits"},
    };
    return reports;
}

ReportQuery JournalStatement(Journal journal) {
    const QString ownerCharge = QStringLiteral("tGLOwnerCharge");
    const QString ownerCredit = QStringLiteral("tGLOwnerCredit");
    switch (journal) {
        case Journal::DetailedOwnerCharges:
            return detailedOwner(ownerCharge, {});
        case Journal::DetailedOwnerCredits:
            return detailedOwner(ownerCredit, {});
        case Journal::DetailedOwnerCreditsExclRcpts:
            return detailedOwner(ownerCredit,
                                 QStringLiteral("WHERE tGLOwnerCredit.refGLAccountNameID <> %1 ")
                                     .arg(kReceiptsAccount));
        case Journal::DetailedOwnerCreditsRcptsOnly:
            return detailedOwner(ownerCredit,
                                 QStringLiteral("WHERE tGLOwnerCredit.refGLAccountNameID = %1 ")
                                     .arg(kReceiptsAccount));
        case Journal::DetailedHorseCharges:
            return detailedHorse(QStringLiteral("tGLHorseCharge"));
        case Journal::DetailedHorseCredits:
            return detailedHorse(QStringLiteral("tGLHorseCredit"));
        case Journal::SummaryOwnerCharges:
            return summaryOwner(ownerCharge);
        case Journal::SummaryOwnerCredits:
            return summaryOwner(ownerCredit);
        case Journal::SummaryHorseCharges:
            return summaryHorse(QStringLiteral("tGLHorseCharge"), QStringLiteral("NoCharge"));
        case Journal::SummaryHorseCredits:
            return summaryHorse(QStringLiteral("tGLHorseCredit"), QStringLiteral("NoCredit"));
    }
    return {};
}

}  // namespace kelvo
