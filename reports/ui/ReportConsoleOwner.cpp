/*
 * Builds the owner-invoicing dialog: a selection list of every owner read from tOwner, an invoice
 * message held to 255 characters, and buttons that raise or export invoices for the checked
 * owners. The caller sets the public fields (g_CurrentMonth, g_Heading, g_Date, blnPrint,
 * g_strFrom, g_strTo) before the buttons are used, and must call InitForm after any change to
 * g_CurrentMonth. Raising and exporting both save the message through storeMessage first. Raising
 * then either builds the scratch invoices for the current month or uses the stored history
 * statement, and loads a zReport. Exporting builds the scratch invoices and starts a separate
 * exporter process.
 */
#include "reports/ui/ReportConsoleOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/YardSettings.h"
#include "common/ui/BusyPointer.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/Invoices.h"
#include "reports/InvoiceExport.h"
#include "reports/InvoiceStatements.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {
// A function-local static, so the folder is empty until a test sets it; while it is empty,
// ExportInvoices uses the application directory.
QString& exporterFolder() {
    static QString folder;
    return folder;
}

// Buttons are not auto-default, so focusing one does not make it the dialog's default button.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The upper bound on the invoice message, applied by the textChanged handler in the constructor.
constexpr int kMessageLength = 255;
}  // namespace

// An empty string here makes ExportInvoices look in the application directory again.
void ReportConsoleOwner::setExporterFolderForTesting(const QString& folder) {
    exporterFolder() = folder;
}

// The owners and the message are read in one try block. On a DbError the error is shown, the
// dialog is still built and InitForm still runs, so the list or the message may be only partly
// filled.
ReportConsoleOwner::ReportConsoleOwner(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ReportConsoleOwner"));
    setWindowTitle(tr("Select Owners and Raise Invoice"));
    auto* layout = new QVBoxLayout(this);
    m_list = new SelectionList(this);
    m_list->setObjectName(QStringLiteral("LVOwners"));
    m_list->setColumns({tr("Code"), tr("Surname"), tr("First Name"), tr("Accounts Email")});
    m_list->setColumnWidth(1, 160);
    m_list->setColumnWidth(2, 120);
    m_list->setColumnWidth(3, 220);
    m_list->setMinimumSize(640, 280);
    layout->addWidget(m_list, 1);
    auto* selectRow = new QHBoxLayout;
    auto* all = button(this, tr("&Select All"), "btnSelectAll");
    auto* none = button(this, tr("&Deselect All"), "btnDeselectAll");
    selectRow->addWidget(all);
    selectRow->addWidget(none);
    selectRow->addStretch(1);
    layout->addLayout(selectRow);
    layout->addWidget(new QLabel(tr("Enter / Modify a message to appear on the invoice:"), this));
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("txtstrInvoiceMessage"));
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_message->setTabChangesFocus(true);
    m_message->setFixedHeight(70);
    layout->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    auto* raise = button(this, tr("&Raise Invoice"), "btnRaiseInvoice");
    auto* raisePlain =
        button(this, tr("Raise Invoice  (&without headings)"), "btnRaiseInvoiceNoHeading");
    m_export = button(this, tr("Export Invoices"), "btnExportInvoices");
    auto* close = button(this, tr("&Close"), "btnClose");
    for (QPushButton* b : {raise, raisePlain, m_export}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(all, &QPushButton::clicked, m_list, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_list, &SelectionList::deselectAllRows);
    // g_Heading is set before RaiseInvoices because it chooses between the heading and no-heading
    // loaders; the value stays in the public field afterwards.
    connect(raise, &QPushButton::clicked, this, [this] {
        g_Heading = true;
        RaiseInvoices();
    });
    connect(raisePlain, &QPushButton::clicked, this, [this] {
        g_Heading = false;
        RaiseInvoices();
    });
    connect(m_export, &QPushButton::clicked, this, &ReportConsoleOwner::ExportInvoices);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // At most 255 characters: what is typed beyond is not taken.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_message->toPlainText();
        if (text.size() > kMessageLength) {
            // The blocker keeps setPlainText from re-entering this handler. The cursor is put back
            // at the end after the text is replaced, so pasting 300 characters keeps the first 255
            // with the cursor after them.
            const QSignalBlocker blocker(m_message);
            m_message->setPlainText(text.left(kMessageLength));
            m_message->moveCursor(QTextCursor::End);
        }
    });

    try {
        Query q(db, QStringLiteral("SELECT OwnerIR, strSurname, strFName, strAccountsEmail "
                                   "FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            // Each row carries its OwnerIR as its key, which selectedKeys later returns to the
            // raise and export paths.
            m_list->addRow({ZeroPad5(q.lng(0)), q.str(1), q.str(2), q.str(3)}, q.lng(0));
        }
        m_message->setPlainText(GetInvoiceMessage(db));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    InitForm();
}

void ReportConsoleOwner::InitForm() {
    // ExportInvoices always builds the scratch invoices of the current-month path, so the button
    // is shown only when g_CurrentMonth is true.
    m_export->setVisible(g_CurrentMonth);
}

// Always returns true, and both callers ignore the result; failures reach them only as exceptions
// caught by their own try blocks.
bool ReportConsoleOwner::storeMessage() {
    SaveInvoiceMessage(m_db, m_message->toPlainText());
    return true;
}

// Refuses an empty choice, fills in a missing invoice date and saves the message. For the current
// month it builds the scratch invoices and uses CurrentInvoiceStatement; for history it uses
// HistoryInvoiceStatement over g_strFrom to g_strTo for the chosen owners.
void ReportConsoleOwner::RaiseInvoices() {
    const QList<qint64> keys = m_list->selectedKeys();
    if (keys.isEmpty()) {
        prompter().info(this, tr("At least one owner must be selected."));
        return;
    }
    // A date shorter than four characters, the empty one included, counts as unset and becomes
    // today's date text; the new value stays in g_Date for later calls.
    if (g_Date.size() < 4) {
        g_Date = DateText(Today());
    }
    try {
        std::vector<qint64> owners(keys.begin(), keys.end());
        {
            // The busy pointer covers only the save, so the normal pointer is back before the
            // report window appears.
            BusyPointer busy;
            storeMessage();
        }
        // The report window belongs to this dialog's parent when there is one, otherwise to this
        // dialog.
        zReport rpt(m_db, parentWidget() ? parentWidget() : this);
        rpt.blnPrint = blnPrint;
        if (g_CurrentMonth) {
            {
                BusyPointer busy;
                // The scratch invoices are built in their own busy scope, before the report is
                // loaded.
                BuildInvoiceScratch(m_db, owners, g_Date);
            }
            rpt.g_strSQL = CurrentInvoiceStatement();
            g_Heading ? rpt.LoadInvoice() : rpt.LoadNoHeadingInvoice();
        } else {
            rpt.g_strSQL = HistoryInvoiceStatement(g_strFrom, g_strTo, owners);
            g_Heading ? rpt.LoadHisInvoice() : rpt.LoadHisNoHeadingInvoice();
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// Unlike RaiseInvoices, this checks that the exporter is present before the selection. A failed
// message save or scratch build returns before any process is started.
void ReportConsoleOwner::ExportInvoices() {
    const QString folder =
        exporterFolder().isEmpty() ? QCoreApplication::applicationDirPath() : exporterFolder();
    const QString exporter = QDir(folder).filePath(QLatin1String(kInvoiceExporterName));
    // isExecutable is also false for a missing file, so one message covers both cases.
    if (!QFileInfo(exporter).isExecutable()) {
        prompter().info(this, tr("The file %1 must be in the same directory.")
                                  .arg(QLatin1String(kInvoiceExporterName)));
        return;
    }
    const QList<qint64> keys = m_list->selectedKeys();
    if (keys.isEmpty()) {
        prompter().info(this, tr("At least one owner must be selected."));
        return;
    }
    if (g_Date.size() < 4) {
        g_Date = DateText(Today());
    }
    try {
        BusyPointer busy;
        // The message is saved and the scratch invoices are rebuilt on every export, before the
        // exporter reads them.
        storeMessage();
        BuildInvoiceScratch(m_db, std::vector<qint64>(keys.begin(), keys.end()), g_Date);
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    // The exporter reads the scratch tables of this yard: this data folder,
    // and the server this window has open (none: the data file). It runs on
    // its own and this window returns at once.
    if (!QProcess::startDetached(exporter,
                                 {QLatin1String(kInvoiceExporterToken), QStringLiteral("--data-dir"),
                                  m_db.dataDir(),
                                  QStringLiteral("--database=") + m_db.serverAddress()})) {
        prompter().info(this, tr("The invoice exporter could not be started."));
    }
}

}  // namespace kelvo
