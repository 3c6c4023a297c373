#pragma once
// Reports over the closed months: the journals over the history rows dated
// within a period, both bounds included, and the VAT report of the month ends
// dated within it. The journals' horse shares are split with today's
// partnerships (the history keeps none of its own), which those reports say
// in a line under their heading.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/JournalStatements.h"
#include "reports/ReportCatalogue.h"
#include "reports/VatReport.h"

namespace kelvo {

class Database;

// The line printed under the heading of the history reports that split horse
// amounts among owners.
QString HistorySharesNote();

// The ten journals of the closed months in the console's order: the journal,
// its layout ("hisDetailedOwnerCharges") and the console's caption.
const std::vector<JournalReport>& HistoryJournalReports();
// The closed-month journal whose layout is definition (ignoring case), or nullptr.
const JournalReport* FindHistoryJournal(const QString& definition);

// The journal over the closed months' rows dated from..to.
ReportQuery HistoryJournalStatement(Journal journal, const QString& from, const QString& to);

// The VAT report of the closed months over from..to
// (ComputeClosedMonthsVatReport): refills tmpVatReport (in one transaction)
// and returns the sums.
VatSums ComputeVatReportForPeriod(Database& db, const QString& from, const QString& to);

// The run-time texts of a closed-month report: the journals' heading "text
// from to to" (as the catalogue makes it); the VAT report's heading is the
// period and the shares line (the horse summaries' layouts print it
// themselves).
QStringList HistoryReportFormulas(Database& db, const QString& definition,
                                  const ReportPeriod& period);

// The text that says a period runs backwards, or empty when from <= to.
QString ReversedPeriodText(const QString& from, const QString& to);

// Runs a closed-month report on its own (the command line's report
// --history) over the period and writes it as PDF or CSV. name is a journal
// ("DetailedOwnerCharges", "hisDetailedOwnerCharges" or its load operation)
// or the VAT report ("VatReport", "crVatReport", "LoadVatReport"). The
// period's texts must be dates and from must not be after to. Throws
// ReportError or DbError.
ReportDocument ExportHistoryReport(Database& db, const QString& name, const ReportPeriod& period,
                                   const QString& path, const QDateTime& printedAt = {},
                                   ReportFileFormat format = ReportFileFormat::Pdf);

// Whether ExportHistoryReport knows the name, and whether that report first
// fills its working table (the VAT report: the data file must be writable).
bool IsHistoryReport(const QString& name);
bool HistoryReportWrites(const QString& name);

// The names ExportHistoryReport takes, one per report, for help texts.
QStringList HistoryReportNames();

}  // namespace kelvo
