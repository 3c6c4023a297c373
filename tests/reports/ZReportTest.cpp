// The "Reports" window: the load protocol, the preview, printing and saving.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>

#include "ReportTestSupport.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportStatements.h"
#include "reports/ui/ReportViewer.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

class ZReport : public ReportTest {
  protected:
    // Runs the base setup first so the database exists, then adds one company and 120 active
    // horses in one transaction; later tests count on these rows, for example three pages for the
    // horse list.
    void SetUp() override {
        ReportTest::SetUp();
        Transaction t(db);
        addCompany(QStringLiteral("Highveld Racing Stables"));
        for (int i = 0; i < 120; ++i) {
            // The number is padded to three digits in base 10, so i = 7 gives "Runner 007" and the
            // last name is "Runner 119".
            addHorse(QStringLiteral("Runner %1").arg(i, 3, 10, QLatin1Char('0')), true);
        }
        t.commit();
    }
    void TearDown() override {
        // Clears the printer factory hook before the base teardown, so a PDF or no-printer setting
        // from one test never reaches the next.
        zReport::setPrinterSourceForTesting(nullptr);
        ReportTest::TearDown();
    }
    // Printing goes to a PDF file standing in for the printer.
    QString usePdfPrinter() {
        // The factory captures this path by value, so it stays valid after the function returns;
        // each print makes a fresh high-resolution printer that writes a PDF there, and the path
        // is returned for PdfText to read back.
        const QString path = pdfPath(QStringLiteral("printed"));
        zReport::setPrinterSourceForTesting([path] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return printer;
        });
        return path;
    }
    void useNoPrinter() {
        // The factory returns an empty pointer, which the window treats as no printer being set
        // up; the test without a printer below shows the message that follows.
        zReport::setPrinterSourceForTesting([] { return std::unique_ptr<QPrinter>(); });
    }
};

// Checks that the operation table matches ReportCatalogue entry for entry, then runs every
// operation against a broken statement to show it reaches the database.
TEST_F(ZReport, EveryCatalogueReportHasItsLoadOperation) {
    using Operation = void (zReport::*)();
    // The order must follow the catalogue, because entries are compared by index below; the two
    // lower-case names are spelled as the catalogue spells them.
    const std::pair<const char*, Operation> operations[] = {
        {"LoadInvoice", &zReport::LoadInvoice},
        {"LoadNoHeadingInvoice", &zReport::LoadNoHeadingInvoice},
        {"LoadInvoiceMonthEnd", &zReport::LoadInvoiceMonthEnd},
        {"LoadNoHeadingInvoiceMonthEnd", &zReport::LoadNoHeadingInvoiceMonthEnd},
        {"LoadHisInvoice", &zReport::LoadHisInvoice},
        {"LoadHisNoHeadingInvoice", &zReport::LoadHisNoHeadingInvoice},
        {"LoadHorseInvoice", &zReport::LoadHorseInvoice},
        {"LoadAgeAnalysis", &zReport::LoadAgeAnalysis},
        {"LoadVatReport", &zReport::LoadVatReport},
        {"LoadDetailedOwnerCharges", &zReport::LoadDetailedOwnerCharges},
        {"LoadDetailedOwnerCredits", &zReport::LoadDetailedOwnerCredits},
        {"LoadDetailedOwnerCreditsExclRcpts", &zReport::LoadDetailedOwnerCreditsExclRcpts},
        {"LoadDetailedOwnerCreditsRcptsOnly", &zReport::LoadDetailedOwnerCreditsRcptsOnly},
        {"LoadDetailedHorseCharges", &zReport::LoadDetailedHorseCharges},
        {"LoadDetailedHorseCredits", &zReport::LoadDetailedHorseCredits},
        {"LoadSummaryOwnerCharges", &zReport::LoadSummaryOwnerCharges},
        {"LoadSummaryOwnerCredits", &zReport::LoadSummaryOwnerCredits},
        {"LoadSummaryHorseCharges", &zReport::LoadSummaryHorseCharges},
        {"LoadSummaryHorseCredits", &zReport::LoadSummaryHorseCredits},
        {"LoadSelectedOwnerCharge", &zReport::LoadSelectedOwnerCharge},
        {"LoadSelectedHorseCharge", &zReport::LoadSelectedHorseCharge},
        {"LoadHisDetailedOwnerCharges", &zReport::LoadHisDetailedOwnerCharges},
        {"LoadHisDetailedOwnerCredits", &zReport::LoadHisDetailedOwnerCredits},
        {"LoadHisDetailedOwnerCreditsExclRcpts", &zReport::LoadHisDetailedOwnerCreditsExclRcpts},
        {"LoadHisDetailedOwnerCreditsRcptsOnly", &zReport::LoadHisDetailedOwnerCreditsRcptsOnly},
        {"LoadHisDetailedHorseCharges", &zReport::LoadHisDetailedHorseCharges},
        {"LoadHisDetailedHorseCredits", &zReport::LoadHisDetailedHorseCredits},
        {"LoadHisSummaryOwnerCharges", &zReport::LoadHisSummaryOwnerCharges},
        {"LoadHisSummaryOwnerCredits", &zReport::LoadHisSummaryOwnerCredits},
        {"LoadHisSummaryHorseCharges", &zReport::LoadHisSummaryHorseCharges},
        {"LoadHisSummaryHorseCredits", &zReport::LoadHisSummaryHorseCredits},
        {"LoadHorseList", &zReport::LoadHorseList},
        {"LoadHorseListActive", &zReport::LoadHorseListActive},
        {"LoadHorseListInactive", &zReport::LoadHorseListInactive},
        {"LoadOwnerList", &zReport::LoadOwnerList},
        {"LoadOwnerMailingList", &zReport::LoadOwnerMailingList},
        {"LoadPartnershipOwner", &zReport::LoadPartnershipOwner},
        {"LoadPartnershipHorse", &zReport::LoadPartnershipHorse},
        {"LoadOwnerWorksheet", &zReport::LoadOwnerWorksheet},
        {"LoadHorseWorksheet", &zReport::LoadHorseWorksheet},
        {"LoadHorseArrivalDeparture", &zReport::LoadHorseArrivalDeparture},
        {"LoadHorsePassport", &zReport::LoadHorsePassport},
        {"LoadHealthReminderReport", &zReport::LoadHealthReminderReport},
        {"LoadHealthHistory", &zReport::LoadHealthHistory},
        {"LoadBlankDailyTrainingReport", &zReport::LoadBlankDailyTrainingReport},
        {"LoadDailyTrainingReport", &zReport::LoadDailyTrainingReport},
        {"LoadDailyTrainingForecast", &zReport::LoadDailyTrainingForecast},
        {"LoadLeavingsReport", &zReport::LoadLeavingsReport},
        {"LoadHorseSelection", &zReport::LoadHorseSelection},
        {"LoadDetailedBreeding", &zReport::LoadDetailedBreeding},
        {"LoadMareStatus", &zReport::LoadMareStatus},
        {"loadMareStatusByOwner", &zReport::loadMareStatusByOwner},
        {"LoadStudRecord", &zReport::LoadStudRecord},
        {"LoadExpectedFoalingDates", &zReport::LoadExpectedFoalingDates},
        {"LoadWeaning", &zReport::LoadWeaning},
        {"loadStudShareReport", &zReport::loadStudShareReport},
        {"LoadOestrus", &zReport::LoadOestrus},
    };
    // ASSERT stops the test here on a size mismatch, so the indexed loop never reads past the end
    // of either list.
    ASSERT_EQ(std::size(operations), ReportCatalogue().size());
    for (size_t i = 0; i < std::size(operations); ++i) {
        EXPECT_STREQ(operations[i].first, ReportCatalogue()[i].loadOperation);
    }
    // Each operation runs its own report: a statement the engine rejects
    // reaches the caller untrapped, before any window is shown.
    for (const auto& [name, operation] : operations) {
        // A fresh window for each operation, so state from one load cannot carry into the next.
        zReport rpt(db);
        // The table does not exist, so the engine rejects the statement and a DbError is expected.
        rpt.g_strSQL = QStringLiteral("SELECT * FROM tNoSuchTable");
        // A heading formula is supplied, so the load gets as far as the statement; a ReportError
        // would mean it failed before running it.
        rpt.g_strFormulas = {QStringLiteral("heading")};
        // There are three outcomes: no exception is a failure, DbError passes silently, and
        // ReportError is reported with its message.
        try {
            (rpt.*operation)();
            ADD_FAILURE() << name << " ran a broken statement";
        } catch (const DbError&) {
        } catch (const ReportError& e) {
            ADD_FAILURE() << name
                          << " failed before its statement ran: " << e.message().toStdString();
        }
    }
    // None of the loads may open a window or raise a prompt, since all of them fail before showing
    // anything.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(prompts->records().empty());
}

TEST_F(ZReport, PreviewIsAReadableModalWindowWithPageNavigation) {
    // Set inside the handler, to prove the preview window was really shown.
    bool shown = false;
    // The handler receives the dialog in place of the real modal loop, and what it returns becomes
    // the dialog's result.
    prompts->queueModal([&](QDialog* dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Reports"));
        // Most of the screen, never the strip of a bare size hint.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // At least 80% of the available screen in each direction; integer arithmetic gives 1536
        // for a width of 1920.
        EXPECT_GE(dialog->width(), screen.width() * 8 / 10);
        EXPECT_GE(dialog->height(), screen.height() * 8 / 10);
        auto* viewer = child<ReportViewer>(dialog, QStringLiteral("CRViewer1"));
        EXPECT_EQ(viewer->reportSource().name, QStringLiteral("crHorseList"));
        // The 120 seeded horses fill three pages, and the label shows that count as "of 3".
        EXPECT_EQ(viewer->reportSource().pageCount(), 3);
        EXPECT_EQ(child<QLabel>(dialog, QStringLiteral("lblPageCount"))->text(),
                  QStringLiteral("of 3"));
        // Pages count from zero, so the first page is 0 and Previous starts disabled.
        EXPECT_EQ(viewer->currentPage(), 0);
        EXPECT_FALSE(child<QPushButton>(dialog, QStringLiteral("btnPreviousPage"))->isEnabled());
        child<QPushButton>(dialog, QStringLiteral("btnNextPage"))->click();
        EXPECT_EQ(viewer->currentPage(), 1);
        // Last moves to page 2, which is the page count minus one, and Next is then disabled.
        child<QPushButton>(dialog, QStringLiteral("btnLastPage"))->click();
        EXPECT_EQ(viewer->currentPage(), 2);
        EXPECT_FALSE(child<QPushButton>(dialog, QStringLiteral("btnNextPage"))->isEnabled());
        child<QPushButton>(dialog, QStringLiteral("btnFirstPage"))->click();
        EXPECT_EQ(viewer->currentPage(), 0);
        // Zoom: the page picture follows the factor.
        auto* image = child<QLabel>(dialog, QStringLiteral("lblPageImage"));
        auto* zoom = child<QComboBox>(dialog, QStringLiteral("cmbZoom"));
        EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
        // The width at 100% is the baseline for the zoom check.
        const int width100 = image->pixmap().width();
        zoom->setCurrentText(QStringLiteral("200%"));
        // A tolerance of 2 pixels allows for rounding when the picture is scaled to double width.
        EXPECT_NEAR(image->pixmap().width(), 2 * width100, 2);
        EXPECT_DOUBLE_EQ(viewer->zoom(), 2.0);
        // The dialog is given a real size and shown, and events are processed, so "Whole Page" has
        // an actual viewing area to fit; at 1000 by 700 the factor comes out below 0.8.
        dialog->resize(1000, 700);
        dialog->show();
        QApplication::processEvents();
        zoom->setCurrentText(QStringLiteral("Whole Page"));
        EXPECT_LT(viewer->zoom(), 0.8);
        child<QPushButton>(dialog, QStringLiteral("btnClose"))->click();
        // Returns the result that Close recorded on the dialog.
        return int(dialog->result());
    });
    zReport rpt(db);
    // With printing off, the load opens the preview instead of printing.
    rpt.blnPrint = false;
    rpt.g_strSQL = HorseListStatement(HorseStatus::All);
    rpt.LoadHorseList();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts->records().empty());
}

// Uses a bare viewer with a five-page document and two bookmarks, with no database involved.
TEST_F(ZReport, GroupTreeJumpsToAGroupUnlessTheReportTurnsItOff) {
    ReportViewer viewer;
    ReportDocument doc;
    doc.pages.resize(5);
    // Each bookmark pairs a group name with the page where it starts: Adams on page 0 and Smith on
    // page 3.
    doc.bookmarks = {{QStringLiteral("Adams"), 0}, {QStringLiteral("Smith"), 3}};
    viewer.setReportSource(doc);
    auto* tree = child<QListWidget>(&viewer, QStringLiteral("lstGroupTree"));
    EXPECT_FALSE(tree->isHidden());
    // Choosing row 1, Smith, jumps to Smith's page, 3.
    tree->setCurrentRow(1);
    EXPECT_EQ(viewer.currentPage(), 3);
    // Page 1 comes before Smith's start page, so the tree moves back to Adams at row 0.
    viewer.showPage(1);
    EXPECT_EQ(tree->currentRow(), 0);
    viewer.setDisplayGroupTree(false);
    EXPECT_TRUE(tree->isHidden());
}

TEST_F(ZReport, PrintGoesToTheDefaultPrinterWithoutAWindow) {
    const QString printed = usePdfPrinter();
    zReport rpt(db);
    // With printing on and a printer available, the report goes straight to print with no window
    // and no prompt.
    rpt.blnPrint = true;
    rpt.g_strSQL = HorseListStatement(HorseStatus::Active);
    rpt.LoadHorseListActive();
    EXPECT_TRUE(prompts->records().empty());
    EXPECT_EQ(prompts->pendingModals(), 0u);
    const QString text = PdfText(printed);
    // The 120 active horses print on three pages, and "Runner 119" shows that the last row was
    // included.
    EXPECT_EQ(PdfPages(text), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Horse List - Active Horses")));
    EXPECT_TRUE(text.contains(QStringLiteral("Runner 119")));
}

TEST_F(ZReport, WithoutAPrinterItSaysSoAndOffersAPdf) {
    useNoPrinter();
    const QString saved = dataDir() + QStringLiteral("/Saved List");
    // The answers are used in order: Yes to the question, then this name in the save dialog.
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueFile(saved);  // no extension typed
    zReport rpt(db);
    rpt.blnPrint = true;
    rpt.g_strSQL = HorseListStatement(HorseStatus::All);
    rpt.LoadHorseList();
    // Only the printer question is recorded as a prompt.
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_EQ(
        prompts->last().text,
        QStringLiteral("No printer is set up on this computer, so the report cannot be printed.\n\n"
                       "Do you want to save it as a PDF file instead?"));
    EXPECT_EQ(prompts->last().title, QStringLiteral("Reports"));
    EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNo);
    // The name was typed without an extension, so ".pdf" is appended to it.
    EXPECT_TRUE(PdfText(saved + QStringLiteral(".pdf")).contains(QStringLiteral("Runner 000")));

    // Declined: nothing is written.
    prompts->clear();
    // No file name is queued, because declining must not open the save dialog.
    prompts->queueAnswer(PromptAnswer::No);
    zReport again(db);
    again.blnPrint = true;
    again.g_strSQL = HorseListStatement(HorseStatus::All);
    again.LoadHorseList();
    // The question is asked again, once, and refusing it writes nothing.
    EXPECT_EQ(prompts->records().size(), 1u);
    EXPECT_FALSE(QFile::exists(pdfPath(QStringLiteral("Horse List"))));
}

TEST_F(ZReport, ThePreviewPrintsAndSavesAsPdf) {
    const QString printed = usePdfPrinter();
    const QString saved = pdfPath(QStringLiteral("saved"));
    prompts->queueModal([&](QDialog* dialog) {
        // The print dialog offers the printer's options; accepted as it is.
        prompts->queueModal([](QDialog*) { return int(QDialog::Accepted); });
        child<QPushButton>(dialog, QStringLiteral("btnPrint"))->click();
        // The file must be queued before Save PDF asks for a name.
        prompts->queueFile(saved);
        child<QPushButton>(dialog, QStringLiteral("btnSavePdf"))->click();
        return int(QDialog::Accepted);
    });
    zReport rpt(db);
    rpt.g_strSQL = OwnerWorksheetStatement();
    rpt.LoadOwnerWorksheet();
    EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Owner Worksheet")));
    EXPECT_TRUE(PdfText(saved).contains(QStringLiteral("Owner Worksheet")));
    // Both queued modals were used, which shows that Print did open its own dialog.
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

TEST_F(ZReport, ThePreviewExportsItsRowsToCsv) {
    // Two horses with a passport number and an arrival, one with quotes in its name.
    const qint64 quoted =
        addHorse(QStringLiteral("Dancing \"Queen\", the 2nd"), true, QStringLiteral("ZA-7"));
    addMovement(quoted, QStringLiteral("2011/04/02"), true);
    // A name a spreadsheet would run as a formula, and a passport that is one.
    addHorse(QStringLiteral("=cmd|' /C calc'!A0"), true, QStringLiteral("@SUM(A1:A2)"));
    const QString csv = dataDir() + QStringLiteral("/horses");
    const QString unwritable = dataDir() + QStringLiteral("/no/such/folder/horses.csv");
    prompts->queueModal([&](QDialog* dialog) {
        auto* button = child<QPushButton>(dialog, QStringLiteral("btnExportCsv"));
        EXPECT_EQ(button->text(), QStringLiteral("E&xport to CSV"));
        // Cancel writes nothing and shows no message.
        prompts->queueFile(std::nullopt);  // Cancel: nothing written
        button->click();
        // A folder that does not exist makes the export fail, which raises the only recorded
        // message.
        prompts->queueFile(unwritable);
        button->click();
        // A name without a suffix gets ".csv", so the bare path must stay absent, as checked
        // below.
        prompts->queueFile(csv);  // the suffix is added
        button->click();
        return int(QDialog::Accepted);
    });
    zReport rpt(db);
    rpt.g_strSQL = HorseListStatement(HorseStatus::All);
    rpt.LoadHorseList();
    EXPECT_EQ(prompts->pendingModals(), 0u);
    ASSERT_EQ(prompts->records().size(), 1u);
    EXPECT_TRUE(prompts->lastText().startsWith(
        QStringLiteral("The report could not be exported to ") + unwritable))
        << prompts->lastText().toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    QFile file(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The same rows the command line writes for the report.
    EXPECT_EQ(bytes, ReportCsv(LoadReportDefinition(QStringLiteral("crHorseList")), rpt.rows()));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line plus 122 rows, the 120 seeded horses and the two added here; SkipEmptyParts
    // drops the empty piece after the final newline.
    EXPECT_EQ(lines.size(), 1 + 122);
    EXPECT_EQ(rpt.rows().rows.size(), 122u);
    // A cell that starts with = or @ is written with a leading apostrophe, so no field after a
    // comma begins with either character.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("'=cmd|' /C calc'!A0")));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("'@SUM(A1:A2)")));
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QStringLiteral(",=")));
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QStringLiteral(",@")));
    // The field is wrapped in quotes because it contains quotes and a comma, and each inner quote
    // is doubled.
    EXPECT_TRUE(
        QString::fromUtf8(bytes).contains(QStringLiteral("\"Dancing \"\"Queen\"\", the 2nd\"")))
        << lines.first().toStdString();
    // The arrival date is exported in the same text as it was entered.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("2011/04/02")));
}

TEST_F(ZReport, ACallersHeadingIsPrintedAsTyped) {
    useNoPrinter();
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueFile(pdfPath(QStringLiteral("typed")));
    zReport rpt(db);
    rpt.blnPrint = true;
    rpt.g_strSQL = HorseListStatement(HorseStatus::All);
    // A heading with double quotes and apostrophes must come out exactly as it was typed.
    rpt.g_strFormulas = {QStringLiteral("Yearlings \"2011\" - O'Brien's pick")};
    // Load takes the operation name as a string and runs the matching load.
    rpt.Load(QStringLiteral("LoadHorseList"));
    EXPECT_TRUE(PdfText(pdfPath(QStringLiteral("typed")))
                    .contains(QStringLiteral("Yearlings \"2011\" - O'Brien's pick")));
    // A name that is not in the catalogue throws ReportError.
    EXPECT_THROW(rpt.Load(QStringLiteral("crNothing")), ReportError);
}

}  // namespace
}  // namespace kelvo::test
