#include "reports/VatReport.h"

#include <stdexcept>

#include "db/Database.h"
#include "ledger/Ledger.h"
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

class SumReader {
  public:
    SumReader(Database& db, const VatSources& s) : m_db(db), m_s(s) {
        for (const QString* t : {&s.ownerCharge, &s.ownerCredit, &s.horseCharge, &s.horseCredit}) {
            if (!isLedgerTable(*t)) {
                throw std::invalid_argument("not a ledger table: " + t->toStdString());
            }
        }
    }

    // Sum of an owner table's amounts with the given VAT flag, leaving out
    // one account (0: none).
    double owner(const QString& table, bool vat, int leaveOutAccount) {
        QString sql = QStringLiteral("SELECT SUM(%1.dblAmount) FROM %1 WHERE ").arg(table) +
                      flag(table + QStringLiteral(".bVATCharge"), vat);
        if (leaveOutAccount != 0) {
            sql +=
                QStringLiteral(" AND %1.refGLAccountNameID <> %2").arg(table).arg(leaveOutAccount);
        }
        return sum(sql, table);
    }

    // Sum of the charged owners' shares of a horse table's amounts with the
    // given VAT flag; a horse without partnership rows adds nothing.
    double horse(const QString& table, bool vat) {
        const QString sql =
            QStringLiteral(
                "SELECT SUM(%1.dblAmount * tHorseOwner.dblPercentage / 100) FROM %1 "
                "INNER JOIN tHorseOwner ON %1.refHorseID = tHorseOwner.refHorseID "
                "WHERE ")
                .arg(table) +
            flag(table + QStringLiteral(".bVATCharge"), vat) + QStringLiteral(" AND ") +
            JetTrue(QStringLiteral("tHorseOwner.bCharge"));
        return sum(sql, table);
    }

  private:
    static QString flag(const QString& column, bool value) {
        return value ? JetTrue(column) : JetFalse(column);
    }
    double sum(QString sql, const QString& table) {
        QVariantList values;
        if (!m_s.from.isEmpty()) {
            sql += QStringLiteral(" AND %1.dteDate >= ?").arg(table);
            values << m_s.from;
        }
        if (!m_s.to.isEmpty()) {
            sql += QStringLiteral(" AND %1.dteDate <= ?").arg(table);
            values << m_s.to;
        }
        Query q(m_db, sql);
        for (const QVariant& v : values) {
            q.bind(v);
        }
        q.exec();
        return q.next() ? q.dbl(0) : 0.0;
    }

    Database& m_db;
    const VatSources& m_s;
};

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
    SumReader r(db, sources);
    VatSums s;
    s.ownerChargesVat = r.owner(sources.ownerCharge, true, 0);
    s.horseChargesVat = r.horse(sources.horseCharge, true);
    s.ownerCreditsVat = r.owner(sources.ownerCredit, true, 0);
    s.horseCreditsVat = r.horse(sources.horseCredit, true);
    s.ownerChargesNonVat = r.owner(sources.ownerCharge, false, kInterestAccount);
    s.horseChargesNonVat = r.horse(sources.horseCharge, false);
    s.ownerCreditsNonVat = r.owner(sources.ownerCredit, false, kReceiptsAccount);
    s.horseCreditsNonVat = r.horse(sources.horseCredit, false);
    return s;
}

VatSums ComputeVatReport(Database& db, const VatSources& sources) {
    const VatSums s = ReadVatSums(db, sources);
    const double r = GetVatRate(db);
    const double a = s.ownerChargesVat, b = s.horseChargesVat;
    const double c = s.ownerCreditsVat, d = s.horseCreditsVat;
    const double v = a + b - c - d;
    const double nonVat =
        s.ownerChargesNonVat + s.horseChargesNonVat - s.ownerCreditsNonVat - s.horseCreditsNonVat;
    struct Row {
        int group;
        int order;
        const char* description;
        double total;
    };
    const Row rows[] = {
        {1, 1, "Vatable Owner Charges", a},
        {1, 2, "VAT on Owner Charges", a * r},
        {1, 9, "Total Vatable Owner Charges", a + a * r},
        {2, 1, "Vatable Horse Charges", b},
        {2, 2, "VAT on Horse Charges", b * r},
        {2, 9, "Total Vatable Horse Charges", b + b * r},
        {3, 1, "Vatable Owner Credits", -c},
        {3, 2, "VAT on Owner Credits", -c * r},
        {3, 9, "Total Vatable Owner Credits", -c - c * r},
        {4, 1, "Vatable Horse Credits", -d},
        {4, 2, "VAT on Horse Credits", -d * r},
        {4, 9, "Total Vatable Horse Credits", -d - d * r},
        {5, 1, "Total Vatable Charges and Credits", v},
        {5, 2, "Total Output VAT", v * r},
        {5, 9, "Total Vatable Sales, Incl VAT", v + v * r},
        {6, 1, "Owner Charges - Non Vatable (Excl Interest)", s.ownerChargesNonVat},
        {6, 2, "Horse Charges - Non Vatable", s.horseChargesNonVat},
        {6, 3, "Owner Credits - Non Vatable (Excl Receipts)", -s.ownerCreditsNonVat},
        {6, 4, "Horse Credits - Non Vatable", -s.horseCreditsNonVat},
        {6, 9, "Total Non Vatable Sales", nonVat},
    };
    Transaction tx(db);
    execSql(db, QStringLiteral("DELETE FROM tmpVatReport"));
    Query insert(db, QStringLiteral("INSERT INTO tmpVatReport (strDescription, dblTotal, intGroup, "
                                    "intGroupOrder) VALUES (:d, :t, :g, :o)"));
    for (const Row& row : rows) {
        insert.bind(QStringLiteral(":d"), QString::fromUtf8(row.description))
            .bind(QStringLiteral(":t"), row.total)
            .bind(QStringLiteral(":g"), row.group)
            .bind(QStringLiteral(":o"), row.order)
            .exec();
    }
    tx.commit();
    return s;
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
