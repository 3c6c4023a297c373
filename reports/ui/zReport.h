#pragma once
// The "Reports" window: every printed or previewed report goes through it.
//
// Protocol (every caller):
//   zReport rpt(ctx.db, ctx.mainWindow);
//   rpt.blnPrint = false;                      // Preview (true: Print)
//   rpt.g_strSQL = HorseListStatement(...);    // statement with bound values
//   rpt.LoadHorseList();                       // returns when printed or when the preview closes
//
// Reports with a period heading read g_strFrom and g_strTo; callers that make
// the heading themselves (typed headings, column headings) set g_strFormulas.
// A load operation does not trap errors: DbError and ReportError reach the
// caller, which shows them.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/ReportCatalogue.h"
#include "reports/ReportData.h"
#include "reports/ReportDocument.h"

class QPrinter;

namespace kelvo {

class Database;
class ReportViewer;

class zReport : public QDialog {
    Q_OBJECT
  public:
    explicit zReport(Database& db, QWidget* owner = nullptr);
    ~zReport() override;

    // True: print on the default printer; false: show the preview modally.
    bool blnPrint = false;
    // The statement whose rows feed the report.
    ReportQuery g_strSQL;
    // The console's period bounds, as typed, for period headings.
    QString g_strFrom;
    QString g_strTo;
    // Formula texts 1, 2, ... (formula 1 is the run-time heading); when
    // empty, the heading is made as the catalogue says.
    QStringList g_strFormulas;

    void LoadInvoice();
    void LoadNoHeadingInvoice();
    void LoadInvoiceMonthEnd();
    void LoadNoHeadingInvoiceMonthEnd();
    void LoadHisInvoice();
    void LoadHisNoHeadingInvoice();
    void LoadHorseInvoice();
    void LoadAgeAnalysis();
    void LoadVatReport();
    void LoadDetailedOwnerCharges();
    void LoadDetailedOwnerCredits();
    void LoadDetailedOwnerCreditsExclRcpts();
    void LoadDetailedOwnerCreditsRcptsOnly();
    void LoadDetailedHorseCharges();
    void LoadDetailedHorseCredits();
    void LoadSummaryOwnerCharges();
    void LoadSummaryOwnerCredits();
    void LoadSummaryHorseCharges();
    void LoadSummaryHorseCredits();
    void LoadSelectedOwnerCharge();
    void LoadSelectedHorseCharge();
    void LoadHisDetailedOwnerCharges();
    void LoadHisDetailedOwnerCredits();
    void LoadHisDetailedOwnerCreditsExclRcpts();
    void LoadHisDetailedOwnerCreditsRcptsOnly();
    void LoadHisDetailedHorseCharges();
    void LoadHisDetailedHorseCredits();
    void LoadHisSummaryOwnerCharges();
    void LoadHisSummaryOwnerCredits();
    void LoadHisSummaryHorseCharges();
    void LoadHisSummaryHorseCredits();
    void LoadHorseList();
    void LoadHorseListActive();
    void LoadHorseListInactive();
    void LoadOwnerList();
    void LoadOwnerMailingList();
    void LoadPartnershipOwner();
    void LoadPartnershipHorse();
    void LoadOwnerWorksheet();
    void LoadHorseWorksheet();
    void LoadHorseArrivalDeparture();
    void LoadHorsePassport();
    void LoadHealthReminderReport();
    void LoadHealthHistory();
    void LoadBlankDailyTrainingReport();
    void LoadDailyTrainingReport();
    void LoadDailyTrainingForecast();
    void LoadLeavingsReport();
    void LoadHorseSelection();
    void LoadDetailedBreeding();
    void LoadMareStatus();
    void loadMareStatusByOwner();
    void LoadStudRecord();
    void LoadExpectedFoalingDates();
    void LoadWeaning();
    void loadStudShareReport();
    void LoadOestrus();

    // Runs the load operation of a catalogue report by its definition or
    // load operation name (for callers that choose the report at run time).
    void Load(const QString& name);
    // Prints or previews (as blnPrint says) a report built beforehand, as
    // the month end does once its run is committed.
    void Present(BuiltReport built);

    ReportViewer* viewer() const { return m_viewer; }
    const ReportDocument& report() const;
    // The rows the report was made of, as the statement gave them.
    const ReportData& rows() const { return m_built.data; }

    // The printer a report goes to, or nullptr when no printer is set up.
    // Tests replace it; by default it is the system's default printer.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterSourceForTesting(PrinterSource source);

  private:
    void load(const char* definition);
    void present();
    void printReport(bool askOptions);
    void saveAsPdf();
    void exportCsv();
    // Asks for a file of this kind (named after the report) and writes it;
    // a failure is shown with failure (%1 the path, %2 the reason).
    void writeFile(const QString& title, const QString& suffix, const QString& filter,
                   const QString& failure,
                   const std::function<bool(const QString& path, QString* error)>& write);
    void offerPdfInstead();

    Database& m_db;
    ReportViewer* m_viewer;
    BuiltReport m_built;
};

}  // namespace kelvo
