#pragma once
// The catalogue of the program's 57 reports: each report definition, the
// load operation of zReport that shows it, how its run-time heading is made,
// and (where a report can run on its own, as from the command line) its
// statement.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportDocument.h"

namespace kelvo {

class Database;

// How a report's run-time heading (formula 1) is made when the caller does
// not give the formulas itself.
enum class ReportHeading {
    None,
    InvoiceMessage,  // the stored invoice message
    DateRangeLong,   // from and to, each "dd mmmm yyyy", joined by " - "
    TextFromTo,      // the fixed text, from, " to ", to
    TrackCodes,      // "| " and every track code followed by " | "
    Caller,          // only the caller knows it (typed headings)
};

// The bounds of a period, as typed: yyyy/mm/dd.
struct ReportPeriod {
    QString from;
    QString to;
};

struct ReportCatalogueEntry {
    const char* definition;     // "crHorseList"
    const char* loadOperation;  // "LoadHorseList"
    ReportHeading heading = ReportHeading::None;
    const char* headingText = "";  // TextFromTo: the fixed text
    bool treeOff = false;          // the preview shows no group tree
    // The statement for running the report on its own (every owner and
    // horse, the given period); nullptr where only its console composes it.
    ReportQuery (*standalone)(const ReportPeriod& period) = nullptr;
    // Work the statement needs done first (filling a scratch table), or nullptr.
    void (*prepare)(Database& db, const ReportPeriod& period) = nullptr;
};

const std::vector<ReportCatalogueEntry>& ReportCatalogue();
// By definition or load operation name, ignoring case; nullptr when unknown.
const ReportCatalogueEntry* FindCatalogueReport(const QString& name);

// The run-time formulas of a report by its heading rule (empty for None and
// Caller). Throws DbError when the stored texts cannot be read.
QStringList CatalogueFormulas(Database& db, const ReportCatalogueEntry& entry,
                              const ReportPeriod& period);

// Runs the statement and lays the report out. Where the statement gives no
// rows, the company name and logo path come from the company record so that
// the pages still carry their header. Throws DbError or ReportError.
ReportDocument BuildReport(Database& db, const QString& definition, const ReportQuery& query,
                           const QStringList& formulas, const QDateTime& printedAt = {});

// A built report together with what it was made of: its layout and its rows,
// so that the same rows can also be written as CSV.
struct BuiltReport {
    ReportDefinition definition;
    ReportData data;
    ReportDocument document;
};
BuiltReport BuildReportWithRows(Database& db, const QString& definition, const ReportQuery& query,
                                const QStringList& formulas, const QDateTime& printedAt = {});

enum class ReportFileFormat { Pdf, Csv };

// The period with its texts rewritten as yyyy/mm/dd (empty from: 1990/01/01,
// empty to: today). Throws ReportError when a text is no date or the period
// starts after it ends.
ReportPeriod CheckedReportPeriod(const ReportPeriod& period);

// Builds the report of the layout from the statement and writes it as PDF
// or as CSV (which returns the title and the number of rows only). Throws
// DbError or ReportError.
ReportDocument ExportReport(Database& db, const QString& definition, const ReportQuery& query,
                            const QStringList& formulas, const QString& path,
                            const QDateTime& printedAt = {},
                            ReportFileFormat format = ReportFileFormat::Pdf);

// Builds a catalogue report with its own statement and writes it as PDF or as
// CSV (the command line's "report"); a CSV export returns the title and the
// number of rows only. Throws ReportError when the report cannot run on its
// own, the period is no period, or the file cannot be written.
ReportDocument ExportCatalogueReport(Database& db, const QString& name, const ReportPeriod& period,
                                     const QString& path, const QDateTime& printedAt = {},
                                     ReportFileFormat format = ReportFileFormat::Pdf);

}  // namespace kelvo
