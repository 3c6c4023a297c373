/*
 * Helpers shared by the report tests: a fixed print time, writing a laid-out document to PDF and
 * reading its text back through the external pdftotext tool, small text filters for assertions,
 * and ReportTest's methods that put a company, owners, horses and movements into the test
 * database. A typical check lays out or builds a report, writes it with WriteReportPdf into a
 * temporary folder, reads it with PdfText and then searches the Simplified text. Failures here are
 * reported with non-fatal checks, so a test carries on with empty text and fails on its own
 * assertions.
 */
#include "ReportTestSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace kelvo::test {

QDateTime TestPrintedAt() {
    return QDateTime(QDate(2011, 5, 15), QTime(14, 30));
}

QString PdfText(const QString& pdfPath) {
    QProcess p;
    // The "-" argument sends the text to standard output, which is read below once the process
    // ends.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // Waits up to 60 seconds; a timeout, crash or non-zero exit adds a failure and returns empty
    // text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdfPath.toStdString() << ": "
                      << p.readAllStandardError().toStdString() << p.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& text) {
    // pdftotext writes a form feed after each page, so their count is the page count.
    return int(text.count(QLatin1Char('\f')));
}

QStringList LinesWith(const QString& text, const QString& needle) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(needle)) {
            out << line;
        }
    }
    return out;
}

QString Simplified(const QString& text) {
    QStringList lines;
    // Works line by line so the line breaks of the -layout text survive; only the padding inside
    // each line collapses.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines << line.simplified();
    }
    return lines.join(QLatin1Char('\n'));
}

QString DocumentText(const ReportDocument& document, const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QString error;
    // A failed write is only an EXPECT, so PdfText still runs and reports the unreadable file as
    // well.
    EXPECT_TRUE(WriteReportPdf(document, path, &error)) << error.toStdString();
    return PdfText(path);
}

qint64 ReportTest::addCompany(const QString& name, const QString& logoPath) {
    // insertRow returns the new row's id, which callers pass on to horses and movements.
    return insertRow(
        db, QStringLiteral("tCompany"),
        {{QStringLiteral("strName"), name}, {QStringLiteral("strLogoPath"), logoPath}});
}

qint64 ReportTest::addOwner(const QString& surname, const QString& initials,
                            const QString& firstName, const QString& title) {
    // Each owner gets a fixed phone number and an email built from the surname, lowercased without
    // blanks.
    return insertRow(db, QStringLiteral("tOwner"),
                     {{QStringLiteral("strSurname"), surname},
                      {QStringLiteral("strInitials"), initials},
                      {QStringLiteral("strFName"), firstName},
                      {QStringLiteral("strTitle"), title},
                      {QStringLiteral("strPhone1"), QStringLiteral("021 555 0101")},
                      {QStringLiteral("strEmail"), surname.toLower().remove(QLatin1Char(' ')) +
                                                       QStringLiteral("@example.com")}});
}

void ReportTest::setAges(qint64 owner, double current, double thirty, double sixty, double ninety) {
    // Sets the four aged balances of one owner, found by its OwnerIR value.
    updateRow(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), owner,
              {{QStringLiteral("dblCurrent"), current},
               {QStringLiteral("dblThirty"), thirty},
               {QStringLiteral("dblSixty"), sixty},
               {QStringLiteral("dblNinety"), ninety}});
}

qint64 ReportTest::addHorse(const QString& name, bool active, const QString& passport) {
    // yesNo turns the flag into the column's stored yes/no value.
    return insertRow(db, QStringLiteral("tHorse"),
                     {{QStringLiteral("strName"), name},
                      {QStringLiteral("bStatus"), yesNo(active)},
                      {QStringLiteral("strPassportNumber"), passport}});
}

void ReportTest::addMovement(qint64 horse, const QString& date, bool arrival) {
    insertRow(db, QStringLiteral("tHorseArrival"),
              {{QStringLiteral("refHorseID"), horse},
               {QStringLiteral("dteDate"), date},
               {QStringLiteral("bArrival"), yesNo(arrival)}});
}

QString ReportTest::pdfPath(const QString& name) const {
    return m_outDir.path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

QString ReportTest::render(const QString& definition, const ReportQuery& query,
                           const QStringList& formulas, ReportDocument* document) {
    // Builds from the database with the fixed print time and writes the PDF under the definition's
    // name, so two renders of one definition share one file.
    const ReportDocument doc = BuildReport(db, definition, query, formulas, TestPrintedAt());
    QString error;
    const QString path = pdfPath(definition);
    EXPECT_TRUE(WriteReportPdf(doc, path, &error)) << error.toStdString();
    // The laid-out document is copied out only when the caller asks for it.
    if (document) {
        *document = doc;
    }
    return PdfText(path);
}

}  // namespace kelvo::test
