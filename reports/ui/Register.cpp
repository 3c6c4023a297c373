#include "common/ui/WindowRegistry.h"
#include "reports/ui/AccountingHistoryConsole.h"
#include "reports/ui/ReportConsole.h"
#include "reports/ui/ReportConsoleHorseSelection.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "training/ui/TrainingReportConsole.h"

namespace kelvo {

void RegisterReportWindows(WindowRegistry& registry) {
    registry.registerChild(QStringLiteral("mnuReportConsole"), [](AppContext& ctx) -> QWidget* {
        // "Monthly Invoices" opens the owner invoice dialog for the console's date.
        Database& db = ctx.db;
        ReportConsole::openOwnerInvoices = [&db](QWidget* parent, const QString& date) {
            ReportConsoleOwner dialog(db, parent);
            dialog.g_CurrentMonth = true;
            dialog.g_Date = date;
            dialog.InitForm();
            dialog.exec();
        };
        AppContext* context = &ctx;
        ReportConsole::openHorseReports = [context](int reportId) {
            OpenHorseReportDialog(*context, reportId);
        };
        return new ReportConsole(ctx.db);
    });
    // AccountingHistoryConsole::openSelectedCharges opens the charge selection
    // dialog once it is part of the program; until then the option says so.
    registry.registerChild(
        QStringLiteral("mnuReportHistoryConsole"),
        [](AppContext& ctx) -> QWidget* { return new AccountingHistoryConsole(ctx.db); });
    registry.registerChild(
        QStringLiteral("mnuReportConsoleHorseSelection"),
        [](AppContext& ctx) -> QWidget* { return new ReportConsoleHorseSelection(ctx.db); });
}

}  // namespace kelvo
