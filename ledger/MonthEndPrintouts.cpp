/*
 * Turns the printouts ticked before a month end into built reports. BuildMonthEndDocuments first
 * makes the invoice document, when it is ticked and someone was invoiced. It then walks the fixed
 * report list in its own order and builds each ticked report, running the catalogue entry's
 * prepare step first. Every document goes through the local build, which looks the definition up
 * in the catalogue and uses the heading formulas of a run without a period. A definition missing
 * from the catalogue, or one without a standalone statement, throws ReportError, and no documents
 * come back.
 */
#include "ledger/MonthEndPrintouts.h"

#include "reports/InvoiceStatements.h"

namespace kelvo {

const std::vector<MonthEndReportChoice>& MonthEndReportChoices() {
    // Built once, on the first call. The captions are the tick labels, and the second strings are
    // catalogue definitions that catalogueEntry must find.
    static const std::vector<MonthEndReportChoice> choices{
        {QStringLiteral("Detailed Owner Charges"), QStringLiteral("crDetailedOwnerCharges")},
        {QStringLiteral("Detailed Owner Credits"), QStringLiteral("crDetailedOwnerCredits")},
        {QStringLiteral("Detailed Horse Charges"), QStringLiteral("crDetailedHorseCharges")},
        {QStringLiteral("Detailed Horse Credits"), QStringLiteral("crDetailedHorseCredits")},
        {QStringLiteral("Summary Owner Charges"), QStringLiteral("crSummaryOwnerCharges")},
        {QStringLiteral("Summary Owner Credits"), QStringLiteral("crSummaryOwnerCredits")},
        {QStringLiteral("Summary Horse Charges"), QStringLiteral("crSummaryHorseCharges")},
        {QStringLiteral("Summary Horse Credits"), QStringLiteral("crSummaryHorseCredits")},
        {QStringLiteral("Age Analysis"), QStringLiteral("crAgeAnalysis")},
        {QStringLiteral("Horse Worksheet"), QStringLiteral("crHorseWorksheet")},
        {QStringLiteral("Owner Worksheet"), QStringLiteral("crOwnerWorksheet")},
        {QStringLiteral("VAT Report"), QStringLiteral("crVatReport")},
    };
    return choices;
}

namespace {

// Throws instead of returning null, so an unknown definition stops BuildMonthEndDocuments at once.
const ReportCatalogueEntry& catalogueEntry(const QString& definition) {
    const ReportCatalogueEntry* entry = FindCatalogueReport(definition);
    if (!entry) {
        throw ReportError(QStringLiteral("There is no report named %1.").arg(definition));
    }
    return *entry;
}

BuiltReport build(Database& db, const QString& definition, const ReportQuery& query) {
    // The heading as the report window makes it for a report run without a period.
    const QStringList formulas = CatalogueFormulas(db, catalogueEntry(definition), ReportPeriod{});
    return BuildReportWithRows(db, definition, query, formulas);
}

}  // namespace

MonthEndDocuments BuildMonthEndDocuments(Database& db, const QString& monthEndDate,
                                         qint64 firstInvoiceIR,
                                         const MonthEndPrintouts& printouts) {
    MonthEndDocuments out;
    // A run that invoiced nobody has no invoices to show (and every key is
    // at or above 0: the earlier months' invoices would show instead).
    if (printouts.invoices && firstInvoiceIR != 0) {
        out.invoices = build(db,
                             printouts.invoiceHeadings
                                 ? QStringLiteral("crInvoiceMonthEnd")
                                 : QStringLiteral("crNoHeadingInvoiceMonthEnd"),
                             MonthEndInvoiceStatement(firstInvoiceIR));
    }
    // The period handed to prepare and to the statement carries only the month-end date; its first
    // field is left empty.
    const ReportPeriod month{QString(), monthEndDate};
    // Walking this list instead of printouts.reports keeps the print order fixed. A definition
    // ticked twice is still built once, and a ticked definition that is not in this list is never
    // built.
    for (const MonthEndReportChoice& choice : MonthEndReportChoices()) {
        if (!printouts.reports.contains(choice.definition)) {
            continue;
        }
        const ReportCatalogueEntry& entry = catalogueEntry(choice.definition);
        if (!entry.standalone) {
            throw ReportError(
                QStringLiteral("There is no statement for %1.").arg(choice.definition));
        }
        // The VAT report first fills its table from the open month's rows.
        if (entry.prepare) {
            entry.prepare(db, month);
        }
        out.reports.push_back(build(db, choice.definition, entry.standalone(month)));
    }
    return out;
}

}  // namespace kelvo
