// Export to CSV: a grouped report's rows parsed back and summed.
#include <QFile>

#include "LedgerReportSupport.h"
#include "reports/JournalStatements.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDefinition.h"

namespace kelvo::test {
namespace {

// RFC 4180 fields of one line (quotes doubled inside quoted fields).
QStringList parseCsvLine(const QString& line) {
    // Adds journal rows through the ledger fixture, fetches them with the detailed owner charges
    // statement and exports them with ReportCsv against the crDetailedOwnerCharges definition. The
    // bytes are split on CRLF and each line is parsed with parseCsvLine. The test checks the
    // heading, the rows' order, the quoting of commas and quotes, and unformatted amounts. It also
    // checks that WriteReportCsv writes the same bytes and reports failure for a path inside a
    // missing folder.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and its second half is
            // skipped.
            if (ch == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                // A single quote ends the quoted part; any later characters still join the same
                // field.
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote outside quotes opens a quoted part, and the mark itself is not kept:
            // a,"b,""c""" gives a and b,"c".
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            // A comma splits fields only outside quotes.
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    // The last field is added even when empty, so a trailing comma gives an empty last field and
    // an empty line gives one empty field.
    fields << field;
    return fields;
}

class ReportCsv : public LedgerReportTest {};

TEST_F(ReportCsv, GroupedJournalRowsComeOutInPrintOrderAndAddUp) {
    // The surname holds a comma and quotes, so the export must quote the field and double the
    // quotes.
    const qint64 obrien = addOwner(QStringLiteral("O'Brien, \"Paddy\""), QStringLiteral("P"));
    const qint64 smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
    const qint64 training = addAccount(QStringLiteral("Training"));
    const QString t = QStringLiteral("tGLOwnerCharge");
    addOwnerRow(t, smith, training, 1234.5, true, QStringLiteral("2011/05/02"),
                QStringLiteral("Gallops"));
    addOwnerRow(t, obrien, training, 0.1, false, QStringLiteral("2011/05/03"),
                QStringLiteral("Line one, \"two\""));
    addOwnerRow(t, obrien, training, 0.2, false, QStringLiteral("2011/05/01"),
                QStringLiteral("Vet"));

    const ReportData data = FetchReportData(db, JournalStatement(Journal::DetailedOwnerCharges));
    const QByteArray csv =
        kelvo::ReportCsv(LoadReportDefinition(QStringLiteral("crDetailedOwnerCharges")), data);
    // Every line ends with CRLF, so the split leaves an empty piece after the last one.
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);  // heading, three rows, the empty rest after the last line end
    EXPECT_EQ(lines[4], QString());
    const QStringList heading = parseCsvLine(lines[0]);
    EXPECT_EQ(heading, (QStringList{QStringLiteral("Owner Code"), QStringLiteral("Surname"),
                                    QStringLiteral("Date"), QStringLiteral("Description"),
                                    QStringLiteral("Account"), QStringLiteral("Amount")}));
    const QStringList first = parseCsvLine(lines[1]);
    EXPECT_EQ(first, (QStringList{QString::number(obrien), QStringLiteral("O'Brien, \"Paddy\""),
                                  QStringLiteral("2011/05/01"), QStringLiteral("Vet"),
                                  QStringLiteral("Training"), QStringLiteral("0.20")}));
    EXPECT_EQ(parseCsvLine(lines[2]).value(3), QStringLiteral("Line one, \"two\""));
    // Unformatted amounts with a dot: no thousands separator.
    EXPECT_EQ(parseCsvLine(lines[3]).value(5), QStringLiteral("1234.50"));
    // Sums the Amount column: 0.2 + 0.1 + 1234.5 = 1234.8, within floating-point error.
    double total = 0;
    for (int i = 1; i <= 3; ++i) {
        bool ok = false;
        total += parseCsvLine(lines[i]).value(5).toDouble(&ok);
        EXPECT_TRUE(ok) << i;
    }
    EXPECT_NEAR(total, 1234.8, 1e-9);

    // The file is written whole.
    const QString path = dataDir() + QStringLiteral("/journal.csv");
    QString error;
    // WriteReportCsv reports success through its result and puts the reason in error when it
    // fails.
    ASSERT_TRUE(WriteReportCsv(LoadReportDefinition(QStringLiteral("crDetailedOwnerCharges")), data,
                               path, &error))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes that ReportCsv returned.
    EXPECT_EQ(f.readAll(), csv);
    // A folder that does not exist makes the write fail rather than create the folder.
    EXPECT_FALSE(WriteReportCsv(LoadReportDefinition(QStringLiteral("crDetailedOwnerCharges")),
                                data, dataDir() + QStringLiteral("/no/such/folder/x.csv"), &error));
}

}  // namespace
}  // namespace kelvo::test
