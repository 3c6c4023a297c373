#pragma once
// The printouts of a month end: chosen before the run, made into documents
// inside the run's transaction (before the month's rows move into history)
// without a question, and shown or printed once the run is committed.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "reports/ReportCatalogue.h"

namespace kelvo {

class Database;

// One of the month's reports a month end can print: the caption of its tick
// ("Detailed Owner Charges") and its report definition.
struct MonthEndReportChoice {
    QString caption;
    QString definition;
};
// The month's reports, in the order they print.
const std::vector<MonthEndReportChoice>& MonthEndReportChoices();

// What was ticked before the run.
struct MonthEndPrintouts {
    bool invoices = false;        // the run's invoices, previewed
    bool invoiceHeadings = true;  // with the normal headings (false: for headed paper)
    QStringList reports;          // definitions, in MonthEndReportChoices() order
};

// The ticked printouts as documents.
struct MonthEndDocuments {
    std::optional<BuiltReport> invoices;  // none when nobody was invoiced or not ticked
    std::vector<BuiltReport> reports;
};

// Makes the ticked printouts of a month end dated monthEndDate ("yyyy/mm/dd")
// whose invoices start at firstInvoiceIR (0: nobody was invoiced). Runs
// inside the run's transaction: the journals and the VAT report show the
// month and the age analysis the settled balances before they are aged.
// Asks nothing. Throws DbError or ReportError.
MonthEndDocuments BuildMonthEndDocuments(Database& db, const QString& monthEndDate,
                                         qint64 firstInvoiceIR,
                                         const MonthEndPrintouts& printouts);

}  // namespace kelvo
