/*
 * Builds the SQL and the bound values of the ten journal statements. JournalStatement picks a
 * table through Source (tGL... for the open month, tMonth... for the closed months) and passes it
 * to one of four builders: owner or horse rows in detail, sums per account for owners, and sums
 * per account and horse for horses. Source also supplies the date condition and its two bound
 * values. Each place a builder puts that condition into the SQL needs its own copy of values(), in
 * the order the placeholders appear in the text.
 */
#include "reports/JournalStatements.h"

#include "common/Money.h"
#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// The account key the receipts journals compare a credit's refGLAccountNameID with: equal for
// receipts only, different for the journal that excludes receipts.
constexpr int kReceiptsAccount = 3;

// The tables of one source and the date condition on them.
class Source {
  public:
    // Keeps a reference, not a copy, so a Source must not outlive its JournalSource;
    // JournalStatement keeps it as a local of the call.
    explicit Source(const JournalSource& s) : m_s(s) {}

    // "OwnerCharge" -> tGLOwnerCharge or tMonthOwnerCharge.
    QString table(const char* kind) const {
        // The prefix is joined to the kind as given, so "HorseCredit" over the closed months names
        // tMonthHorseCredit.
        return (m_s.closedMonths ? QStringLiteral("tMonth") : QStringLiteral("tGL")) +
               QLatin1String(kind);
    }
    bool closed() const { return m_s.closedMonths; }
    // "table.dteDate BETWEEN ? AND ?" over the closed months; empty otherwise.
    QString dateCondition(const QString& table) const {
        // Its two placeholders take the from and to of values(). Over the open month both are
        // empty, so no placeholder is written and nothing is bound.
        return m_s.closedMonths ? QStringLiteral("%1.dteDate BETWEEN ? AND ?").arg(table)
                                : QString();
    }
    QVariantList values() const {
        return m_s.closedMonths ? QVariantList{m_s.from, m_s.to} : QVariantList{};
    }
    // "WHERE a AND b " of the non-empty conditions; empty when there is none.
    static QString where(const QStringList& conditions) {
        // Skips empty conditions, so where({"", "t.dteDate BETWEEN ? AND ?"}) gives "WHERE
        // t.dteDate BETWEEN ? AND ? ". The trailing space is needed because the builders put the
        // result directly before GROUP BY or ORDER BY.
        QStringList present;
        for (const QString& c : conditions) {
            if (!c.isEmpty()) {
                present << c;
            }
        }
        return present.isEmpty() ? QString()
                                 : QStringLiteral("WHERE ") +
                                       present.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    }

  private:
    const JournalSource& m_s;
};

// account is an extra condition, empty for the unfiltered journals. The inner join drops rows
// whose owner is missing, while the left join keeps rows whose account is missing, with Account
// Null. Ordering by rowid last keeps the rows of one owner and date in their stored order.
ReportQuery detailedOwner(const Source& src, const QString& table, const QString& account) {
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
                .arg(table, Source::where({account, src.dateCondition(table)})),
        src.values());
}

// Like detailedOwner but keyed by horse and without an account condition: rows whose horse is
// missing are dropped.
ReportQuery detailedHorse(const Source& src, const QString& table) {
    return ReportQuery(
        QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName, %1.strDescription, "
                       "%1.dblAmount AS Amt, %1.dteDate, %1.refGLAccountNameID, "
                       "tGLAccountName.strDescription AS Account, ")
                .arg(table) +
            CompanyColumnsSql() +
            QStringLiteral(" FROM %1 INNER JOIN tHorse ON %1.refHorseID = tHorse.HorseIR "
                           "LEFT JOIN tGLAccountName ON %1.refGLAccountNameID = "
                           "tGLAccountName.GLAccountNameIR %2"
                           "ORDER BY tHorse.HorseIR, %1.dteDate, %1.rowid")
                .arg(table, Source::where({src.dateCondition(table)})),
        src.values());
}

// Over the closed months: Amt per account only.
ReportQuery summaryOwner(const Source& src, const QString& table) {
    // JetTrue takes any non-zero flag as VAT. A Null flag makes both JetIIf conditions Null, so
    // that row's amount goes to NVATAmt and 0 goes to VATAmt.
    const QString vat = JetTrue(table + QStringLiteral(".bVATCharge"));
    const QString amount = table + QStringLiteral(".dblAmount");
    QString split;
    if (!src.closed()) {
        split = QStringLiteral("SUM(") + JetIIf(vat, amount, QStringLiteral("0")) +
                QStringLiteral(") AS VATAmt, SUM(") + JetIIf(vat, QStringLiteral("0"), amount) +
                QStringLiteral(") AS NVATAmt, ");
    }
    // The inner join leaves out accounts without rows. Sorting by key after the name keeps two
    // accounts of one name apart and in a fixed order.
    return ReportQuery(
        QStringLiteral("SELECT tGLAccountName.GLAccountNameIR, tGLAccountName.strDescription, ") +
            split + QStringLiteral("SUM(%1) AS Amt, ").arg(amount) + CompanyColumnsSql() +
            QStringLiteral(" FROM tGLAccountName INNER JOIN %1 ON tGLAccountName.GLAccountNameIR = "
                           "%1.refGLAccountNameID %2"
                           "GROUP BY tGLAccountName.GLAccountNameIR, tGLAccountName.strDescription "
                           "ORDER BY tGLAccountName.strDescription, tGLAccountName.GLAccountNameIR")
                .arg(table, Source::where({src.dateCondition(table)})),
        src.values());
}

// Charged and uncharged owners' shares of each account's amounts per horse
// and VAT flag (over the closed months also per date), in whole cents. The
// charged owners' share of a row is the sum of their whole-cent shares
// (HorseSharesSql), as their invoices bill them; the uncharged owners' share
// is the rest of the row's amount x every partner's percentage / 100
// (rounded to cents), so that the two add up to the row's amount where the
// percentages add up to 100. A share is Null for a horse without partnership
// rows of that kind. The horse's name is grouped with its key (one name per
// horse), as every column beside the sums must be.
ReportQuery summaryHorse(const Source& src, const QString& table, const QString& lastColumn) {
    // The summed percentage of the row's horse's charged or uncharged partners, Null when the
    // horse has none of that kind. The uncharged sum is summed again over each group's rows into
    // lastColumn.
    auto percentage = [&](bool charged) {
        return QStringLiteral(
                   "(SELECT SUM(tHorseOwner.dblPercentage) FROM tHorseOwner "
                   "WHERE tHorseOwner.refHorseID = %1.refHorseID AND ")
                   .arg(table) +
               (charged ? JetTrue(QStringLiteral("tHorseOwner.bCharge"))
                        : JetFalse(QStringLiteral("tHorseOwner.bCharge"))) +
               QLatin1Char(')');
    };
    const QString key = table.mid(1) + QStringLiteral("IR");  // tGLHorseCharge: GLHorseChargeIR
    // The same date condition on the alias t, so the shares are worked out for exactly the rows
    // the main query sums. Its placeholders come first in the text and take the first copy of
    // values().
    const QString dates = src.dateCondition(QStringLiteral("t"));
    // The journal rows in the form handed to HorseSharesSql here: each row's key as k, its horse,
    // amount and VAT flag, with constant kind 0 and sg 1.
    const QString rows =
        QStringLiteral("SELECT 0 AS kind, t.%1 AS k, t.refHorseID AS horse, t.dblAmount AS amount, "
                       "1 AS sg, t.bVATCharge AS vat FROM %2 t%3")
            .arg(key, table, dates.isEmpty() ? QString() : QStringLiteral(" WHERE ") + dates);
    // jCharged adds up the charged owners' cents per journal row. jLines gives per horse its
    // positive percentages scaled so that 100% is p = 1,000,000, and the number of partners whose
    // bCharge is 0.
    const QString with =
        QStringLiteral("WITH ") + HorseSharesSql(rows, QStringLiteral("1 = 1")) +
        QStringLiteral(
            ", jCharged AS (SELECT k, SUM(sg * cents) AS cents FROM shares GROUP BY k), "
            "jLines AS (SELECT refHorseID AS horse, CAST(SUM(CASE WHEN dblPercentage > 0 THEN "
            "CAST(ROUND(dblPercentage * 10000) AS BIGINT) ELSE 0 END) AS BIGINT) AS p, SUM(CASE WHEN "
            "bCharge = 0 THEN 1 ELSE 0 END) AS uncharged FROM tHorseOwner GROUP BY refHorseID) ");
    // Worked example: 10.00 gives 1000 cents. At p = 1,000,000 the share is (1000 × 1,000,000 +
    // 500,000) / 1,000,000 = 1000; at p = 333,333 it is 333,833,000 / 1,000,000 = 333. Either is
    // less the charged cents. A horse without uncharged partners, or without tHorseOwner rows,
    // gets Null.
    const QString amountCents = CentsSql(table + QStringLiteral(".dblAmount"));
    // The uncharged owners' cents of one row: every partner's share of its
    // amount, rounded half away from zero, less the charged owners' cents.
    const QString unchargedCents =
        QStringLiteral(
            "(CASE WHEN jLines.uncharged > 0 THEN (CASE WHEN %1 >= 0 THEN (%1 * jLines.p + "
            "500000) / 1000000 ELSE -((-%1 * jLines.p + 500000) / 1000000) END) - "
            "COALESCE(jCharged.cents, 0) END)")
            .arg(amountCents);
    const QString vat = JetTrue(table + QStringLiteral(".bVATCharge"));
    const QString total = QStringLiteral("SUM(%1.dblAmount)").arg(table);
    // The VAT flag is one of the GROUP BY terms, so each group fills only the charged and
    // uncharged pair of its own VAT kind. A group whose flag is Null makes both conditions Null
    // and gets four Null shares.
    auto share = [&](bool vatGroup, bool charged) {
        // A condition of its own, not compared with a number: the server's
        // conditions are booleans.
        return QStringLiteral("(CASE WHEN %1%2 THEN %3 END)")
            .arg(vatGroup ? QString() : QStringLiteral("NOT "), vat,
                 FromCentsSql(QStringLiteral("SUM(%1)").arg(
                     charged ? QStringLiteral("jCharged.cents") : unchargedCents)));
    };
    // Over the closed months the date joins the selected, grouped and sorted columns, which gives
    // one row per date as well.
    const QString date = src.closed() ? QStringLiteral(", %1.dteDate").arg(table) : QString();
    // The values are bound twice: first for the dates inside the WITH's rows, then for the main
    // WHERE, in their order in the text. The left joins keep rows without shares (Null sums) and
    // rows whose horse is missing (Null HorseName).
    return ReportQuery(
        with + QStringLiteral("SELECT %1.refGLAccountNameID, tGLAccountName.strDescription, ").arg(table) +
            share(false, true) + QStringLiteral(" AS NonVATCh, ") + share(false, false) +
            QStringLiteral(" AS NonVATNoCh, ") + share(true, true) + QStringLiteral(" AS VATCh, ") +
            share(true, false) + QStringLiteral(" AS VATNoCh, ") + total +
            QStringLiteral(" AS Amt, ") + CompanyColumnsSql() + QStringLiteral(", SUM(") +
            percentage(false) +
            QStringLiteral(
                ") AS %1, %2.refHorseID, tHorse.strName AS HorseName%4 "
                "FROM tGLAccountName INNER JOIN %2 ON tGLAccountName.GLAccountNameIR = "
                "%2.refGLAccountNameID LEFT JOIN tHorse ON tHorse.HorseIR = %2.refHorseID "
                "LEFT JOIN jCharged ON jCharged.k = %2.%6 "
                "LEFT JOIN jLines ON jLines.horse = %2.refHorseID %5"
                "GROUP BY %2.refGLAccountNameID, tGLAccountName.strDescription, "
                "%2.refHorseID, tHorse.strName, %3%4 "
                "ORDER BY tGLAccountName.strDescription, %2.refGLAccountNameID, "
                "tHorse.strName, %2.refHorseID, %3%4")
                .arg(lastColumn, table, vat, date, Source::where({src.dateCondition(table)}), key),
        src.values() + src.values());
}

}  // namespace

// Built once on first use and returned by reference.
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

ReportQuery JournalStatement(Journal journal, const JournalSource& source) {
    const Source src(source);
    const QString ownerCharge = src.table("OwnerCharge");
    const QString ownerCredit = src.table("OwnerCredit");
    // Only %1 is filled here. The operator and the account key fill %2 and %3 later, e.g.
    // "tGLOwnerCredit.refGLAccountNameID <> 3". A credit whose account is Null matches neither
    // comparison, so it is in neither receipts journal.
    const QString receipts = QStringLiteral("%1.refGLAccountNameID %2 %3").arg(ownerCredit);
    switch (journal) {
        case Journal::DetailedOwnerCharges:
            return detailedOwner(src, ownerCharge, {});
        case Journal::DetailedOwnerCredits:
            return detailedOwner(src, ownerCredit, {});
        case Journal::DetailedOwnerCreditsExclRcpts:
            return detailedOwner(src, ownerCredit,
                                 receipts.arg(QStringLiteral("<>")).arg(kReceiptsAccount));
        case Journal::DetailedOwnerCreditsRcptsOnly:
            return detailedOwner(src, ownerCredit,
                                 receipts.arg(QStringLiteral("=")).arg(kReceiptsAccount));
        case Journal::DetailedHorseCharges:
            return detailedHorse(src, src.table("HorseCharge"));
        case Journal::DetailedHorseCredits:
            return detailedHorse(src, src.table("HorseCredit"));
        case Journal::SummaryOwnerCharges:
            return summaryOwner(src, ownerCharge);
        case Journal::SummaryOwnerCredits:
            return summaryOwner(src, ownerCredit);
        case Journal::SummaryHorseCharges:
            return summaryHorse(src, src.table("HorseCharge"), QStringLiteral("NoCharge"));
        case Journal::SummaryHorseCredits:
            // The closed months' credits summary names its column as the charges' one.
            return summaryHorse(
                src, src.table("HorseCredit"),
                src.closed() ? QStringLiteral("NoCharge") : QStringLiteral("NoCredit"));
    }
    // Reached only for a value that is none of the enumerators, since each of them returns above.
    return {};
}

}  // namespace kelvo
