/*
 * Builds the SQL statements behind the invoice reports and post-processes their rows for printing.
 * invoiceSelect makes one select list and LEFT JOIN for the owner-invoice statements, over either
 * the tmp scratch tables or the stored tInvoice tables. Each public statement adds its own WHERE
 * with bound values and the same ordering by invoice key, then item key. AddInvoicePrintColumns
 * relies on that ordering: it walks each invoice's adjacent rows and appends per-row and
 * per-invoice print columns computed in whole cents. HorseInvoiceStatement stands apart as a union
 * of one horse's charges and credits.
 */
#include "reports/InvoiceStatements.h"

#include <QStringList>
#include <cmath>

#include "reports/JetSql.h"
#include "reports/ReportFormat.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

QString companyColumn(const QString& expression, const QString& alias) {
    // A scalar subquery per value puts the company's data on every row without joining tCompany.
    // Only the row with the lowest CompanyIR is read.
    return QStringLiteral("(SELECT %1 FROM tCompany ORDER BY tCompany.CompanyIR LIMIT 1) AS %2")
        .arg(expression, alias);
}

// The select list and FROM part shared by the three owner-invoice statements,
// over tmpInvoice/tmpInvoiceItem or tInvoice/tInvoiceItem.
QString invoiceSelect(const QString& invoice, const QString& item) {
    QStringList address;
    // Five postal address parts separated by two blanks, concatenated by JetConcat into one
    // PostalAddress.
    for (int i = 1; i <= 5; ++i) {
        if (i > 1) {
            address << QStringLiteral("'  '");
        }
        address << QStringLiteral("tCompany.strPostAddress%1").arg(i);
    }
    const QString i = invoice + QLatin1Char('.');
    const QString l = item + QLatin1Char('.');
    QStringList cols;
    cols << CompanyColumnsSql()
         << companyColumn(JetConcat(address), QStringLiteral("PostalAddress"))
         << companyColumn(QStringLiteral("tCompany.strPhone1"), QStringLiteral("strPhone1"))
         << companyColumn(QStringLiteral("tCompany.strFax"), QStringLiteral("strFax"))
         << companyColumn(QStringLiteral("tCompany.strCell"), QStringLiteral("strCell"))
         << companyColumn(QStringLiteral("tCompany.strEmail"), QStringLiteral("strEmail"))
         << companyColumn(QStringLiteral("tCompany.strVATNo"), QStringLiteral("strVatNo"));
    // Callers find columns by name, not position: AddInvoicePrintColumns and renderInvoice look up
    // lngInvoiceNo, refOwnerID, strSurname and others.
    for (const char* c : {"lngInvoiceNo", "dblOpeningBalance", "dteInvoiceDate"}) {
        cols << i + QLatin1String(c);
    }
    for (const char* c : {"strHorseName", "dteDate", "strDescription", "dblDebit", "dblCredit",
                          "strVatIndicator"}) {
        cols << l + QLatin1String(c);
    }
    for (const char* c : {"dblClosingBalance", "dblNinety", "dblSixty", "dblThirty", "dblCurrent",
                          "strPostAddress1", "strPostAddress2", "strPostAddress3",
                          "strPostAddress4", "strPostAddress5", "refOwnerID", "strVATNoOwner",
                          "strTitle", "strInitials", "strSurname"}) {
        cols << i + QLatin1String(c);
    }
    // OwnerName reads like "Mr. J Smith". Owner reads like "Smith, Mr. John  (17)", with the owner
    // key in brackets.
    cols << JetConcat({i + QStringLiteral("strTitle"), QStringLiteral("'. '"),
                       i + QStringLiteral("strInitials"), QStringLiteral("' '"),
                       i + QStringLiteral("strSurname")}) +
                QStringLiteral(" AS OwnerName")
         << l + QStringLiteral("InvoiceItemIR")
         << JetConcat({i + QStringLiteral("strSurname"), QStringLiteral("', '"),
                       i + QStringLiteral("strTitle"), QStringLiteral("'. '"),
                       i + QStringLiteral("strFName"), QStringLiteral("'  ('"),
                       i + QStringLiteral("refOwnerID"), QStringLiteral("')'")}) +
                QStringLiteral(" AS Owner");
    for (const char* c : {"dblVExcl", "dblVVat", "dblNV", "dblTotal"}) {
        cols << i + QLatin1String(c);
    }
    // InvoiceIR is exposed as InvoiceKey, the column that AddInvoicePrintColumns and renderScratch
    // group rows by.
    cols << i + QStringLiteral("InvoiceIR AS InvoiceKey");
    // The invoice with its lines; an invoice without lines still gives a row.
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM %1 LEFT JOIN %2 ON %2.refInvoiceID = %1.InvoiceIR ")
               .arg(invoice, item);
}

// %1 is the invoice table and %2 the item table. Sorting by invoice key keeps each invoice's rows
// adjacent, and the item key fixes line order within it.
const QString kOrder = QStringLiteral("ORDER BY %1.InvoiceIR, %2.InvoiceItemIR");

}  // namespace

ReportQuery CurrentInvoiceStatement() {
    return ReportQuery(
        invoiceSelect(QStringLiteral("tmpInvoice"), QStringLiteral("tmpInvoiceItem")) +
        kOrder.arg(QStringLiteral("tmpInvoice"), QStringLiteral("tmpInvoiceItem")));
}

ReportQuery CurrentInvoiceStatement(qint64 fromKey, qint64 toKey) {
    // Both ends are inclusive. renderScratch passes the first and last keys of a sorted batch.
    return ReportQuery(
        invoiceSelect(QStringLiteral("tmpInvoice"), QStringLiteral("tmpInvoiceItem")) +
            QStringLiteral("WHERE tmpInvoice.InvoiceIR BETWEEN ? AND ? ") +
            kOrder.arg(QStringLiteral("tmpInvoice"), QStringLiteral("tmpInvoiceItem")),
        {fromKey, toKey});
}

ReportQuery HistoryInvoiceStatement(const QString& from, const QString& to,
                                    const std::vector<qint64>& ownerIds) {
    // The dates are bound, while the owner keys are written into the statement through KeyList.
    return ReportQuery(invoiceSelect(QStringLiteral("tInvoice"), QStringLiteral("tInvoiceItem")) +
                           QStringLiteral("WHERE tInvoice.dteInvoiceDate BETWEEN ? AND ? AND "
                                          "tInvoice.refOwnerID IN (%1) ")
                               .arg(KeyList(ownerIds)) +
                           kOrder.arg(QStringLiteral("tInvoice"), QStringLiteral("tInvoiceItem")),
                       {from, to});
}

ReportQuery MonthEndInvoiceStatement(qint64 firstInvoiceIR) {
    // Every stored invoice from firstInvoiceIR upward.
    return ReportQuery(invoiceSelect(QStringLiteral("tInvoice"), QStringLiteral("tInvoiceItem")) +
                           QStringLiteral("WHERE tInvoice.InvoiceIR >= ? ") +
                           kOrder.arg(QStringLiteral("tInvoice"), QStringLiteral("tInvoiceItem")),
                       {firstInvoiceIR});
}

ReportQuery HorseInvoiceStatement(qint64 horseId) {
    // Charges come with a positive amount and Code 0, credits negated with Code 1. ORDER BY 1, 6,
    // 7 sorts by date, then puts a day's charges before its credits, then sorts by their own key.
    // Each leg binds horseId, hence two values.
    return ReportQuery(
        QStringLiteral(
            "SELECT c.dteDate, c.refHorseID, tHorse.strName AS HorseName, c.strDescription, "
            "c.dblAmount, 0 AS Code, c.GLHorseChargeIR AS IR, c.bVATCharge, ") +
            CompanyColumnsSql() +
            QStringLiteral(
                " FROM tGLHorseCharge AS c INNER JOIN tHorse ON c.refHorseID = tHorse.HorseIR "
                "WHERE c.refHorseID = ? "
                "UNION ALL SELECT r.dteDate, r.refHorseID, tHorse.strName AS HorseName, "
                "r.strDescription, -r.dblAmount, 1 AS Code, r.GLHorseCreditIR AS IR, "
                "r.bVATCharge, ") +
            CompanyColumnsSql() +
            QStringLiteral(
                " FROM tGLHorseCredit AS r INNER JOIN tHorse ON r.refHorseID = tHorse.HorseIR "
                "WHERE r.refHorseID = ? ORDER BY 1, 6, 7"),
        {horseId, horseId});
}

bool IsOwnerInvoiceReport(const QString& definition) {
    static const QStringList names = {
        QStringLiteral("crInvoice"),         QStringLiteral("crNoHeadingInvoice"),
        QStringLiteral("crInvoiceMonthEnd"), QStringLiteral("crNoHeadingInvoiceMonthEnd"),
        QStringLiteral("HisInvoice"),        QStringLiteral("HisNoHeadingInvoice")};
    // Matches these six layout names regardless of letter case.
    return names.contains(definition, Qt::CaseInsensitive);
}

void AddInvoicePrintColumns(ReportData& data) {
    auto col = [&](const char* name) { return data.column(QLatin1String(name)); };
    const int cKey = col("InvoiceKey"), cLabel = col("strHorseName"), cDebit = col("dblDebit"),
              cCredit = col("dblCredit"), cMark = col("strVatIndicator"),
              cDesc = col("strDescription"), cItem = col("InvoiceItemIR"), cNV = col("dblNV"),
              cTitle = col("strTitle"), cInitials = col("strInitials"),
              cSurname = col("strSurname");
    const int cAges[] = {col("dblCurrent"), col("dblThirty"), col("dblSixty"), col("dblNinety")};
    // Without the key, horse label, debit, credit or item column, the data is left unchanged and
    // no columns are added.
    if (cKey < 0 || cLabel < 0 || cDebit < 0 || cCredit < 0 || cItem < 0) {
        return;
    }
    // Amounts in whole cents as a two-decimal format prints them.
    auto cents = [](const QVariant& v) -> qint64 {
        return v.isNull() ? 0 : std::llround(RoundForFormat(v.toDouble(), 2) * 100);
    };
    auto money = [](qint64 c) { return QVariant(double(c) / 100.0); };

    const QStringList added = {QStringLiteral("AddressName"), QStringLiteral("IsLine"),
                               QStringLiteral("IsTotalLine"), QStringLiteral("PrintTotal"),
                               QStringLiteral("PrintVExcl"),  QStringLiteral("PrintVat"),
                               QStringLiteral("PrintNV"),     QStringLiteral("PrintTotalDue"),
                               QStringLiteral("PrintClosing")};
    // The nine print columns are appended after the fetched ones; first is their starting index.
    const int first = int(data.columns.size());
    data.columns << added;
    const int cAddressName = first, cIsLine = first + 1, cIsTotal = first + 2,
              cPrintTotal = first + 3, cVExcl = first + 4, cVat = first + 5, cNVOut = first + 6,
              cDue = first + 7, cClosing = first + 8;

    size_t start = 0;
    while (start < data.rows.size()) {
        size_t end = start;
        const QVariant key = data.rows[start].value(cKey);
        while (end < data.rows.size() && data.rows[end].value(cKey) == key) {
            ++end;
        }
        qint64 vexcl = 0, vat = 0, block = 0;
        for (size_t r = start; r < end; ++r) {
            QVariantList& row = data.rows[r];
            row.reserve(data.columns.size());
            // Pads each row to the new width so the appended columns can be assigned.
            while (row.size() < data.columns.size()) {
                row << QVariant();
            }
            const bool hasLine = !row.value(cItem).isNull();
            const bool horseLine = !row.value(cLabel).toString().trimmed().isEmpty();
            const bool debit = !row.value(cDebit).isNull();
            const bool credit = !row.value(cCredit).isNull();
            // A horse line with a credit and no debit is that horse's total line. Any other row
            // with an item is an ordinary line. A row without an item (an invoice with no lines,
            // through the LEFT JOIN) is neither.
            const bool total = hasLine && horseLine && !debit && credit;
            row[cIsLine] = hasLine && !total ? 1 : 0;
            row[cIsTotal] = total ? 1 : 0;
            if (row.value(cMark).toString() == QLatin1String("*")) {
                vexcl += cents(row.value(cDebit));
            }
            // VAT comes either from an owner-level line with both debit and credit, or from an
            // unmarked horse line with exactly that description.
            const bool ownerVat = !horseLine && debit && credit;
            const bool horseVat =
                horseLine && debit && !credit &&
                row.value(cDesc).toString() == QLatin1String("VAT on items marked *") &&
                row.value(cMark).toString().isEmpty();
            if (ownerVat || horseVat) {
                vat += cents(row.value(cDebit));
            }
            // block runs over a horse's debits and resets after its total line or any non-horse
            // line. For example, horse lines of 100.00 and 50.00 give the following total line a
            // PrintTotal of 150.00.
            if (horseLine && debit) {
                block += cents(row.value(cDebit));
            }
            if (total) {
                row[cPrintTotal] = money(block);
            } else if (credit) {
                row[cPrintTotal] = row.value(cCredit);
            }
            if (!horseLine || total) {
                block = 0;
            }
            QStringList name;
            // Joins the non-empty trimmed parts with single blanks, so "Mr", "" and "Smith" give
            // "Mr Smith".
            for (int c : {cTitle, cInitials, cSurname}) {
                const QString part = c >= 0 ? row.value(c).toString().trimmed() : QString();
                if (!part.isEmpty()) {
                    name << part;
                }
            }
            row[cAddressName] = name.join(QLatin1Char(' '));
        }
        // These values repeat on every row of the invoice, so they are read from its first row.
        // closing adds the four age buckets; for example, current 100.00 and thirty 50.00 give
        // 150.00.
        const qint64 nv = cNV >= 0 ? cents(data.rows[start].value(cNV)) : 0;
        qint64 closing = 0;
        for (int c : cAges) {
            closing += c >= 0 ? cents(data.rows[start].value(c)) : 0;
        }
        // The second pass writes the invoice-wide totals on every row. The total due is
        // VAT-exclusive plus VAT plus NV.
        for (size_t r = start; r < end; ++r) {
            QVariantList& row = data.rows[r];
            row[cVExcl] = money(vexcl);
            row[cVat] = money(vat);
            row[cNVOut] = money(nv);
            row[cDue] = money(vexcl + vat + nv);
            row[cClosing] = money(closing);
        }
        start = end;
    }
}

}  // namespace kelvo
