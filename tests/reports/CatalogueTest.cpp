// The report catalogue: its entries, the run-time headings, statements that
// only read, and running a report on its own.
#include <QSet>

#include "ReportTestSupport.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportStatements.h"

namespace kelvo::test {
namespace {

TEST(ReportCatalogue, HoldsFiftySevenReportsEachOnce) {
    const auto& catalogue = ReportCatalogue();
    EXPECT_EQ(catalogue.size(), 57u);
    QSet<QString> definitions;
    QSet<QString> operations;
    QStringList treeOff;
    for (const ReportCatalogueEntry& e : catalogue) {
        // Names are lowered before they go into the sets, so two names differing only in capitals
        // would count once and fail the size checks.
        definitions.insert(QString::fromLatin1(e.definition).toLower());
        operations.insert(QString::fromLatin1(e.loadOperation).toLower());
        if (e.treeOff) {
            treeOff << QString::fromLatin1(e.definition);
        }
        // A lookup by load operation returns the catalogue's own entry, compared by address.
        EXPECT_EQ(FindCatalogueReport(QString::fromLatin1(e.loadOperation)), &e);
    }
    EXPECT_EQ(definitions.size(), 57);
    EXPECT_EQ(operations.size(), 57);
    // QStringList comparison is ordered, so these eight must appear in catalogue order.
    EXPECT_EQ(treeOff, (QStringList{"crVatReport", "crHealthReminder", "crHealthHistory",
                                    "crBlankDailyTraining", "crDailyTraining",
                                    "crDailyTrainingForecast", "crLeavings", "crBrdOestrus"}));
    // A lookup also accepts the definition name and ignores its case.
    EXPECT_EQ(FindCatalogueReport(QStringLiteral("CRHORSELIST")),
              FindCatalogueReport(QStringLiteral("LoadHorseList")));
    EXPECT_EQ(FindCatalogueReport(QStringLiteral("crNothing")), nullptr);
}

TEST(ReportCatalogue, TheDeliveredReportsRunOnTheirOwn) {
    const QStringList delivered = {"crHorseList",  "crHorseListActive", "crHorseListInactive",
                                   "crOwnerList",  "crOwnerWorksheet",  "crHorseWorksheet",
                                   "crAgeAnalysis"};
    for (const QString& name : delivered) {
        const ReportCatalogueEntry* e = FindCatalogueReport(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        // Each of these has a function that runs it alone, and a stored definition.
        EXPECT_NE(e->standalone, nullptr) << name.toStdString();
        EXPECT_TRUE(ReportDefinitionExists(name)) << name.toStdString();
    }
}

class CatalogueHeadings : public ReportTest {};

TEST_F(CatalogueHeadings, AreMadeByEachReportsRule) {
    const ReportPeriod period{QStringLiteral("2011/01/01"), QStringLiteral("2011/03/31")};
    // The heading is the first formula value that CatalogueFormulas makes for the report and
    // period.
    auto heading = [&](const char* name) {
        return CatalogueFormulas(db, *FindCatalogueReport(QString::fromLatin1(name)), period)
            .value(0);
    };
    EXPECT_EQ(heading("hisDetailedOwnerCharges"),
              QStringLiteral("Owner Charges Journal - 2011/01/01 to 2011/03/31"));
    EXPECT_EQ(heading("hisSummaryHorseCredits"),
              QStringLiteral("Horse Credits Journal Account Summary - 2011/01/01 to 2011/03/31"));
    EXPECT_EQ(heading("crHorseArrivalDeparture"),
              QStringLiteral("Horse Arrivals / Departures : 2011/01/01 to 2011/03/31"));
    EXPECT_EQ(heading("crLeavings"),
              QStringLiteral("Feed and Leavings Report - 2011/01/01 to 2011/03/31"));
    // This report writes the dates in words instead of the yyyy/mm/dd period.
    EXPECT_EQ(heading("crSelectedOwnerCharges"), QStringLiteral("01 January 2011 - 31 March 2011"));
    EXPECT_EQ(heading("crHorseList"), QString());

    // With no tracks the heading is only the leading separator. Each track code then adds "code |
    // " in sorted order, so S, G and B inserted give B, G, S.
    EXPECT_EQ(heading("crBlankDailyTraining"), QStringLiteral("| "));
    for (const char* code : {"S", "G", "B"}) {
        insertRow(db, QStringLiteral("tTrack"),
                  {{QStringLiteral("strCode"), QString::fromLatin1(code)}});
    }
    EXPECT_EQ(heading("crBlankDailyTraining"), QStringLiteral("| B | G | S | "));

    // With no tSystem row the invoice message is empty. Once a row exists, its message is used as
    // written, quotes included.
    EXPECT_EQ(heading("crInvoice"), QString());
    insertRow(db, QStringLiteral("tSystem"),
              {{QStringLiteral("strInvoiceMessage"), QStringLiteral("Pay by the 7th \"please\"")}});
    EXPECT_EQ(heading("crInvoice"), QStringLiteral("Pay by the 7th \"please\""));
}

TEST_F(CatalogueHeadings, StatementsOnlyRead) {
    addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
    // Writing statements are refused with ReportError, whatever their capitals or leading spaces.
    EXPECT_THROW(FetchReportData(db, ReportQuery(QStringLiteral("DELETE FROM tOwner"))),
                 ReportError);
    EXPECT_THROW(
        FetchReportData(db, ReportQuery(QStringLiteral("  update tOwner SET strSurname = 'x'"))),
        ReportError);
    // The owner row is still there after both refusals.
    EXPECT_EQ(countRows(db, QStringLiteral("tOwner"), QStringLiteral("strSurname = 'Smith'")), 1);
    // A statement the database rejects stops the report with its error.
    EXPECT_THROW(FetchReportData(db, ReportQuery(QStringLiteral("SELECT nothing FROM nowhere"))),
                 DbError);
    // Values are bound, never pasted into the text.
    const ReportData data = FetchReportData(
        db, ReportQuery(
                QStringLiteral("SELECT OwnerIR FROM tOwner WHERE strSurname = ? OR strSurname = ?"),
                {QStringLiteral("x' OR '1'='1"), QStringLiteral("SMITH")}));
    // Bound as a value, the injection text matches nothing. The one row comes from SMITH matching
    // Smith, so the comparison ignores case.
    EXPECT_EQ(data.rows.size(), 1u);
    // Keys are joined in the order given. An empty list gives "0" rather than empty text.
    EXPECT_EQ(KeyList({3, 1, 2}), QStringLiteral("3, 1, 2"));
    EXPECT_EQ(KeyList({}), QStringLiteral("0"));
}

TEST_F(CatalogueHeadings, RunningAReportOnItsOwnChecksWhatItIsGiven) {
    addCompany(QStringLiteral("Yard"));
    const QString out = pdfPath(QStringLiteral("out"));
    // Returns the ReportError's message, or an empty string when the export succeeds.
    auto fault = [&](const QString& name, const ReportPeriod& period) {
        try {
            ExportCatalogueReport(db, name, period, out);
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(fault(QStringLiteral("crNothing"), {}),
              QStringLiteral("There is no report named crNothing."));
    // A load operation name is accepted, and the message names the report by its definition
    // instead.
    EXPECT_EQ(fault(QStringLiteral("LoadInvoice"), {}),
              QStringLiteral(
                  "The report crInvoice is run from its console and cannot be run on its own."));
    EXPECT_EQ(fault(QStringLiteral("crHorseList"), {QStringLiteral("2011/13/45"), {}}),
              QStringLiteral("2011/13/45 is not a date (use yyyy/mm/dd)."));
    EXPECT_EQ(fault(QStringLiteral("crHorseList"),
                    {QStringLiteral("2011/05/01"), QStringLiteral("2011/04/01")}),
              QStringLiteral("The period starts after it ends (2011/05/01 to 2011/04/01)."));
    // None of the refused runs wrote the file.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(fault(QStringLiteral("crHorseList"), {}), QString());
    EXPECT_TRUE(PdfText(out).contains(QStringLiteral("Horse List")));
    // A second run over the existing file also succeeds.
    EXPECT_TRUE(fault(QStringLiteral("crHorseList"), {}).isEmpty());
    const QString blocked = dataDir() + QStringLiteral("/no-such-folder/out.pdf");
    try {
        ExportCatalogueReport(db, QStringLiteral("crHorseList"), {}, blocked);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const ReportError& e) {
        // The message names the path and the system's reason.
        EXPECT_EQ(e.message(), blocked + QStringLiteral(" could not be written: No such file or "
                                                        "directory."));
    }
}

}  // namespace
}  // namespace kelvo::test
