// The one CSV writer: texts a spreadsheet would run as formulas are guarded
// with an apostrophe, numbers stay numbers, cells are quoted as CSV needs;
// the same through a report's CSV and the invoice export's index.
#include <QDir>
#include <QFile>

#include "LedgerReportSupport.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "reports/CsvWriter.h"
#include "reports/InvoiceExport.h"
#include "reports/JournalStatements.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDefinition.h"

namespace kelvo::test {
namespace {

struct GuardCase {
    const char* text;
    const char* cell;  // as written into the file
};

// Each character a spreadsheet starts a formula with, numbers that must stay
// numbers, names that merely start like a number, and CSV's own characters.
const GuardCase kGuardCases[] = {
    {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
    {"+SUM(1+2)", "'+SUM(1+2)"},
    {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
    {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
    {"\t=1+2", "'\t=1+2"},
    {"\r=1+2", "\"'\r=1+2\""},
    {"-Smith", "'-Smith"},
    {"-", "'-"},
    {"+27 11 555 0101", "'+27 11 555 0101"},
    {"-1.2.3", "'-1.2.3"},
    {"-.5", "'-.5"},
    {"=HYPERLINK(\"http://x.example\",\"a, b\")",
     "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"a, b\"\")\""},
    {"-1541.68", "-1541.68"},
    {"1541.68", "1541.68"},
    {"-12", "-12"},
    {"0", "0"},
    {"0.5", "0.5"},
    {"Smith", "Smith"},
    {"Smith-Jones", "Smith-Jones"},
    {"O'Brien, \"Paddy\"", "\"O'Brien, \"\"Paddy\"\"\""},
    {"Line one\nLine two", "\"Line one\nLine two\""},
    {"", ""},
};

TEST(CsvWriter, GuardsFormulasAndKeepsNumbers) {
    for (const GuardCase& c : kGuardCases) {
        EXPECT_EQ(CsvText(QString::fromUtf8(c.text)), QString::fromUtf8(c.cell)) << c.text;
    }
}

TEST(CsvWriter, TypedValuesAreNumbersOrTexts) {
    EXPECT_EQ(CsvValue(QVariant(-1541.68)), QStringLiteral("-1541.68"));
    EXPECT_EQ(CsvValue(QVariant(qlonglong(-7))), QStringLiteral("-7"));
    EXPECT_EQ(CsvValue(QVariant(-0.00001)), QStringLiteral("-1e-05"));  // a number all the same
    EXPECT_EQ(CsvValue(QVariant(QStringLiteral("-7"))), QStringLiteral("-7"));
    EXPECT_EQ(CsvValue(QVariant(QStringLiteral("=1+2"))), QStringLiteral("'=1+2"));
    EXPECT_EQ(CsvValue(QVariant()), QString());
    EXPECT_EQ(CsvNumber(-1541.68, 2), QStringLiteral("-1541.68"));
    EXPECT_EQ(CsvNumber(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(CsvNumber(250, 2), QStringLiteral("250.00"));

    CsvWriter csv;
    csv.addHeadings({QStringLiteral("Name"), QStringLiteral("=Total")});
    csv.addRow({CsvText(QStringLiteral("-Smith")), CsvNumber(-3.5, 2)});
    EXPECT_EQ(csv.data(), QByteArray("Name,'=Total\r\n'-Smith,-3.50\r\n"));
}

// RFC 4180 cells of one CSV file (quotes doubled inside quoted cells; line
// breaks inside quoted cells belong to the cell).
std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == '\n') {
            row << cell;
            cell.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            cell += ch;
        }
    }
    EXPECT_TRUE(cell.isEmpty() && row.isEmpty()) << "the file ends inside a line";
    return rows;
}

class CsvFiles : public LedgerReportTest {};

// The owner charges journal: owners' surnames and descriptions as the table
// has them, amounts (negative ones too) as numbers.
TEST_F(CsvFiles, TheReportCsvGuardsTextsAndKeepsAmounts) {
    const qint64 account = addAccount(QStringLiteral("@Training"));
    std::vector<std::pair<qint64, const GuardCase*>> owners;
    int day = 1;
    for (const GuardCase& c : kGuardCases) {
        if (QString::fromUtf8(c.text).trimmed().isEmpty() ||
            QString::fromUtf8(c.text).contains(QLatin1Char('\r'))) {
            continue;  // a surname is trimmed; the description carries these
        }
        const qint64 owner = addOwner(QString::fromUtf8(c.text), QStringLiteral("X"));
        addOwnerRow(QStringLiteral("tGLOwnerCharge"), owner, account, -1541.68, false,
                    QStringLiteral("2011/05/%1").arg(day++, 2, 10, QLatin1Char('0')),
                    QString::fromUtf8(c.text));
        owners.push_back({owner, &c});
    }
    const ReportDefinition layout = LoadReportDefinition(QStringLiteral("crDetailedOwnerCharges"));
    const ReportData data = FetchReportData(db, JournalStatement(Journal::DetailedOwnerCharges));
    const QString path = outDir() + QStringLiteral("/charges.csv");
    QString error;
    ASSERT_TRUE(WriteReportCsv(layout, data, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const std::vector<QStringList> rows = parseCsv(text);
    ASSERT_EQ(rows.size(), owners.size() + 1);
    EXPECT_EQ(rows[0].join(QLatin1Char('|')),
              QStringLiteral("Owner Code|Surname|Date|Description|Account|Amount"));
    int checked = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        ASSERT_EQ(row.size(), 6) << text.toStdString();
        for (const auto& [owner, c] : owners) {
            if (row[0] != QString::number(owner)) {
                continue;
            }
            // The cell as a spreadsheet reads it: the guarded text, or the number.
            const QString cell = parseCsv(QString::fromUtf8(c->cell) + "\r\n").front().front();
            EXPECT_EQ(row[1], cell) << c->text;
            EXPECT_EQ(row[3], cell) << c->text;
            ++checked;
        }
        EXPECT_EQ(row[4], QStringLiteral("'@Training"));
        EXPECT_EQ(row[5], QStringLiteral("-1541.68"));  // a number, not guarded
    }
    EXPECT_EQ(checked, int(owners.size()));
    EXPECT_TRUE(text.contains(QStringLiteral(",\"'=HYPERLINK(")));
}

// The invoice index: owners' names guarded, balances (negative ones too) as
// numbers.
TEST_F(CsvFiles, TheInvoiceIndexGuardsNamesAndKeepsBalances) {
    const qint64 formula = addOwner(QStringLiteral("=cmd|' /C calc'!A0"), QString());
    const qint64 dash = addOwner(QStringLiteral("-Smith"), QString());
    OwnerEntry e;
    e.accountNameId = 4;
    e.description = QStringLiteral("Livery");
    e.date = QStringLiteral("2011/05/02");
    e.ownerId = formula;
    e.amount = 250;
    PostOwnerCharge(db, e);
    e.ownerId = dash;
    e.amount = 1541.68;
    e.accountNameId = kReceipts;
    e.description = QStringLiteral("Paid in advance");
    PostOwnerCredit(db, e);
    BuildInvoiceScratch(db, {formula, dash}, QStringLiteral("2011/05/31"));
    const QString folder = outDir() + QStringLiteral("/invoices");
    ASSERT_TRUE(QDir().mkpath(folder));
    const InvoiceExportResult r = ExportInvoiceScratch(db, folder, {}, 1);
    ASSERT_EQ(r.invoices, 2);
    QFile f(r.indexPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Invoice No,Owner Code,Owner,Balance,E-mail To,PDF,E-mail File,Note\r\n")));
    const std::vector<QStringList> rows = parseCsv(text);
    ASSERT_EQ(rows.size(), 3u) << text.toStdString();
    // Invoice number (in surname order), owner code, name, balance as the
    // file holds them.
    EXPECT_EQ(rows[1].mid(0, 4),
              (QStringList{"1", QStringLiteral("%1").arg(dash, 5, 10, QLatin1Char('0')),
                           "'-Smith", "-1541.68"}))
        << text.toStdString();
    EXPECT_EQ(rows[2].mid(0, 4),
              (QStringList{"2", QStringLiteral("%1").arg(formula, 5, 10, QLatin1Char('0')),
                           "'=cmd|' /C calc'!A0", "250.00"}));
    EXPECT_TRUE(text.contains(QStringLiteral(",'-Smith,-1541.68,"))) << text.toStdString();
}

}  // namespace
}  // namespace kelvo::test
