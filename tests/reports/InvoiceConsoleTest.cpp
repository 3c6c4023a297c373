// "Select Owners and Raise Invoice" driven by object name: the owner list,
// the stored message, raising current and stored invoices into the preview,
// and the checks before exporting.

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ReportTestSupport.h"
#include "common/ui/Lists.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "reports/InvoiceExport.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "reports/ui/ReportViewer.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

class InvoiceConsole : public ReportTest {
  protected:
    // The company and message are stored first; the charge is posted last because it needs the key
    // the first owner was given.
    void SetUp() override {
        ReportTest::SetUp();
        seedDefaults();
        addCompany(QStringLiteral("Highveld Racing Stables"));
        SaveInvoiceMessage(db, QStringLiteral("Old message"));
        smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"), QStringLiteral("John"));
        adams = addOwner(QStringLiteral("Adams"), QStringLiteral("T"), QStringLiteral("Thandi"));
        OwnerEntry e;
        e.ownerId = smith;
        e.accountNameId = 4;
        e.description = QStringLiteral("Livery");
        e.amount = 100;
        // The date lies inside May 2011, the period that the tests raise and build invoices for,
        // so only this owner has anything to invoice.
        e.date = QStringLiteral("2011/05/02");
        PostOwnerCharge(db, e);
    }
    void TearDown() override {
        // The exporter folder override is set through the class rather than on a window, so it is
        // cleared here or it would carry into later tests.
        ReportConsoleOwner::setExporterFolderForTesting({});
        ReportTest::TearDown();
    }
    // Finds a button by its object name under the widget and clicks it, the same way a user's
    // click would trigger its slot.
    static void click(QWidget& w, const char* name) {
        child<QPushButton>(&w, QLatin1String(name))->click();
    }
    qint64 smith = 0, adams = 0;
};

TEST_F(InvoiceConsole, ListsOwnersAndRefusesWithoutASelection) {
    ReportConsoleOwner w(db);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Select Owners and Raise Invoice"));
    // Owners are listed in key order, with the key zero-padded to five digits in column 0.
    EXPECT_EQ(w.list()->columnTexts(0), (QStringList{"00001", "00002"}));
    EXPECT_EQ(w.list()->columnTexts(4), (QStringList{"No", "No"}));
    EXPECT_EQ(child<QPlainTextEdit>(&w, "txtstrInvoiceMessage")->toPlainText(), "Old message");
    // With no row selected, raising is refused with a prompt before anything is built, so
    // tmpInvoice stays empty.
    click(w, "btnRaiseInvoice");
    EXPECT_EQ(prompts->lastText(), QStringLiteral("At least one owner must be selected."));
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 0);
}

TEST_F(InvoiceConsole, RaisingStoresTheMessageBuildsAndPreviewsTheInvoices) {
    ReportConsoleOwner w(db);
    // The invoice date is fixed at month end so that the 2011/05/02 charge falls within it.
    w.g_Date = QStringLiteral("2011/05/31");
    click(w, "btnSelectAll");
    child<QPlainTextEdit>(&w, "txtstrInvoiceMessage")->setPlainText(QStringLiteral("New message"));
    QString shown;
    int pages = 0;
    // The preview opens as a modal dialog; the queued handler reads the document held by the
    // viewer named CRViewer1, records its name and page count, and returns 0 as the dialog's
    // result.
    prompts->queueModal([&](QDialog* dialog) {
        const ReportDocument& doc =
            child<ReportViewer>(dialog, QStringLiteral("CRViewer1"))->reportSource();
        shown = doc.name;
        pages = doc.pageCount();
        return 0;
    });
    // The no-heading button picks the crNoHeadingInvoice layout, saves the edited message and
    // builds one scratch row for each selected owner who has charges.
    click(w, "btnRaiseInvoiceNoHeading");
    EXPECT_EQ(shown, QStringLiteral("crNoHeadingInvoice"));
    EXPECT_EQ(pages, 1);  // Adams has nothing and gets no invoice
    EXPECT_EQ(GetInvoiceMessage(db), QStringLiteral("New message"));
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 1);

    // History: the stored invoices of the period.
    BuildInvoices(db, MonthEndInvoiceBuild(QStringLiteral("2011/05/31")));
    // Once the month-end invoices are stored, a second window switched off the current month can
    // show them as history.
    ReportConsoleOwner history(db);
    // The window is switched to stored invoices and then re-initialised, and the period is given
    // afterwards as From and To dates covering May 2011.
    history.g_CurrentMonth = false;
    history.InitForm();
    history.g_strFrom = QStringLiteral("2011/05/01");
    history.g_strTo = QStringLiteral("2011/05/31");
    EXPECT_FALSE(child<QPushButton>(&history, "btnExportInvoices")->isVisibleTo(&history));
    history.list()->selectAllRows();
    prompts->queueModal([&](QDialog* dialog) {
        shown = child<ReportViewer>(dialog, QStringLiteral("CRViewer1"))->reportSource().name;
        return 0;
    });
    // Raising from history previews the HisInvoice report instead of a current-invoice layout.
    click(history, "btnRaiseInvoice");
    EXPECT_EQ(shown, QStringLiteral("HisInvoice"));
}

TEST_F(InvoiceConsole, ExportNeedsTheExporterBesideTheProgram) {
    QTemporaryDir empty;
    // An empty temporary folder is given as the program's folder, so the exporter cannot be found
    // there.
    ReportConsoleOwner::setExporterFolderForTesting(empty.path());
    ReportConsoleOwner w(db);
    EXPECT_TRUE(child<QPushButton>(&w, "btnExportInvoices")->isVisibleTo(&w));
    w.list()->selectAllRows();
    // The missing exporter is reported before any invoice is built, so tmpInvoice stays empty.
    click(w, "btnExportInvoices");
    EXPECT_EQ(prompts->lastText(),
              QStringLiteral("The file kelvo-invoice-exporter must be in the same directory."));
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 0);
}

// The exporter gets this yard: the data folder and, on a server, the server
// this window has open (empty: the data file), whatever the environment or
// the saved setting would name.
TEST_F(InvoiceConsole, ExportHandsTheExporterThisYard) {
    QTemporaryDir folder;
    // The script writes the arguments it was started with to this file.
    const QString said = folder.filePath(QStringLiteral("arguments.txt"));
    QFile script(folder.filePath(QLatin1String(kInvoiceExporterName)));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes its arguments, one a line, and is gone.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(said)
                     .toUtf8());
    script.close();
    // Execute permission for the owner is needed so that the console can start the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ReportConsoleOwner::setExporterFolderForTesting(folder.path());
    ReportConsoleOwner w(db);
    w.g_Date = QStringLiteral("2011/05/31");
    w.list()->selectAllRows();
    click(w, "btnExportInvoices");
    // The exporter runs as a separate process, so the test polls for up to 60 s; the script writes
    // a .part file and renames it, so the file appears only once it is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(said); }, 60000));
    QFile lines(said);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    // The expected arguments are the token, then --data-dir with this database's folder, then
    // --database= with the server address.
    const QStringList expected{QString::fromLatin1(kInvoiceExporterToken),
                               QStringLiteral("--data-dir"), db.dataDir(),
                               QStringLiteral("--database=") + db.serverAddress()};
    EXPECT_EQ(QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              expected);
    // Unlike the refused export, a started export has built the invoice of the one owner with a
    // charge.
    EXPECT_EQ(countRows(db, QStringLiteral("tmpInvoice")), 1);
}

}  // namespace
}  // namespace kelvo::test
