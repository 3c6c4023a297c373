// kelvo-invoice-exporter: started by Kelvo's "Export Invoices" with its fixed
// token once the month's invoices are built. Writes every invoice as a PDF,
// an e-mail file for each owner with an e-mail address and an index into a
// new dated folder under the data folder, then shows that folder.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "common/DataDir.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "reports/InvoiceExport.h"
#include "reports/ReportDefinition.h"

namespace {
const QString kTitle = QStringLiteral("Kelvo Invoice Exporter");

int refuse(const QString& message) {
    kelvo::prompter().info(nullptr, message, kTitle, kelvo::PromptIcon::Warning);
    return 1;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelvo-invoice-exporter %s\n", KELVO_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() != QLatin1String(kelvo::kInvoiceExporterToken)) {
        return refuse(
            QStringLiteral("The invoice exporter is started by Kelvo: choose Export "
                           "Invoices in Select Owners and Raise Invoice."));
    }
    const QString dataDir = kelvo::ResolveDataDir(args);
    // The yard Kelvo hands over: "--database=ADDRESS" (empty: the data file).
    kelvo::SetDatabaseSetting(kelvo::ResolveDatabaseSetting(args));
    if (!kelvo::IsServerAddress(kelvo::DatabaseSetting()) &&
        !QFileInfo::exists(QDir(dataDir).filePath(QLatin1String(kelvo::Database::kFileName)))) {
        return refuse(QStringLiteral("There is no Kelvo data file in %1.")
                          .arg(QDir::toNativeSeparators(dataDir)));
    }
    // The export only reads what Kelvo has just built, and Kelvo holds the
    // data folder while it runs: open the file read-only, beside it.
    kelvo::Database db;
    kelvo::OpenOptions options;
    options.readOnly = true;
    const kelvo::OpenResult opened = db.open(dataDir, options);
    if (!opened.ok()) {
        return refuse(QStringLiteral("The data file could not be opened.\n\n%1")
                          .arg(kelvo::OpenProblemText(opened)));
    }
    try {
        const QVariant date = kelvo::scalar(
            db, QStringLiteral("SELECT dteInvoiceDate FROM tmpInvoice ORDER BY InvoiceIR LIMIT 1"));
        if (!date.isValid()) {
            return refuse(QStringLiteral("There are no invoices to export."));
        }
        const QString folder = kelvo::NewInvoiceExportFolder(dataDir, date.toString());
        QProgressDialog progress(QStringLiteral("Writing the invoices..."), QString(), 0, 0);
        progress.setWindowTitle(kTitle);
        progress.setMinimumDuration(300);
        const kelvo::InvoiceExportResult r =
            kelvo::ExportInvoiceScratch(db, folder, [&](int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
                QCoreApplication::processEvents();
            });
        progress.reset();
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        QString text = QStringLiteral(
                           "%1 invoices were written to %2.\n\n%3 e-mails are ready to "
                           "send (open each .eml file in your mail program).")
                           .arg(r.invoices)
                           .arg(QDir::toNativeSeparators(folder))
                           .arg(r.emails);
        if (!r.paperOnly.isEmpty()) {
            text += QStringLiteral(
                        "\n\n%1 owners have no e-mail address and need the paper copy: "
                        "see index.csv.")
                        .arg(r.paperOnly.size());
        }
        kelvo::prompter().info(nullptr, text, kTitle);
        return 0;
    } catch (const kelvo::ReportError& e) {
        return refuse(QStringLiteral("The invoices could not be exported.\n\n%1").arg(e.message()));
    } catch (const kelvo::DbError& e) {
        return refuse(
            QStringLiteral("The invoices could not be exported.\n\n%1").arg(e.description()));
    }
}
