/*
 * Closes the open month from one window. The date field starts on the open month's last day, and
 * the run button goes through a refusal check, a checklist, a choice of printouts and a final
 * confirmation before any work starts. RunMonthEnd then passes the date and two callbacks to the
 * ledger's run: one moves a modal progress dialog at each step, and the other builds the ticked
 * documents inside the run from the first invoice's key. Only a successful run shows the documents
 * and closes the window. The file also holds the printouts, invoice message and checklist dialogs.
 */
#include "ledger/ui/MonthEnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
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
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {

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
        // If reading the open month fails, the error is shown and the window starts on today
        // instead.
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
    // Ten characters is the length of the date text the field holds.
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
    // Enter in the date field only moves focus to the run button; it does not start the run.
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

// The window closes only after a successful run; a refusal, a cancel or a failure keeps it open.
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
    // The refusal check and the checklist both read the database, so a database error ends the
    // attempt here before any choice is offered.
    try {
        // A month closed already is refused before anything is asked.
        const QString refusal = MonthEndRefusal(m_db, date);
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal, QString::fromLatin1(kDefaultPromptTitle),
                            PromptIcon::Warning);
            return false;
        }
        // The checklist only shows what it was given. Continue goes on and Cancel stops.
        MonthEndChecklistDialog checks(MonthEndChecklist(m_db, date), this);
        if (prompter().runModal(&checks) != QDialog::Accepted) {
            return false;
        }
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    // Every question comes before the run: the run's transaction never
    // waits for the user.
    MonthEndPrintoutsDialog choose(this);
    if (prompter().runModal(&choose) != QDialog::Accepted) {
        return false;
    }
    const MonthEndPrintouts printouts = choose.printouts();
    if (!prompter().okCancel(
            this,
            QStringLiteral(
                "Are you sure you want to run the month end now? This process is irreversible!"),
            QStringLiteral("Warning ... "), PromptIcon::Warning)) {
        return false;
    }
    // With no cancel button the run cannot be interrupted. The range ends one past Commit, so each
    // step value up to Commit fits and the bar only reaches its end when set to the maximum after
    // the run.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("MonthEndProgress"));
    progress.setWindowTitle(QStringLiteral("Month End"));
    progress.setCancelButton(nullptr);
    progress.setRange(0, int(MonthEndStep::Commit) + 1);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    BusyPointer busy;
    MonthEndHooks hooks;
    // Each step updates the label with the owner count and processes events, so the dialog
    // repaints while the run works on the same thread.
    hooks.progress = [&](MonthEndStep step, int owners) {
        progress.setLabelText(
            QStringLiteral("%1 (%2 owners)...").arg(MonthEndStepText(step)).arg(owners));
        progress.setValue(int(step));
        QApplication::processEvents();
    };
    // Inside the run: the ticked printouts become documents, without a question.
    MonthEndDocuments documents;
    // Captures documents by reference. The value stays empty unless the run calls this hook.
    hooks.outputs = [&](qint64 firstInvoiceIR) {
        documents = BuildMonthEndDocuments(m_db, date, firstInvoiceIR, printouts);
    };
    const MonthEndResult r = kelvo::RunMonthEnd(m_db, date, hooks);
    // The progress dialog and busy pointer are put away before any message, so the prompt is not
    // covered and shows the normal pointer.
    progress.setValue(progress.maximum());
    progress.hide();
    busy.pause();
    // On failure the run's own message is shown and any built documents are dropped.
    if (!r.ok) {
        prompter().info(this, r.message, QString::fromLatin1(kDefaultPromptTitle),
                        PromptIcon::Critical);
        return false;
    }
    showOutputs(std::move(documents));
    return true;
}

// The invoices are optional and go to one preview. Each report gets its own zReport with blnPrint
// set to true.
void MonthEnd::showOutputs(MonthEndDocuments documents) {
    // The month is closed and committed: the invoices are previewed, the
    // month's reports go to the printer.
    if (documents.invoices) {
        zReport rpt(m_db, this);
        rpt.blnPrint = false;
        rpt.Present(std::move(*documents.invoices));
    }
    for (BuiltReport& report : documents.reports) {
        zReport rpt(m_db, this);
        rpt.blnPrint = true;
        rpt.Present(std::move(report));
    }
}

// Invoices and headings start ticked, and no report does. The headings box is enabled only while
// invoices are ticked, but printouts still returns its state when it is disabled.
MonthEndPrintoutsDialog::MonthEndPrintoutsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MonthEndPrintouts"));
    setWindowTitle(QStringLiteral("Month End Printouts"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Tick what the month end makes. The invoices are previewed and the "
                       "reports printed once the month is closed."),
        this));
    m_invoices = new QCheckBox(QStringLiteral("Invoices"), this);
    m_invoices->setObjectName(QStringLiteral("chkInvoices"));
    m_invoices->setChecked(true);
    layout->addWidget(m_invoices);
    m_headings = new QCheckBox(QStringLiteral("Invoices with normal headings"), this);
    m_headings->setObjectName(QStringLiteral("chkInvoiceHeadings"));
    m_headings->setChecked(true);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(m_headings);
    layout->addLayout(indented);
    connect(m_invoices, &QCheckBox::toggled, m_headings, &QWidget::setEnabled);
    auto* reports = new QGroupBox(QStringLiteral("Reports"), this);
    auto* grid = new QGridLayout(reports);
    const auto& choices = MonthEndReportChoices();
    // Reports fill two columns from top to bottom: seven choices give four per column, so index 5
    // lands in row 1 of column 1.
    const int perColumn = int(choices.size() + 1) / 2;
    for (int i = 0; i < int(choices.size()); ++i) {
        auto* tick = new QCheckBox(choices[size_t(i)].caption, reports);
        tick->setObjectName(QStringLiteral("chk") + choices[size_t(i)].definition);
        grid->addWidget(tick, i % perColumn, i / perColumn);
        // m_reports keeps the order of MonthEndReportChoices, so printouts can match each tick to
        // its definition by index.
        m_reports.push_back(tick);
    }
    layout->addWidget(reports);
    auto* buttons = new QDialogButtonBox(this);
    auto* all = buttons->addButton(QStringLiteral("&Tick All Reports"),
                                   QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("btnTickAll"));
    all->setAutoDefault(false);
    auto* go = buttons->addButton(QStringLiteral("C&ontinue"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("btnContinue"));
    auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    // Ticks every report but leaves the invoice boxes as they are.
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* tick : m_reports) {
            tick->setChecked(true);
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    go->setDefault(true);
    m_invoices->setFocus();
}

MonthEndPrintouts MonthEndPrintoutsDialog::printouts() const {
    MonthEndPrintouts p;
    p.invoices = m_invoices->isChecked();
    p.invoiceHeadings = m_headings->isChecked();
    const auto& choices = MonthEndReportChoices();
    for (size_t i = 0; i < m_reports.size(); ++i) {
        if (m_reports[i]->isChecked()) {
            p.reports << choices[i].definition;
        }
    }
    return p;
}

// Loads the saved message. It has no cancel button, and Ok saves before accepting.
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
        // Text over 255 characters is cut to 255 with the cursor at the end; the setPlainText
        // fires this handler again, and the second pass finds the text within the limit.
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

// A failed save shows the error and leaves the dialog open with the text kept.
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
    // Every check gets a top-level line with its count. Only checks with a count above zero get
    // children, a header line of columns and one line per row, and are shown in bold.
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
    // Measures top-level lines in their own font, which may be bold, and child lines in the tree
    // font plus one indentation.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        widest = qMax(widest, QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)));
        for (int j = 0; j < item->childCount(); ++j) {
            widest = qMax(widest, tree->fontMetrics().horizontalAdvance(item->child(j)->text(0)) +
                                      tree->indentation());
        }
    }
    // Width is the widest text plus two indentations plus 140, kept between 560 and 1000: a widest
    // line of 600 with an indentation of 20 gives 780. The height is always 380.
    resize(qBound(560, widest + 2 * tree->indentation() + 140, 1000), 380);
    // The list first, to look through; Enter goes on with the run.
    go->setDefault(true);
    tree->setFocus();
}

}  // namespace kelvo
