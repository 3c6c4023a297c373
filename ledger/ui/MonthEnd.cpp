#include "ledger/ui/MonthEnd.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "reports/InvoiceStatements.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDefinition.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {

const char* const kReportQuestion = "Report Question";

// "Month End Process for May 2011"
QString MonthEndTitle(const QString& date) {
    return QStringLiteral("Month End Process for ") + MonthName(date);
}

}  // namespace

MonthEnd::MonthEnd(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("MonthEnd"));
    // The window starts on the open month's last day and names that month.
    QDate start = Today();
    try {
        start = OpenMonth(m_db).last;
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    setWindowTitle(MonthEndTitle(DateText(start)));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* notice = new QLabel(
        QStringLiteral("This process will close off the accounts for the month.  No more charges "
                       "and credits can be raised for either horses or owners.  Make a backup of "
                       "this month's data and make sure the accounts are accurate before "
                       "proceeding."),
        frame);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    frameLayout->addWidget(notice);
    layout->addWidget(frame);

    auto* dateRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Run Month End as of following Date"), this);
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteMonthEnd"));
    m_date->setProperty("fieldCaption", QStringLiteral("Month End Date"));
    m_date->setMaxLength(10);
    m_date->setAllowEmpty(false);
    m_date->setDate(start);
    caption->setBuddy(m_date);
    dateRow->addWidget(caption);
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_date->pickerButton());
    dateRow->addStretch();
    layout->addLayout(dateRow);

    auto* buttons = new QHBoxLayout;
    auto* message = new QPushButton(QStringLiteral("&Modify Invoice Message"), this);
    message->setObjectName(QStringLiteral("btnModifyInvoiceMessage"));
    auto* run = new QPushButton(QStringLiteral("&Run Month End"), this);
    run->setObjectName(QStringLiteral("btnRunMonthEnd"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(message);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(message, &QPushButton::clicked, this, [this] {
        ModifyInvoiceMessage dialog(m_db, this);
        prompter().runModal(&dialog);
    });
    connect(run, &QPushButton::clicked, this, &MonthEnd::runClicked);
    connect(cancel, &QPushButton::clicked, this, &MonthEnd::closeWindow);
    connect(m_date, &DateField::returnPressed, run, [run] { run->setFocus(); });
    // The title follows the month the date closes.
    connect(m_date, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const auto date = ParseDateText(text)) {
            setWindowTitle(MonthEndTitle(DateText(*date)));
        }
    });
    m_date->setFocus();
}

void MonthEnd::closeWindow() {
    CloseChildWindow(this);
}

void MonthEnd::runClicked() {
    if (RunMonthEnd()) {
        closeWindow();
    }
}

bool MonthEnd::RunMonthEnd() {
    if (!m_date->validate()) {
        return false;
    }
    const QString date = m_date->text();
    try {
        // A month closed already is refused before anything is asked.
        const QString refusal = MonthEndRefusal(m_db, date);
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal, QString::fromLatin1(kDefaultPromptTitle),
                            PromptIcon::Warning);
            return false;
        }
        MonthEndChecklistDialog checks(MonthEndChecklist(m_db, date), this);
        if (prompter().runModal(&checks) != QDialog::Accepted) {
            return false;
        }
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    if (!prompter().okCancel(
            this,
            QStringLiteral(
                "Are you sure you want to run the month end now? This process is irreversible!"),
            QStringLiteral("Warning ... "), PromptIcon::Warning)) {
        return false;
    }
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("MonthEndProgress"));
    progress.setWindowTitle(QStringLiteral("Month End"));
    progress.setCancelButton(nullptr);
    progress.setRange(0, int(MonthEndStep::Commit) + 1);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    BusyPointer busy;
    MonthEndHooks hooks;
    hooks.progress = [&](MonthEndStep step, int owners) {
        progress.setLabelText(
            QStringLiteral("%1 (%2 owners)...").arg(MonthEndStepText(step)).arg(owners));
        progress.setValue(int(step));
        QApplication::processEvents();
    };
    hooks.outputs = [&](qint64 firstInvoiceIR) {
        progress.hide();
        busy.pause();
        offerOutputs(firstInvoiceIR);
        busy.resume();
        progress.show();
    };
    const MonthEndResult r = kelvo::RunMonthEnd(m_db, date, hooks);
    progress.setValue(progress.maximum());
    busy.pause();
    if (!r.ok) {
        prompter().info(this, r.message, QString::fromLatin1(kDefaultPromptTitle),
                        PromptIcon::Critical);
        return false;
    }
    return true;
}

void MonthEnd::offerOutputs(qint64 firstInvoiceIR) {
    // A run that invoiced nobody has no invoices to show (and every key is
    // at or above 0: the earlier months' invoices would show instead).
    if (firstInvoiceIR != 0 &&
        prompter().okCancel(this, QStringLiteral("Do you want to preview/print Invoices?"),
                            QLatin1String(kReportQuestion))) {
        zReport rpt(m_db, this);
        rpt.blnPrint = false;
        rpt.g_strSQL = MonthEndInvoiceStatement(firstInvoiceIR);
        if (prompter().yesNo(this,
                             QStringLiteral("Do you want to preview/print Invoices with normal "
                                            "headings?"),
                             QLatin1String(kReportQuestion))) {
            rpt.LoadInvoiceMonthEnd();
        } else {
            rpt.LoadNoHeadingInvoiceMonthEnd();
        }
    }
    OfferMonthEndReports();
}

void MonthEnd::OfferMonthEndReports() {
    // The month's reports, each printed when the user agrees, from the same
    // statement the report console uses. They run before the month's rows
    // move into history, so the journals and the VAT report show the month
    // and the age analysis the settled balances before they are aged.
    struct Offer {
        const char* question;
        const char* definition;
    };
    static const Offer offers[] = {
        {"Do you want to print Detailed Owner Charges?", "crDetailedOwnerCharges"},
        {"Do you want to print Detailed Owner Credits?", "crDetailedOwnerCredits"},
        {"Do you want to print Detailed Horse Charges?", "crDetailedHorseCharges"},
        {"Do you want to print Detailed Horse Credits?", "crDetailedHorseCredits"},
        {"Do you want to print Summary Owner Charges?", "crSummaryOwnerCharges"},
        {"Do you want to print Summary Owner Credits?", "crSummaryOwnerCredits"},
        {"Do you want to print Summary Horse Charges?", "crSummaryHorseCharges"},
        {"Do you want to print Summary Horse Credits?", "crSummaryHorseCredits"},
        {"Do you want to print Age Analysis?", "crAgeAnalysis"},
        {"Do you want to print Horse Worksheet?", "crHorseWorksheet"},
        {"Do you want to print Owner Worksheet?", "crOwnerWorksheet"},
        {"Do you want to print VAT Report?", "crVatReport"},
    };
    const ReportPeriod month{QString(), m_date->text()};
    for (const Offer& offer : offers) {
        if (!prompter().okCancel(this, QString::fromLatin1(offer.question),
                                 QLatin1String(kReportQuestion))) {
            continue;
        }
        const ReportCatalogueEntry* entry = FindCatalogueReport(QLatin1String(offer.definition));
        if (!entry || !entry->standalone) {
            throw ReportError(QStringLiteral("There is no statement for %1.")
                                  .arg(QLatin1String(offer.definition)));
        }
        // The VAT report first fills its table from the open month's rows.
        if (entry->prepare) {
            entry->prepare(m_db, month);
        }
        zReport rpt(m_db, this);
        rpt.blnPrint = true;
        rpt.g_strSQL = entry->standalone(month);
        rpt.Load(QLatin1String(offer.definition));
    }
}

ModifyInvoiceMessage::ModifyInvoiceMessage(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ModifyInvoiceMessage"));
    setWindowTitle(QStringLiteral("Invoice Message"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Enter / Modify a message to appear on the invoice:"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtstrInvoiceMessage"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setPlainText(GetInvoiceMessage(db));
    layout->addWidget(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        if (text.size() > 255) {
            m_text->setPlainText(text.left(255));
            m_text->moveCursor(QTextCursor::End);
        }
    });
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &ModifyInvoiceMessage::save);
    m_text->setFocus();
}

void ModifyInvoiceMessage::save() {
    try {
        SaveInvoiceMessage(m_db, m_text->toPlainText());
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

MonthEndChecklistDialog::MonthEndChecklistDialog(const std::vector<MonthEndCheck>& checks,
                                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MonthEndChecklist"));
    setWindowTitle(QStringLiteral("Before the Month End"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Please look at these before you run the month end. Open a line to see "
                       "its rows."),
        this));
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("LVChecks"));
    tree->setHeaderLabels({QStringLiteral("Check"), QStringLiteral("Count")});
    for (const MonthEndCheck& c : checks) {
        auto* item = new QTreeWidgetItem(tree, {c.text, QString::number(c.count())});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (c.count() > 0) {
            new QTreeWidgetItem(item, {c.columns.join(QStringLiteral("  |  "))});
            for (const QStringList& row : c.rows) {
                new QTreeWidgetItem(item, {row.join(QStringLiteral("  |  "))});
            }
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setFont(1, bold);
        }
    }
    // The check's words take the width; the count only what it needs.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(tree);
    auto* buttons = new QDialogButtonBox(this);
    auto* go = buttons->addButton(QStringLiteral("C&ontinue"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("btnContinue"));
    auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for every line and row, within reason.
    int widest = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        widest = qMax(widest, QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)));
        for (int j = 0; j < item->childCount(); ++j) {
            widest = qMax(widest, tree->fontMetrics().horizontalAdvance(item->child(j)->text(0)) +
                                      tree->indentation());
        }
    }
    resize(qBound(560, widest + 2 * tree->indentation() + 140, 1000), 380);
    // The list first, to look through; Enter goes on with the run.
    go->setDefault(true);
    tree->setFocus();
}

}  // namespace kelvo
