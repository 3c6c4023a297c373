#pragma once
// Helpers of the report tests: a small yard (company, owners, horses,
// arrivals), rendering to PDF and reading the PDF's text back with pdftotext.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include "reports/ReportCatalogue.h"
#include "support/TestDb.h"

namespace kelvo::test {

// The fixed print time of every test report.
QDateTime TestPrintedAt();

// The text of a PDF file as pdftotext lays it out ("-layout"); pages are
// separated by form feeds. Fails the test when pdftotext cannot run.
QString PdfText(const QString& pdfPath);
// Number of pages of pdftotext output.
int PdfPages(const QString& text);
// The lines of the text that contain needle.
QStringList LinesWith(const QString& text, const QString& needle);
// Whitespace runs collapsed to one blank, per line.
QString Simplified(const QString& text);

// Writes a laid-out document into dir and returns its PDF text.
QString DocumentText(const ReportDocument& document, const QString& dir,
                     const QString& name = QStringLiteral("doc"));

class ReportTest : public DbTest {
  protected:
    qint64 addCompany(const QString& name, const QString& logoPath = {});
    qint64 addOwner(const QString& surname, const QString& initials, const QString& firstName = {},
                    const QString& title = {});
    void setAges(qint64 owner, double current, double thirty, double sixty, double ninety);
    qint64 addHorse(const QString& name, bool active, const QString& passport = {});
    void addMovement(qint64 horse, const QString& date, bool arrival);

    // Builds the report and writes it into the test's output folder; returns
    // the PDF's text.
    QString render(const QString& definition, const ReportQuery& query,
                   const QStringList& formulas = {}, ReportDocument* document = nullptr);
    // A PDF file of the output folder, outside the data folder (the tool
    // writes nothing into the data folder).
    QString pdfPath(const QString& name) const;
    QString outDir() const { return m_outDir.path(); }

  private:
    QTemporaryDir m_outDir;
};

}  // namespace kelvo::test
