/*
 * Builds a catalogue report from the caller's statement and formulas, then either prints it at
 * once or shows it modally in a ReportViewer. A load operation calls load(), which builds the
 * report into m_built and hands it to present(); Present() enters at the same point with a report
 * built elsewhere. The public fields blnPrint, g_strSQL, g_strFrom, g_strTo and g_strFormulas must
 * be set before a load, because load() and present() read them there. The viewer's print, PDF, CSV
 * and close signals lead back into this dialog, and every later action reads m_built. Printers
 * come from one process-wide source that tests can replace, and the window's geometry is stored in
 * QSettings when it closes and restored the next time it opens.
 */
#include "reports/ui/zReport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDefinition.h"
#include "reports/ui/ReportViewer.h"

namespace kelvo {

namespace {

// Used as the window title and as the title of every prompt this dialog raises.
const char* const kTitle = "Reports";
// Settings key written by the finished handler in the constructor and read back by
// openAtReadableSize.
const char* const kGeometryKey = "ReportPreview/geometry";

// Opens the preview where it was last closed, or at a readable size.
void openAtReadableSize(QWidget* w) {
    // restoreGeometry returns false when nothing valid is stored under the key, which is the case
    // the first time the preview opens.
    if (w->restoreGeometry(QSettings().value(QString::fromLatin1(kGeometryKey)).toByteArray())) {
        return;
    }
    // First time: most of the screen, centred (without a window manager a
    // maximised state alone would leave the window at its small hint).
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the size is worked out from a 1280×1024 area at the origin.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Nine tenths of each side, centred: a 1920×1080 area gives a 1728×972 window placed 96 px
    // from the left and 54 px from the top.
    const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
    w->setGeometry(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                 (area.height() - size.height()) / 2),
                         size));
}

// A function-local static holds the source, so it starts as an empty std::function until
// setPrinterSourceForTesting fills it.
zReport::PrinterSource& printerSource() {
    static zReport::PrinterSource source;
    return source;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    // An empty source converts to false, so the system's default printer is used.
    if (printerSource()) {
        return printerSource()();
    }
    // A null QPrinterInfo means no default printer exists, and callers then get nullptr.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// The hourglass while a report is made; the usual pointer again on every way out.
class BusyPointer {
  public:
    // Qt override cursors stack, so each BusyPointer must restore exactly once; m_on makes
    // release() idempotent. An early release before a prompt and the destructor on an exception
    // path then pop only one cursor.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { release(); }
    void release() {
        if (m_on) {
            QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }

  private:
    bool m_on = true;
};

}  // namespace

// Passing an empty function brings back the default-printer behaviour.
void zReport::setPrinterSourceForTesting(PrinterSource source) {
    printerSource() = std::move(source);
}

zReport::zReport(Database& db, QWidget* owner) : QDialog(owner), m_db(db) {
    setObjectName(QStringLiteral("zReport"));
    setWindowTitle(QString::fromLatin1(kTitle));
    // Adds minimise and maximise buttons to the dialog's frame.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);  // the viewer fills the whole window
    m_viewer = new ReportViewer(this);
    layout->addWidget(m_viewer);
    // Printing from the preview shows the print dialog first; the blnPrint path in present()
    // prints without it.
    connect(m_viewer, &ReportViewer::printRequested, this, [this] { printReport(true); });
    connect(m_viewer, &ReportViewer::exportRequested, this, &zReport::saveAsPdf);
    connect(m_viewer, &ReportViewer::csvExportRequested, this, &zReport::exportCsv);
    // Accepting emits finished, and the handler below then saves the geometry.
    connect(m_viewer, &ReportViewer::closeRequested, this, &QDialog::accept);
    // The preview keeps the size and place it was last closed at.
    connect(this, &QDialog::finished, this,
            [this] { QSettings().setValue(QString::fromLatin1(kGeometryKey), saveGeometry()); });
}

zReport::~zReport() = default;

// Until a load or Present has run, this is a default-constructed document.
const ReportDocument& zReport::report() const {
    return m_built.document;
}

// The lookup resolves the given name to its catalogue entry, and load() then works from the
// entry's definition name.
void zReport::Load(const QString& name) {
    const ReportCatalogueEntry* entry = FindCatalogueReport(name);
    if (!entry) {
        throw ReportError(QStringLiteral("There is no report named %1.").arg(name));
    }
    load(entry->definition);
}

// If lookup or build throws, the BusyPointer destructor restores the cursor before the error
// reaches the caller.
void zReport::load(const char* definition) {
    BusyPointer busy;
    const ReportCatalogueEntry* entry = FindCatalogueReport(QLatin1String(definition));
    if (!entry) {
        throw ReportError(
            QStringLiteral("There is no report named %1.").arg(QLatin1String(definition)));
    }
    // The caller's formulas take precedence; otherwise the catalogue makes them from the entry and
    // the typed period bounds.
    const QStringList formulas =
        !g_strFormulas.isEmpty()
            ? g_strFormulas
            : CatalogueFormulas(m_db, *entry, ReportPeriod{g_strFrom, g_strTo});
    m_built = BuildReportWithRows(m_db, QLatin1String(definition), g_strSQL, formulas);
    // The normal pointer comes back before the modal preview or the printer prompts appear.
    busy.release();
    present();
}

void zReport::Present(BuiltReport built) {
    m_built = std::move(built);
    present();
}

void zReport::present() {
    // Printing mode sends the report straight to the printer without options and never shows the
    // preview.
    if (blnPrint) {
        printReport(false);
        return;
    }
    const ReportCatalogueEntry* entry = FindCatalogueReport(m_built.document.name);
    m_viewer->setReportSource(m_built.document);
    // The group tree is shown unless the catalogue entry turns it off; a report whose name has no
    // entry keeps it on.
    m_viewer->setDisplayGroupTree(!entry || !entry->treeOff);
    openAtReadableSize(this);
    // Blocks until the preview is closed, which is why a load operation returns only at that
    // point.
    prompter().runModal(this);
}

void zReport::printReport(bool askOptions) {
    std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        offerPdfInstead();
        return;
    }
    if (askOptions) {
        // The dialog's page range starts as the whole report, 1 to pageCount.
        printer->setFromTo(1, report().pageCount());
        QPrintDialog dialog(printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (prompter().runModal(&dialog) != QDialog::Accepted) {
            return;
        }
    }
    BusyPointer busy;
    QString error;
    if (!PrintReport(report(), *printer, &error)) {
        // Released before the warning so the message box does not show the hourglass.
        busy.release();
        prompter().ask(this, QStringLiteral("The report could not be printed.\n\n%1").arg(error),
                       QString::fromLatin1(kTitle), PromptButtons::Ok, PromptIcon::Warning);
    }
}

void zReport::offerPdfInstead() {
    const PromptAnswer answer = prompter().ask(
        this,
        QStringLiteral("No printer is set up on this computer, so the report cannot be printed.\n\n"
                       "Do you want to save it as a PDF file instead?"),
        QString::fromLatin1(kTitle), PromptButtons::YesNo, PromptIcon::Question);
    // Any answer other than Yes leaves the report unprinted and unsaved.
    if (answer == PromptAnswer::Yes) {
        saveAsPdf();
    }
}

void zReport::writeFile(const QString& title, const QString& suffix, const QString& filter,
                        const QString& failure,
                        const std::function<bool(const QString&, QString*)>& write) {
    // The suggested file name is the report title with characters that file systems forbid
    // replaced: "Owners: A/B" becomes "Owners- A-B".
    QString name = report().title;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name) {
        if (forbidden.contains(c)) {
            c = QLatin1Char('-');
        }
    }
    // Falls back to the home folder when no documents location is known.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    const std::optional<QString> chosen =
        prompter().chooseFile(this, title, QDir(folder).filePath(name + suffix), filter, true);
    // A cancelled chooser, or a name made only of spaces, writes nothing.
    if (!chosen || chosen->trimmed().isEmpty()) {
        return;
    }
    QString path = chosen->trimmed();
    // The suffix is added unless already there in any case: "march" becomes "march.pdf", while
    // "March.PDF" stays as typed.
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
        path += suffix;
    }
    BusyPointer busy;
    QString error;
    if (!write(path, &error)) {
        busy.release();
        // The failure text receives the path as %1 and the writer's reason as %2.
        prompter().ask(this, failure.arg(path, error), QString::fromLatin1(kTitle),
                       PromptButtons::Ok, PromptIcon::Warning);
    }
}

void zReport::saveAsPdf() {
    writeFile(QStringLiteral("Save Report as PDF"), QStringLiteral(".pdf"),
              QStringLiteral("PDF files (*.pdf)"),
              QStringLiteral("The report could not be saved as %1.\n\n%2"),
              [this](const QString& path, QString* error) {
                  // The PDF is written from the laid-out document, the same one the viewer pages
                  // through.
                  return WriteReportPdf(report(), path, error);
              });
}

void zReport::exportCsv() {
    writeFile(QStringLiteral("Export to CSV"), QStringLiteral(".csv"),
              QStringLiteral("CSV files (*.csv)"),
              QStringLiteral("The report could not be exported to %1.\n\n%2"),
              [this](const QString& path, QString* error) {
                  // The CSV is written from the definition and the rows the statement returned,
                  // not from the laid-out pages.
                  return WriteReportCsv(m_built.definition, m_built.data, path, error);
              });
}

// One load operation per report of the catalogue.
#define KELVO_LOAD_OPERATION(operation, definition) \
    void zReport::operation() {                     \
        load(definition);                           \
    }

// Each line defines one public load operation that passes its catalogue definition name to load();
// a name missing from the catalogue makes load() throw ReportError.
KELVO_LOAD_OPERATION(LoadInvoice, "crInvoice")
KELVO_LOAD_OPERATION(LoadNoHeadingInvoice, "crNoHeadingInvoice")
KELVO_LOAD_OPERATION(LoadInvoiceMonthEnd, "crInvoiceMonthEnd")
KELVO_LOAD_OPERATION(LoadNoHeadingInvoiceMonthEnd, "crNoHeadingInvoiceMonthEnd")
KELVO_LOAD_OPERATION(LoadHisInvoice, "HisInvoice")
KELVO_LOAD_OPERATION(LoadHisNoHeadingInvoice, "HisNoHeadingInvoice")
KELVO_LOAD_OPERATION(LoadHorseInvoice, "crHorseInvoice")
KELVO_LOAD_OPERATION(LoadAgeAnalysis, "crAgeAnalysis")
KELVO_LOAD_OPERATION(LoadVatReport, "crVatReport")
KELVO_LOAD_OPERATION(LoadDetailedOwnerCharges, "crDetailedOwnerCharges")
KELVO_LOAD_OPERATION(LoadDetailedOwnerCredits, "crDetailedOwnerCredits")
KELVO_LOAD_OPERATION(LoadDetailedOwnerCreditsExclRcpts, "crDetailedOwnerCreditsExclRcpts")
KELVO_LOAD_OPERATION(LoadDetailedOwnerCreditsRcptsOnly, "crDetailedOwnerCreditsRcptsOnly")
KELVO_LOAD_OPERATION(LoadDetailedHorseCharges, "crDetailedHorseCharges")
KELVO_LOAD_OPERATION(LoadDetailedHorseCredits, "crDetailedHorseCredits")
KELVO_LOAD_OPERATION(LoadSummaryOwnerCharges, "crSummaryOwnerCharges")
KELVO_LOAD_OPERATION(LoadSummaryOwnerCredits, "crSummaryOwnerCredits")
KELVO_LOAD_OPERATION(LoadSummaryHorseCharges, "crSummaryHorseCharges")
KELVO_LOAD_OPERATION(LoadSummaryHorseCredits, "crSummaryHorseCredits")
KELVO_LOAD_OPERATION(LoadSelectedOwnerCharge, "crSelectedOwnerCharges")
KELVO_LOAD_OPERATION(LoadSelectedHorseCharge, "crSelectedHorseCharges")
KELVO_LOAD_OPERATION(LoadHisDetailedOwnerCharges, "hisDetailedOwnerCharges")
KELVO_LOAD_OPERATION(LoadHisDetailedOwnerCredits, "hisDetailedOwnerCredits")
KELVO_LOAD_OPERATION(LoadHisDetailedOwnerCreditsExclRcpts, "hisDetailedOwnerCreditsExclRcpts")
KELVO_LOAD_OPERATION(LoadHisDetailedOwnerCreditsRcptsOnly, "hisDetailedOwnerCreditsRcptsOnly")
KELVO_LOAD_OPERATION(LoadHisDetailedHorseCharges, "hisDetailedHorseCharges")
KELVO_LOAD_OPERATION(LoadHisDetailedHorseCredits, "hisDetailedHorseCredits")
KELVO_LOAD_OPERATION(LoadHisSummaryOwnerCharges, "hisSummaryOwnerCharges")
KELVO_LOAD_OPERATION(LoadHisSummaryOwnerCredits, "hisSummaryOwnerCredits")
KELVO_LOAD_OPERATION(LoadHisSummaryHorseCharges, "hisSummaryHorseCharges")
KELVO_LOAD_OPERATION(LoadHisSummaryHorseCredits, "hisSummaryHorseCredits")
KELVO_LOAD_OPERATION(LoadHorseList, "crHorseList")
KELVO_LOAD_OPERATION(LoadHorseListActive, "crHorseListActive")
KELVO_LOAD_OPERATION(LoadHorseListInactive, "crHorseListInactive")
KELVO_LOAD_OPERATION(LoadOwnerList, "crOwnerList")
KELVO_LOAD_OPERATION(LoadOwnerMailingList, "crOwnerMailingList")
KELVO_LOAD_OPERATION(LoadPartnershipOwner, "crPartnershipOwner")
KELVO_LOAD_OPERATION(LoadPartnershipHorse, "crPartnershipHorse")
KELVO_LOAD_OPERATION(LoadOwnerWorksheet, "crOwnerWorksheet")
KELVO_LOAD_OPERATION(LoadHorseWorksheet, "crHorseWorksheet")
KELVO_LOAD_OPERATION(LoadHorseArrivalDeparture, "crHorseArrivalDeparture")
KELVO_LOAD_OPERATION(LoadHorsePassport, "crHorsePassport")
KELVO_LOAD_OPERATION(LoadHealthReminderReport, "crHealthReminder")
KELVO_LOAD_OPERATION(LoadHealthHistory, "crHealthHistory")
KELVO_LOAD_OPERATION(LoadBlankDailyTrainingReport, "crBlankDailyTraining")
KELVO_LOAD_OPERATION(LoadDailyTrainingReport, "crDailyTraining")
KELVO_LOAD_OPERATION(LoadDailyTrainingForecast, "crDailyTrainingForecast")
KELVO_LOAD_OPERATION(LoadLeavingsReport, "crLeavings")
KELVO_LOAD_OPERATION(LoadHorseSelection, "crHorseSelection")
KELVO_LOAD_OPERATION(LoadDetailedBreeding, "crBrdDetailedBreeding")
KELVO_LOAD_OPERATION(LoadMareStatus, "crBrdMareStatus")
KELVO_LOAD_OPERATION(loadMareStatusByOwner, "crBrdMareStatusByOwner")
KELVO_LOAD_OPERATION(LoadStudRecord, "crBrdStudRecord")
KELVO_LOAD_OPERATION(LoadExpectedFoalingDates, "crBrdExpectedFoalingDates")
KELVO_LOAD_OPERATION(LoadWeaning, "crBrdWeaning")
KELVO_LOAD_OPERATION(loadStudShareReport, "crBrdStudShareReport")
KELVO_LOAD_OPERATION(LoadOestrus, "crBrdOestrus")

#undef KELVO_LOAD_OPERATION

}  // namespace kelvo
