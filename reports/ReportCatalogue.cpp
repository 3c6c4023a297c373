/*
 * Maps report names to catalogue entries and runs a named report from its database query through
 * to a PDF or CSV file. Each entry pairs a layout definition and a load-operation name with a
 * heading kind and, for reports that can run on their own, a function that builds the query from a
 * period, plus an optional step run before it. ExportCatalogueReport looks the name up, normalises
 * the period, runs that step, builds the query and heading formulas, then hands them to
 * ExportReport. ExportReport fetches the rows once and either writes them as CSV or lays them out
 * and writes a PDF. The only shared state is the catalogue table, built once and read-only
 * afterwards.
 */
#include "reports/ReportCatalogue.h"

#include <QLocale>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "reports/BreedingReports.h"
#include "reports/HorseReports.h"
#include "reports/InvoiceStatements.h"
#include "reports/JournalStatements.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportStatements.h"
#include "reports/SelectionStatements.h"
#include "reports/VatReport.h"

namespace kelvo {

namespace {

// The list, worksheet and age-analysis builders ignore the period: they show the records as they
// stand, whatever dates are chosen.
ReportQuery horseListAll(const ReportPeriod&) {
    return HorseListStatement(HorseStatus::All);
}
ReportQuery horseListActive(const ReportPeriod&) {
    return HorseListStatement(HorseStatus::Active);
}
ReportQuery horseListInactive(const ReportPeriod&) {
    return HorseListStatement(HorseStatus::Inactive);
}
ReportQuery ownerList(const ReportPeriod&) {
    return OwnerListStatement();
}
ReportQuery ownerWorksheet(const ReportPeriod&) {
    return OwnerWorksheetStatement();
}
ReportQuery horseWorksheet(const ReportPeriod&) {
    return HorseWorksheetStatement();
}
ReportQuery ageAnalysis(const ReportPeriod&) {
    return AgeAnalysisStatement();
}

ReportQuery vatReport(const ReportPeriod&) {
    return VatReportStatement();
}
// The preparation step of the VAT entry: it fills the VAT report from the open month.
// ExportCatalogueReport runs it before vatReport's statement is built and read, so the export sees
// freshly computed figures.
void computeOpenMonthVat(Database& db, const ReportPeriod&) {
    ComputeVatReport(db, VatSources::OpenMonth());
}
// Open-month journals take no dates; the period is ignored and the journal kind is fixed per
// instantiation.
template <Journal J>
ReportQuery journal(const ReportPeriod&) {
    return JournalStatement(J);
}
// The closed months' rows dated within the period.
template <Journal J>
ReportQuery historyJournal(const ReportPeriod& period) {
    return JournalStatement(J, JournalSource::ClosedMonths(period.from, period.to));
}
// The horse and breeding reports run on their own: every horse (record,
// owner, stallion); the breeding season is the year the period ends in.
template <HorseReport report>
ReportQuery horses(const ReportPeriod& period) {
    return AllHorsesReportStatement(report, period.from, period.to);
}
template <BreedingReport report>
ReportQuery breeding(const ReportPeriod& period) {
    // Takes the first four characters of the end date, which is the year when the date is in the
    // yyyy/mm/dd form CheckedReportPeriod writes.
    return AllBreedingReportStatement(report, period.to.left(4));
}
// The chart as last computed.
ReportQuery oestrusChart(const ReportPeriod&) {
    return OestrusReportStatement();
}

// The reports of a chosen set run over every owner, horse or account.
ReportQuery everyOwnerMailing(const ReportPeriod&) {
    return EveryOwnerMailingListStatement();
}
ReportQuery everyOwnerPartnership(const ReportPeriod&) {
    return EveryOwnerPartnershipStatement(PartnershipHorses::All);
}
ReportQuery everyHorsePartnership(const ReportPeriod&) {
    return EveryHorsePartnershipStatement();
}
// Charges of every owner or horse account, limited to the period's from and to dates.
template <ChargeKind kind>
ReportQuery everyAccountCharges(const ReportPeriod& period) {
    return EveryAccountChargesStatement(kind, period.from, period.to);
}

using H = ReportHeading;
using J = Journal;

}  // namespace

// The table is built on the first call and kept for the life of the program, so pointers handed
// out by FindCatalogueReport stay valid. Entries given only three fields carry no query builder
// and no heading text, so ExportCatalogueReport refuses to run them on their own.
const std::vector<ReportCatalogueEntry>& ReportCatalogue() {
    static const std::vector<ReportCatalogueEntry> catalogue = {
        // Accounts and invoices
        {"crInvoice", "LoadInvoice", H::InvoiceMessage},
        {"crNoHeadingInvoice", "LoadNoHeadingInvoice", H::InvoiceMessage},
        {"crInvoiceMonthEnd", "LoadInvoiceMonthEnd", H::InvoiceMessage},
        {"crNoHeadingInvoiceMonthEnd", "LoadNoHeadingInvoiceMonthEnd", H::InvoiceMessage},
        {"HisInvoice", "LoadHisInvoice", H::InvoiceMessage},
        {"HisNoHeadingInvoice", "LoadHisNoHeadingInvoice", H::InvoiceMessage},
        {"crHorseInvoice", "LoadHorseInvoice", H::None},
        {"crAgeAnalysis", "LoadAgeAnalysis", H::None, "", false, ageAnalysis},
        {"crVatReport", "LoadVatReport", H::None, "", true, vatReport, computeOpenMonthVat},
        // Journals of the open month
        {"crDetailedOwnerCharges", "LoadDetailedOwnerCharges", H::None, "", false,
         journal<J::DetailedOwnerCharges>},
        {"crDetailedOwnerCredits", "LoadDetailedOwnerCredits", H::None, "", false,
         journal<J::DetailedOwnerCredits>},
        {"crDetailedOwnerCreditsExclRcpts", "LoadDetailedOwnerCreditsExclRcpts", H::None, "", false,
         journal<J::DetailedOwnerCreditsExclRcpts>},
        {"crDetailedOwnerCreditsRcptsOnly", "LoadDetailedOwnerCreditsRcptsOnly", H::None, "", false,
         journal<J::DetailedOwnerCreditsRcptsOnly>},
        {"crDetailedHorseCharges", "LoadDetailedHorseCharges", H::None, "", false,
         journal<J::DetailedHorseCharges>},
        {"crDetailedHorseCredits", "LoadDetailedHorseCredits", H::None, "", false,
         journal<J::DetailedHorseCredits>},
        {"crSummaryOwnerCharges", "LoadSummaryOwnerCharges", H::None, "", false,
         journal<J::SummaryOwnerCharges>},
        {"crSummaryOwnerCredits", "LoadSummaryOwnerCredits", H::None, "", false,
         journal<J::SummaryOwnerCredits>},
        {"crSummaryHorseCharges", "LoadSummaryHorseCharges", H::None, "", false,
         journal<J::SummaryHorseCharges>},
        {"crSummaryHorseCredits", "LoadSummaryHorseCredits", H::None, "", false,
         journal<J::SummaryHorseCredits>},
        {"crSelectedOwnerCharges", "LoadSelectedOwnerCharge", H::DateRangeLong, "", false,
         everyAccountCharges<ChargeKind::Owner>},
        {"crSelectedHorseCharges", "LoadSelectedHorseCharge", H::DateRangeLong, "", false,
         everyAccountCharges<ChargeKind::Horse>},
        // Journals of closed months
        {"hisDetailedOwnerCharges", "LoadHisDetailedOwnerCharges", H::TextFromTo,
         "Owner Charges Journal - ", false, historyJournal<J::DetailedOwnerCharges>},
        {"hisDetailedOwnerCredits", "LoadHisDetailedOwnerCredits", H::TextFromTo,
         "Owner Credits Journal - ", false, historyJournal<J::DetailedOwnerCredits>},
        {"hisDetailedOwnerCreditsExclRcpts", "LoadHisDetailedOwnerCreditsExclRcpts", H::TextFromTo,
         "Owner Credits Journal - Excluding Receipts - ", false,
         historyJournal<J::DetailedOwnerCreditsExclRcpts>},
        {"hisDetailedOwnerCreditsRcptsOnly", "LoadHisDetailedOwnerCreditsRcptsOnly", H::TextFromTo,
         "Owner Credits Journal - Receipts Only - ", false,
         historyJournal<J::DetailedOwnerCreditsRcptsOnly>},
        {"hisDetailedHorseCharges", "LoadHisDetailedHorseCharges", H::TextFromTo,
         "Horse Charges Journal - ", false, historyJournal<J::DetailedHorseCharges>},
        {"hisDetailedHorseCredits", "LoadHisDetailedHorseCredits", H::TextFromTo,
         "Horse Credits Journal - ", false, historyJournal<J::DetailedHorseCredits>},
        {"hisSummaryOwnerCharges", "LoadHisSummaryOwnerCharges", H::TextFromTo,
         "Owner Charges Journal Account Summary - ", false, historyJournal<J::SummaryOwnerCharges>},
        {"hisSummaryOwnerCredits", "LoadHisSummaryOwnerCredits", H::TextFromTo,
         "Owner Credits Journal Account Summary - ", false, historyJournal<J::SummaryOwnerCredits>},
        {"hisSummaryHorseCharges", "LoadHisSummaryHorseCharges", H::TextFromTo,
         "Horse Charges Journal Account Summary - ", false, historyJournal<J::SummaryHorseCharges>},
        {"hisSummaryHorseCredits", "LoadHisSummaryHorseCredits", H::TextFromTo,
         "Horse Credits Journal Account Summary - ", false, historyJournal<J::SummaryHorseCredits>},
        // Lists
        {"crHorseList", "LoadHorseList", H::None, "", false, horseListAll},
        {"crHorseListActive", "LoadHorseListActive", H::None, "", false, horseListActive},
        {"crHorseListInactive", "LoadHorseListInactive", H::None, "", false, horseListInactive},
        {"crOwnerList", "LoadOwnerList", H::None, "", false, ownerList},
        {"crOwnerMailingList", "LoadOwnerMailingList", H::None, "", false, everyOwnerMailing},
        {"crPartnershipOwner", "LoadPartnershipOwner", H::None, "", false, everyOwnerPartnership},
        {"crPartnershipHorse", "LoadPartnershipHorse", H::None, "", false, everyHorsePartnership},
        {"crOwnerWorksheet", "LoadOwnerWorksheet", H::None, "", false, ownerWorksheet},
        {"crHorseWorksheet", "LoadHorseWorksheet", H::None, "", false, horseWorksheet},
        {"crHorseArrivalDeparture", "LoadHorseArrivalDeparture", H::TextFromTo,
         "Horse Arrivals / Departures : ", false, horses<HorseReport::ArrivalDeparture>},
        {"crHorsePassport", "LoadHorsePassport", H::None, "", false, horses<HorseReport::Passport>},
        // Health, training, selection and breeding
        {"crHealthReminder", "LoadHealthReminderReport", H::TextFromTo, "Health Reminder Report - ",
         true, horses<HorseReport::HealthReminder>},
        {"crHealthHistory", "LoadHealthHistory", H::TextFromTo, "Health History Report - ", true,
         horses<HorseReport::HealthHistory>},
        {"crBlankDailyTraining", "LoadBlankDailyTrainingReport", H::TrackCodes, "", true,
         horses<HorseReport::BlankDailyTraining>},
        {"crDailyTraining", "LoadDailyTrainingReport", H::TextFromTo, "Daily Training Report - ",
         true, horses<HorseReport::DailyTraining>},
        {"crDailyTrainingForecast", "LoadDailyTrainingForecast", H::None, "", true,
         horses<HorseReport::TrainingForecast>},
        {"crLeavings", "LoadLeavingsReport", H::TextFromTo, "Feed and Leavings Report - ", true,
         horses<HorseReport::Leavings>},
        {"crHorseSelection", "LoadHorseSelection", H::Caller},
        {"crBrdDetailedBreeding", "LoadDetailedBreeding", H::None, "", false,
         breeding<BreedingReport::DetailedBreeding>},
        {"crBrdMareStatus", "LoadMareStatus", H::None, "", false,
         breeding<BreedingReport::MareStatus>},
        {"crBrdMareStatusByOwner", "loadMareStatusByOwner", H::None, "", false,
         breeding<BreedingReport::MareStatusByOwner>},
        {"crBrdStudRecord", "LoadStudRecord", H::None, "", false,
         breeding<BreedingReport::StudRecord>},
        {"crBrdExpectedFoalingDates", "LoadExpectedFoalingDates", H::None, "", false,
         breeding<BreedingReport::ExpectedFoalingDates>},
        {"crBrdWeaning", "LoadWeaning", H::None, "", false, breeding<BreedingReport::Weaning>},
        {"crBrdStudShareReport", "loadStudShareReport", H::None, "", false,
         breeding<BreedingReport::StudShare>},
        {"crBrdOestrus", "LoadOestrus", H::None, "", true, oestrusChart},
    };
    return catalogue;
}

const ReportCatalogueEntry* FindCatalogueReport(const QString& name) {
    // Surrounding spaces are dropped and case is ignored, and either the definition or the
    // load-operation name matches. For example, " loadmarestatus " finds the crBrdMareStatus
    // entry.
    const QString n = name.trimmed();
    for (const ReportCatalogueEntry& e : ReportCatalogue()) {
        if (n.compare(QLatin1String(e.definition), Qt::CaseInsensitive) == 0 ||
            n.compare(QLatin1String(e.loadOperation), Qt::CaseInsensitive) == 0) {
            // The first matching entry in table order wins if two entries share a name.
            return &e;
        }
    }
    // No match; ExportCatalogueReport turns this into a "no report named" error.
    return nullptr;
}

// Builds the heading formulas for an entry from its heading kind: at most one string, or none.
// TextFromTo and DateRangeLong read the period, InvoiceMessage and TrackCodes query the database,
// and None and Caller add nothing.
QStringList CatalogueFormulas(Database& db, const ReportCatalogueEntry& entry,
                              const ReportPeriod& period) {
    switch (entry.heading) {
        case ReportHeading::None:
        case ReportHeading::Caller:
            return {};
        case ReportHeading::InvoiceMessage:
            // Orders by SystemIR so the same tSystem row supplies the message each time, even if
            // the table holds several rows.
            return {NullToEmpty(scalar(
                db, QStringLiteral(
                        "SELECT strInvoiceMessage FROM tSystem ORDER BY SystemIR LIMIT 1")))};
        case ReportHeading::DateRangeLong: {
            // Dates that parse are rewritten with the day, the full month name in the default
            // locale and the year. Text that does not parse is shown as it was typed.
            auto longDate = [](const QString& text) {
                const auto date = ParseDateText(text);
                return date ? QLocale().toString(*date, QStringLiteral("dd MMMM yyyy")) : text;
            };
            return {longDate(period.from) + QStringLiteral(" - ") + longDate(period.to)};
        }
        case ReportHeading::TextFromTo:
            // For crHealthHistory this gives "Health History Report - " followed by the from date,
            // " to " and the to date; the heading text already ends in its separator.
            return {QString::fromUtf8(entry.headingText) + period.from + QStringLiteral(" to ") +
                    period.to};
        case ReportHeading::TrackCodes: {
            // Every track code is followed by " | ". For codes A and B the heading is "| A | B |
            // ", and with no tracks it stays "| ".
            QString heading = QStringLiteral("| ");
            Query q(db,
                    QStringLiteral("SELECT tTrack.strCode FROM tTrack ORDER BY tTrack.strCode"));
            q.exec();
            while (q.next()) {
                heading += q.str(0) + QStringLiteral(" | ");
            }
            return {heading};
        }
    }
    // Returns no formulas for a heading value outside the cases above.
    return {};
}

namespace {

// Lays out fetched rows with the formulas and print time. When the query returned no rows, it
// supplies the company name and logo as fallback values, so an empty report still shows its
// company heading.
ReportDocument layoutFetched(Database& db, const ReportDefinition& layout, const ReportData& data,
                             const QStringList& formulas, const QDateTime& printedAt) {
    ReportInputs inputs;
    inputs.formulas = formulas;
    inputs.printedAt = printedAt;
    // Only for empty data; with rows the company and logo come from the rows themselves.
    if (data.isEmpty()) {
        Query q(db, QStringLiteral(
                        "SELECT strName, strLogoPath FROM tCompany ORDER BY CompanyIR LIMIT 1"));
        q.exec();
        if (q.next()) {
            // A fallback is inserted only for a column the query actually returned (index 0 or
            // above). A layout naming a company or logo column the data lacks gets no value.
            if (data.column(layout.companyColumn) >= 0) {
                inputs.fallback.insert(layout.companyColumn, q.value(0));
            }
            if (data.column(layout.logoColumn) >= 0) {
                inputs.fallback.insert(layout.logoColumn, q.value(1));
            }
        }
    }
    return LayoutReport(layout, data, inputs);
}

}  // namespace

// Fetches the rows, loads the layout and lays them out, returning all three so a caller can use
// the rows as well as the document.
BuiltReport BuildReportWithRows(Database& db, const QString& definition, const ReportQuery& query,
                                const QStringList& formulas, const QDateTime& printedAt) {
    BuiltReport built;
    built.data = FetchReportData(db, query);
    // Owner invoice reports get their print columns added before layout, so the layout can refer
    // to them.
    if (IsOwnerInvoiceReport(definition)) {
        AddInvoicePrintColumns(built.data);
    }
    built.definition = LoadReportDefinition(definition);
    built.document = layoutFetched(db, built.definition, built.data, formulas, printedAt);
    return built;
}

ReportDocument BuildReport(Database& db, const QString& definition, const ReportQuery& query,
                           const QStringList& formulas, const QDateTime& printedAt) {
    return BuildReportWithRows(db, definition, query, formulas, printedAt).document;
}

// Validates and normalises a report period; the returned copy is what the query builders and
// headings expect. Empty ends are filled in, and any text that is not a date, or a start after the
// end, throws ReportError.
ReportPeriod CheckedReportPeriod(const ReportPeriod& period) {
    ReportPeriod p = period;
    // Both ends go through the same parse and rewrite, so an end typed in any form ParseDateText
    // accepts comes back in DateText's form.
    for (QString* text : {&p.from, &p.to}) {
        if (text->isEmpty()) {
            continue;
        }
        const auto date = ParseDateText(*text);
        if (!date) {
            throw ReportError(QStringLiteral("%1 is not a date (use yyyy/mm/dd).").arg(*text));
        }
        *text = DateText(*date);
    }
    // An empty start means from the earliest default date, 1990/01/01.
    if (p.from.isEmpty()) {
        p.from = QStringLiteral("1990/01/01");
    }
    // An empty end means up to today, so an empty period runs from 1990/01/01 to today.
    if (p.to.isEmpty()) {
        p.to = DateText(Today());
    }
    // Compares the normalised texts. With the yyyy/mm/dd form, text order is date order, so
    // 2020/01/05 against 2019/12/31 is caught as starting after it ends.
    if (p.from > p.to) {
        throw ReportError(
            QStringLiteral("The period starts after it ends (%1 to %2).").arg(p.from, p.to));
    }
    return p;
}

// Fetches the query's rows once and writes them to path as CSV, or lays them out and writes a PDF.
// Any write failure throws ReportError with the writer's message.
ReportDocument ExportReport(Database& db, const QString& definition, const ReportQuery& query,
                            const QStringList& formulas, const QString& path,
                            const QDateTime& printedAt, ReportFileFormat format) {
    const ReportDefinition layout = LoadReportDefinition(definition);
    const ReportData data = FetchReportData(db, query);
    QString error;
    ReportDocument doc;
    bool written = false;
    // CSV skips layout, so formulas and print time are unused. The returned document holds only
    // the title and the number of detail rows.
    if (format == ReportFileFormat::Csv) {
        doc.title = layout.title;
        doc.detailRows = int(data.rows.size());
        written = WriteReportCsv(layout, data, path, &error);
    } else {
        doc = layoutFetched(db, layout, data, formulas, printedAt);
        written = WriteReportPdf(doc, path, &error);
    }
    // The writer fills error only on failure, so the exception carries its text.
    if (!written) {
        throw ReportError(error);  // names the file and why
    }
    return doc;
}

// Runs a catalogue report by name over a period and exports it to path. It throws ReportError for
// an unknown name, an entry without a query builder, a bad period or a failed write.
ReportDocument ExportCatalogueReport(Database& db, const QString& name, const ReportPeriod& period,
                                     const QString& path, const QDateTime& printedAt,
                                     ReportFileFormat format) {
    const ReportCatalogueEntry* entry = FindCatalogueReport(name);
    if (!entry) {
        throw ReportError(QStringLiteral("There is no report named %1.").arg(name));
    }
    // Entries without a query builder cannot form their query from a period alone.
    if (!entry->standalone) {
        throw ReportError(
            QStringLiteral("The report %1 is run from its console and cannot be run on its own.")
                .arg(QLatin1String(entry->definition)));
    }
    // Everything after this point, including the preparation step, the query and the headings,
    // uses the normalised period, never the raw one.
    const ReportPeriod p = CheckedReportPeriod(period);
    // The preparation step must run before the query is built and fetched, because the query reads
    // what it writes; the VAT entry depends on this order.
    if (entry->prepare) {
        entry->prepare(db, p);
    }
    return ExportReport(db, QLatin1String(entry->definition), entry->standalone(p),
                        CatalogueFormulas(db, *entry, p), path, printedAt, format);
}

}  // namespace kelvo
