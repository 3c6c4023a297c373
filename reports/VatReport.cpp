#include "reports/VatReport.h"

#include <QDate>
#include <QRegularExpression>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/Money.h"
#include "common/YardSettings.h"
#include "db/Database.h"
#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// Interest charges and receipts: fixed account names.
constexpr int kInterestAccount = 1;
constexpr int kReceiptsAccount = 3;

bool isLedgerTable(const QString& table) {
    static const QStringList tables = {
        QStringLiteral("tGLOwnerCharge"),    QStringLiteral("tGLOwnerCredit"),
        QStringLiteral("tGLHorseCharge"),    QStringLiteral("tGLHorseCredit"),
        QStringLiteral("tMonthOwnerCharge"), QStringLiteral("tMonthOwnerCredit"),
        QStringLiteral("tMonthHorseCharge"), QStringLiteral("tMonthHorseCredit")};
    return tables.contains(table);
}

// One kind of row: its VAT-able amount, the VAT on it and its non-VAT-able
// amount, in cents, as entered (credits positive).
struct Part {
    qint64 vatable = 0;
    qint64 vat = 0;
    qint64 nonVat = 0;
};

// The sums in cents: A to H with their VAT.
struct VatCents {
    Part ownerCharges, horseCharges, ownerCredits, horseCredits;
};

class SumReader {
  public:
    // limits: per history table, the last key of its rows to read (absent: every row).
    SumReader(Database& db, const VatSources& s, qint64 rate,
              const std::map<QString, qint64>& limits)
        : m_db(db), m_s(s), m_rate(rate), m_limits(limits) {
        for (const QString* t : {&s.ownerCharge, &s.ownerCredit, &s.horseCharge, &s.horseCredit}) {
            if (!isLedgerTable(*t)) {
                throw std::invalid_argument("not a ledger table: " + t->toStdString());
            }
        }
    }

    // An owner table's rows: VAT-able when flagged and the owner is charged
    // VAT, the VAT of each row on its cents; the non-VAT-able rest leaves out
    // one account. Rows of an owner who no longer exists are on no invoice.
    Part owner(const QString& table, int leaveOutAccount) {
        const QString sql =
            QStringLiteral(
                "SELECT %1, %2, %3 FROM (SELECT %4 AS c, CASE WHEN t.bVATCharge <> 0 AND "
                "o.bChargeVAT <> 0 THEN 1 ELSE 0 END AS taxed, t.refGLAccountNameID AS account "
                "FROM %5 t INNER JOIN tOwner o ON o.OwnerIR = t.refOwnerID%6) r")
                .arg(sum(QStringLiteral("CASE WHEN r.taxed = 1 THEN r.c ELSE 0 END")),
                     sum(QStringLiteral("CASE WHEN r.taxed = 1 THEN %1 ELSE 0 END")
                             .arg(RateOfCentsSql(QStringLiteral("r.c"), kRate))),
                     sum(QStringLiteral("CASE WHEN r.taxed = 0 AND (r.account IS NULL OR "
                                        "r.account <> %1) THEN r.c ELSE 0 END")
                             .arg(leaveOutAccount)),
                     CentsSql(QStringLiteral("t.dblAmount")), table,
                     condition(table, QStringLiteral(" WHERE ")));
        // The rate's placeholders come before the period's.
        return read(sql, rateValues(sql) + conditionValues(table));
    }

    // A horse table's rows shared among their charged owners in whole cents:
    // an owner's share is VAT-able when the row is flagged and he is charged
    // VAT, with the VAT of each share on its cents. A horse that no longer
    // exists, or has no charged partner, adds nothing.
    Part horse(const QString& table) {
        const QString key = table.mid(1) + QStringLiteral("IR");  // tGLHorseCharge: GLHorseChargeIR
        const QString rows =
            QStringLiteral(
                "SELECT 0 AS kind, t.%1 AS k, t.refHorseID AS horse, t.dblAmount AS amount, "
                "1 AS sg, t.bVATCharge AS vat FROM %2 t "
                "WHERE t.refHorseID IN (SELECT HorseIR FROM tHorse)%3")
                .arg(key, table, condition(table, QStringLiteral(" AND ")));
        const QString sql =
            QStringLiteral("WITH ") + HorseSharesSql(rows, QStringLiteral("1 = 1")) +
            QStringLiteral(
                " SELECT %1, %2, %3 FROM (SELECT s.sg AS sg, s.cents AS c, CASE WHEN s.vat <> 0 "
                "AND o.bChargeVAT <> 0 THEN 1 ELSE 0 END AS taxed FROM shares s "
                "INNER JOIN tOwner o ON o.OwnerIR = s.owner) r")
                .arg(sum(QStringLiteral("CASE WHEN r.taxed = 1 THEN r.sg * r.c ELSE 0 END")),
                     sum(QStringLiteral("CASE WHEN r.taxed = 1 THEN r.sg * %1 ELSE 0 END")
                             .arg(RateOfCentsSql(QStringLiteral("r.c"), kRate))),
                     sum(QStringLiteral("CASE WHEN r.taxed = 0 THEN r.sg * r.c ELSE 0 END")));
        // The rows (and their period) come before the sums' rate.
        return read(sql, conditionValues(table) + rateValues(sql));
    }

  private:
    static inline const QString kRate = QStringLiteral("CAST(? AS BIGINT)");

    // Whole cents summed: 0 for no row, a whole number on both databases.
    static QString sum(const QString& expression) {
        return QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS BIGINT)").arg(expression);
    }
    // The rate once for each of its placeholders in the statement.
    QVariantList rateValues(const QString& sql) const {
        QVariantList values;
        for (qsizetype n = sql.count(kRate); n > 0; --n) {
            values << m_rate;
        }
        return values;
    }
    // The period's condition on the row alias t's date (and the table's key
    // limit) after the joint; conditionValues(table) are its values.
    QString condition(const QString& table, const QString& joint) const {
        QStringList parts;
        const auto limit = m_limits.find(table);
        if (limit != m_limits.end()) {
            parts << QStringLiteral("t.%1IR <= ?").arg(table.mid(1));
        }
        if (!m_s.from.isEmpty()) {
            parts << QStringLiteral("t.dteDate >= ?");
        }
        if (!m_s.to.isEmpty()) {
            parts << QStringLiteral("t.dteDate <= ?");
        }
        return parts.isEmpty() ? QString() : joint + parts.join(QStringLiteral(" AND "));
    }
    QVariantList conditionValues(const QString& table) const {
        QVariantList values;
        const auto limit = m_limits.find(table);
        if (limit != m_limits.end()) {
            values << limit->second;
        }
        if (!m_s.from.isEmpty()) {
            values << m_s.from;
        }
        if (!m_s.to.isEmpty()) {
            values << m_s.to;
        }
        return values;
    }
    Part read(const QString& sql, const QVariantList& values) {
        Query q(m_db, sql);
        for (const QVariant& v : values) {
            q.bind(v);
        }
        q.exec();
        Part p;
        if (q.next()) {
            p.vatable = q.lng(0);
            p.vat = q.lng(1);
            p.nonVat = q.lng(2);
        }
        return p;
    }

    Database& m_db;
    const VatSources& m_s;
    qint64 m_rate;
    std::map<QString, qint64> m_limits;
};

VatCents readCents(Database& db, const VatSources& sources,
                   const std::map<QString, qint64>& limits = {}) {
    SumReader r(db, sources, RateMillionths(GetVatRate(db)), limits);
    VatCents c;
    c.ownerCharges = r.owner(sources.ownerCharge, kInterestAccount);
    c.horseCharges = r.horse(sources.horseCharge);
    c.ownerCredits = r.owner(sources.ownerCredit, kReceiptsAccount);
    c.horseCredits = r.horse(sources.horseCredit);
    return c;
}

// The history tables, without their leading t.
constexpr const char* kHistoryTables[] = {"MonthOwnerCharge", "MonthOwnerCredit",
                                          "MonthHorseCharge", "MonthHorseCredit"};

struct Row {
    int group;
    int order;
    const char* description;
};

// The twenty rows in their order.
constexpr Row kRows[] = {
    {1, 1, "Vatable Owner Charges"},
    {1, 2, "VAT on Owner Charges"},
    {1, 9, "Total Vatable Owner Charges"},
    {2, 1, "Vatable Horse Charges"},
    {2, 2, "VAT on Horse Charges"},
    {2, 9, "Total Vatable Horse Charges"},
    {3, 1, "Vatable Owner Credits"},
    {3, 2, "VAT on Owner Credits"},
    {3, 9, "Total Vatable Owner Credits"},
    {4, 1, "Vatable Horse Credits"},
    {4, 2, "VAT on Horse Credits"},
    {4, 9, "Total Vatable Horse Credits"},
    {5, 1, "Total Vatable Charges and Credits"},
    {5, 2, "Total Output VAT"},
    {5, 9, "Total Vatable Sales, Incl VAT"},
    {6, 1, "Owner Charges - Non Vatable (Excl Interest)"},
    {6, 2, "Horse Charges - Non Vatable"},
    {6, 3, "Owner Credits - Non Vatable (Excl Receipts)"},
    {6, 4, "Horse Credits - Non Vatable"},
    {6, 9, "Total Non Vatable Sales"},
};
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

using Lines = std::map<std::pair<int, int>, qint64>;  // (group, order) -> cents

// The lines of the report (orders 1 to 4, credits with a minus sign); the
// totals are added from them.
Lines linesOf(const VatCents& c) {
    return {{{1, 1}, c.ownerCharges.vatable},  {{1, 2}, c.ownerCharges.vat},
            {{2, 1}, c.horseCharges.vatable},  {{2, 2}, c.horseCharges.vat},
            {{3, 1}, -c.ownerCredits.vatable}, {{3, 2}, -c.ownerCredits.vat},
            {{4, 1}, -c.horseCredits.vatable}, {{4, 2}, -c.horseCredits.vat},
            {{6, 1}, c.ownerCharges.nonVat},   {{6, 2}, c.horseCharges.nonVat},
            {{6, 3}, -c.ownerCredits.nonVat},  {{6, 4}, -c.horseCredits.nonVat}};
}

// Every row of the report from its lines: each total is the sum of the lines
// printed above it in its section; section 5 adds up the sections 1 to 4.
Lines withTotals(const Lines& given) {
    Lines l;
    for (const auto& [key, cents] : given) {
        if (key.second != 9 && key.first != 5) {
            l[key] = cents;
        }
    }
    auto at = [&](int g, int o) { return l.count({g, o}) ? l.at({g, o}) : qint64(0); };
    for (int g = 1; g <= 4; ++g) {
        l[{g, 1}] = at(g, 1);
        l[{g, 2}] = at(g, 2);
        l[{g, 9}] = at(g, 1) + at(g, 2);
    }
    l[{5, 1}] = at(1, 1) + at(2, 1) + at(3, 1) + at(4, 1);
    l[{5, 2}] = at(1, 2) + at(2, 2) + at(3, 2) + at(4, 2);
    l[{5, 9}] = l[{5, 1}] + l[{5, 2}];
    l[{6, 9}] = at(6, 1) + at(6, 2) + at(6, 3) + at(6, 4);
    return l;
}

VatSums sumsOf(const Lines& l) {
    auto at = [&](int g, int o) { return FromCents(l.count({g, o}) ? l.at({g, o}) : 0); };
    VatSums s;
    s.ownerChargesVat = at(1, 1);
    s.vatOnOwnerCharges = at(1, 2);
    s.horseChargesVat = at(2, 1);
    s.vatOnHorseCharges = at(2, 2);
    s.ownerCreditsVat = -at(3, 1);
    s.vatOnOwnerCredits = -at(3, 2);
    s.horseCreditsVat = -at(4, 1);
    s.vatOnHorseCredits = -at(4, 2);
    s.outputVat = at(5, 2);
    s.ownerChargesNonVat = at(6, 1);
    s.horseChargesNonVat = at(6, 2);
    s.ownerCreditsNonVat = -at(6, 3);
    s.horseCreditsNonVat = -at(6, 4);
    return s;
}

// Writes the twenty rows into tmpVatReport (no month) or tMonthVatReport.
void writeRows(Database& db, const Lines& l, const QString& month = {},
               const QString& monthEndDate = {}) {
    const bool kept = !month.isEmpty();
    Query insert(db, kept ? QStringLiteral("INSERT INTO tMonthVatReport (strMonth, dteDate, "
                                           "strDescription, dblTotal, intGroup, intGroupOrder) "
                                           "VALUES (?, ?, ?, ?, ?, ?)")
                          : QStringLiteral("INSERT INTO tmpVatReport (strDescription, dblTotal, "
                                           "intGroup, intGroupOrder) VALUES (?, ?, ?, ?)"));
    for (const Row& row : kRows) {
        if (kept) {
            insert.bind(month).bind(monthEndDate);
        }
        const auto it = l.find({row.group, row.order});
        insert.bind(QString::fromUtf8(row.description))
            .bind(FromCents(it == l.end() ? 0 : it->second))
            .bind(row.group)
            .bind(row.order)
            .exec();
    }
}

void refillScratch(Database& db, const Lines& l) {
    Transaction tx(db);
    execSql(db, QStringLiteral("DELETE FROM tmpVatReport"));
    writeRows(db, l);
    tx.commit();
}

}  // namespace

VatSources VatSources::OpenMonth() {
    return {QStringLiteral("tGLOwnerCharge"),
            QStringLiteral("tGLOwnerCredit"),
            QStringLiteral("tGLHorseCharge"),
            QStringLiteral("tGLHorseCredit"),
            {},
            {}};
}

VatSources VatSources::ClosedMonths(const QString& from, const QString& to) {
    return {QStringLiteral("tMonthOwnerCharge"),
            QStringLiteral("tMonthOwnerCredit"),
            QStringLiteral("tMonthHorseCharge"),
            QStringLiteral("tMonthHorseCredit"),
            from,
            to};
}

VatSums ReadVatSums(Database& db, const VatSources& sources) {
    return sumsOf(withTotals(linesOf(readCents(db, sources))));
}

VatSums ComputeVatReport(Database& db, const VatSources& sources) {
    const Lines l = withTotals(linesOf(readCents(db, sources)));
    refillScratch(db, l);
    return sumsOf(l);
}

VatSums StoreClosedMonthVatReport(Database& db, const QString& month,
                                  const QString& monthEndDate) {
    static const QRegularExpression monthPattern(QStringLiteral("^\\d{4}/(0[1-9]|1[0-2])$"));
    if (!monthPattern.match(month).hasMatch()) {
        throw std::invalid_argument("month not written yyyy/mm: " + month.toStdString());
    }
    if (!QDate::fromString(monthEndDate, QStringLiteral("yyyy/MM/dd")).isValid()) {
        throw std::invalid_argument("date not written yyyy/mm/dd: " + monthEndDate.toStdString());
    }
    const Lines l = withTotals(linesOf(readCents(db, VatSources::OpenMonth())));
    Transaction tx(db);
    execSql(db, QStringLiteral("DELETE FROM tMonthVatReport WHERE strMonth = ?"), {month});
    writeRows(db, l, month, monthEndDate);
    // The history's last keys before this month's rows move there.
    QStringList keys;
    for (const char* t : kHistoryTables) {
        keys << QStringLiteral("%1Key = (SELECT COALESCE(MAX(%2IR), 0) FROM t%2)")
                    .arg(QStringLiteral("lng") + QLatin1String(t).mid(5), QLatin1String(t));
    }
    execSql(db,
            QStringLiteral("UPDATE tMonthVatReport SET %1 WHERE strMonth = ?")
                .arg(keys.join(QStringLiteral(", "))),
            {month});
    tx.commit();
    return sumsOf(l);
}

// A closed month never changes: its month end kept the report it closed
// (tMonthVatReport), and a period shows the kept reports of the month ends
// dated within it, each line added over the months (each month's totals are
// sums of its lines, so the added totals are the sums of the added lines).
//
// Months closed before the reports were kept have none. For them the report
// is computed from the history rows dated within the period, with today's
// partners, horses and owners' VAT setting (the history keeps none of its
// own). Only the history rows that were there before the earliest kept
// month's rows moved in (keys up to those it noted) count there: the later
// rows belong to months whose report was kept, whatever their dates.
VatSums ComputeClosedMonthsVatReport(Database& db, const QString& from, const QString& to) {
    Lines l;
    {
        Query q(db, QStringLiteral("SELECT intGroup, intGroupOrder, dblTotal FROM tMonthVatReport "
                                   "WHERE dteDate >= ? AND dteDate <= ?"),
                {from, to});
        q.exec();
        while (q.next()) {
            l[{int(q.lng(0)), int(q.lng(1))}] += ToCents(q.dbl(2));
        }
    }
    std::map<QString, qint64> limits;
    {
        Query q(db, QStringLiteral("SELECT lngOwnerChargeKey, lngOwnerCreditKey, "
                                   "lngHorseChargeKey, lngHorseCreditKey FROM tMonthVatReport "
                                   "ORDER BY strMonth, MonthVatReportIR LIMIT 1"));
        q.exec();
        if (q.next()) {
            for (int i = 0; i < 4; ++i) {
                limits[QStringLiteral("t") + QLatin1String(kHistoryTables[i])] = q.lng(i);
            }
        }
    }
    if (from <= to) {
        const VatCents earlier = readCents(db, VatSources::ClosedMonths(from, to), limits);
        for (const auto& [key, cents] : linesOf(earlier)) {
            l[key] += cents;
        }
    }
    const Lines all = withTotals(l);
    refillScratch(db, all);
    return sumsOf(all);
}

ReportQuery VatReportStatement() {
    return ReportQuery(QStringLiteral("SELECT ") + CompanyColumnsSql() +
                       QStringLiteral(", tmpVatReport.strDescription, tmpVatReport.dblTotal, "
                                      "tmpVatReport.intGroup, tmpVatReport.intGroupOrder, "
                                      "(CASE WHEN tmpVatReport.intGroupOrder = 9 THEN 1 END) AS "
                                      "IsTotal, (CASE WHEN tmpVatReport.intGroupOrder <> 9 THEN 1 "
                                      "END) AS IsLine "
                                      "FROM tmpVatReport ORDER BY tmpVatReport.intGroup, "
                                      "tmpVatReport.intGroupOrder"));
}

}  // namespace kelvo
