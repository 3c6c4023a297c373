/*
 * Maps report names onto the closed-month journals and the VAT report, builds their texts and runs
 * them. Names are compared by nameKey, so FindHistoryJournal accepts a layout with or without its
 * "his" start, a "cr" or "load" form, or the console's caption. HistoryJournalReports builds its
 * table once, pairing each journal of JournalReports() with a "his" layout by position.
 * ExportHistoryReport resolves the name, checks the period and exports either the journal's
 * statement or, for the VAT report, first refills the working table that the export then reads.
 */
#include "reports/HistoryStatements.h"

#include "db/Database.h"
#include "reports/ReportDefinition.h"

namespace kelvo {

namespace {

// Letters and digits of a name, in lower case: "Detailed Owner Credits -
// Receipts Only" and "DetailedOwnerCreditsRcptsOnly" compare by these.
QString nameKey(const QString& name) {
    QString key;
    // Every character that is not a letter or digit is dropped, so spaces, hyphens and slashes
    // vanish: "Load VAT Report" becomes "loadvatreport".
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) {
            key += c.toLower();
        }
    }
    return key;
}

// Takes a key already passed through nameKey, not a raw name; these four keys are the only VAT
// names accepted.
bool isVatReportName(const QString& key) {
    return key == QLatin1String("vatreport") || key == QLatin1String("crvatreport") ||
           key == QLatin1String("loadvatreport") || key == QLatin1String("hisvatreport");
}

}  // namespace

QString HistorySharesNote() {
    return QStringLiteral(
        "Horse shares are taken from today's partnerships, not from those of the month "
        "the entries were made in.");
}

const std::vector<JournalReport>& HistoryJournalReports() {
    // The lambda runs once, on first call; C++ makes that first initialisation thread-safe.
    // JournalReports() must list its journals in the order of this array and have no more than
    // ten, because definitions[i] is paired with the i-th one.
    static const std::vector<JournalReport> reports = [] {
        static const char* const definitions[] = {
            "hisDetailedOwnerCharges",          "hisDetailedOwnerCredits",
            "hisDetailedOwnerCreditsExclRcpts", "hisDetailedOwnerCreditsRcptsOnly",
            "hisDetailedHorseCharges",          "hisDetailedHorseCredits",
            "hisSummaryOwnerCharges",           "hisSummaryOwnerCredits",
            "hisSummaryHorseCharges",           "hisSummaryHorseCredits"};
        std::vector<JournalReport> out;
        size_t i = 0;
        for (const JournalReport& open : JournalReports()) {
            out.push_back({open.journal, definitions[i++], open.caption});
        }
        return out;
    }();
    return reports;
}

const JournalReport* FindHistoryJournal(const QString& name) {
    const QString key = nameKey(name);
    for (const JournalReport& j : HistoryJournalReports()) {
        // For "hisDetailedOwnerCharges" the keys accepted are "hisdetailedownercharges",
        // "detailedownercharges", "crdetailedownercharges", "loadhisdetailedownercharges",
        // "loaddetailedownercharges" and the caption's key; the first journal that matches wins.
        const QString definition = nameKey(QLatin1String(j.definition));  // hisdetailed...
        const QString base = definition.mid(3);                           // detailed...
        if (key == definition || key == base || key == QLatin1String("cr") + base ||
            key == QLatin1String("load") + definition || key == QLatin1String("load") + base ||
            key == nameKey(QString::fromUtf8(j.caption))) {
            return &j;
        }
    }
    return nullptr;
}

ReportQuery HistoryJournalStatement(Journal journal, const QString& from, const QString& to) {
    return JournalStatement(journal, JournalSource::ClosedMonths(from, to));
}

VatSums ComputeVatReportForPeriod(Database& db, const QString& from, const QString& to) {
    return ComputeClosedMonthsVatReport(db, from, to);
}

QStringList HistoryReportFormulas(Database& db, const QString& definition,
                                  const ReportPeriod& period) {
    // The VAT test comes first because the journal lookup knows no VAT names; its heading is built
    // here rather than taken from the catalogue.
    if (isVatReportName(nameKey(definition))) {
        return {QStringLiteral("Entries dated %1 to %2. ").arg(period.from, period.to) +
                HistorySharesNote()};
    }
    const JournalReport* journal = FindHistoryJournal(definition);
    // A name that is neither a known journal nor in the catalogue gives an empty list rather than
    // an error.
    const ReportCatalogueEntry* entry =
        journal ? FindCatalogueReport(QLatin1String(journal->definition)) : nullptr;
    if (!entry) {
        return {};
    }
    // The horse summaries' layouts print the shares line themselves.
    return CatalogueFormulas(db, *entry, period);
}

QString ReversedPeriodText(const QString& from, const QString& to) {
    // Compares the texts, not dates, so this orders periods correctly only for fixed-width,
    // year-first dates; equal bounds count as a valid one-day period.
    if (from <= to) {
        return {};
    }
    return QStringLiteral(
               "From (%1) is after To (%2): no entry lies between them, so the report would be "
               "empty. Change From or To.")
        .arg(from, to);
}

ReportDocument ExportHistoryReport(Database& db, const QString& name, const ReportPeriod& period,
                                   const QString& path, const QDateTime& printedAt,
                                   ReportFileFormat format) {
    const QString key = nameKey(name);
    const JournalReport* journal = FindHistoryJournal(name);
    // An unknown name throws before the period is checked.
    if (!journal && !isVatReportName(key)) {
        throw ReportError(
            QStringLiteral("There is no report of the closed months named %1.").arg(name));
    }
    // Every statement and heading below uses p, the checked period, not the period as passed.
    const ReportPeriod p = CheckedReportPeriod(period);
    if (journal) {
        const QString definition = QLatin1String(journal->definition);
        return ExportReport(db, definition, HistoryJournalStatement(journal->journal, p.from, p.to),
                            HistoryReportFormulas(db, definition, p), path, printedAt, format);
    }
    // The sums are discarded: the call is made for the refilled working table that the VAT export
    // reads, so it must come before ExportReport.
    ComputeVatReportForPeriod(db, p.from, p.to);
    return ExportReport(db, QStringLiteral("crVatReport"), VatReportStatement(),
                        HistoryReportFormulas(db, QStringLiteral("crVatReport"), p), path,
                        printedAt, format);
}

bool IsHistoryReport(const QString& name) {
    return FindHistoryJournal(name) || isVatReportName(nameKey(name));
}

bool HistoryReportWrites(const QString& name) {
    return isVatReportName(nameKey(name));
}

QStringList HistoryReportNames() {
    // The VAT report is listed first, then each journal's layout without its three-letter "his"
    // start, e.g. "DetailedOwnerCharges".
    QStringList names{QStringLiteral("VatReport")};
    for (const JournalReport& j : HistoryJournalReports()) {
        names << QLatin1String(j.definition).mid(3);
    }
    return names;
}

}  // namespace kelvo
