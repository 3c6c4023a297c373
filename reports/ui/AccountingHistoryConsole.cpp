/*
 * Builds the closed-months report console: a From/To date range above two tabs of radio-button
 * options, Accounts (monthly invoices, VAT report) and Journals (the history journals, then
 * selected charges). The constructor registers each option through addOption, which appends its
 * tab, caption, layout definition and button to m_options. Preview and Print call
 * RunConsoleReport, which finds the checked option of the visible tab and passes it to runOption.
 * runOption chooses the report by caption: the selected-charges dialog runs without the range,
 * while every other report first checks the dates and then opens the owner dialog or loads a
 * zReport. Exceptions from a report are shown to the user rather than passed on.
 */
#include "reports/ui/AccountingHistoryConsole.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/BusyPointer.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "reports/HistoryStatements.h"
#include "reports/ReportDefinition.h"
#include "reports/VatReport.h"
#include "reports/ui/ReportConsoleCharge.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "reports/ui/ReportOptionConsole.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {

// The values are the tab indices because the pages are added in this order below; addOption and
// RunConsoleReport compare Option::tab with them.
enum Tab { kAccounts, kJournals };

// These captions are also the keys runOption matches on, so the texts shown and the dispatch
// change together.
const char* const kMonthlyInvoices = "Monthly Invoices";
const char* const kVatReport = "Vat Report";
const char* const kSelectedCharges = "Horse / Owner Details for Selected Charges";

}  // namespace

AccountingHistoryConsole::AccountingHistoryConsole(Database& db, QWidget* parent)
    : QWidget(parent),
      m_db(db),
      m_tabs(new QTabWidget(this)),
      m_from(new DateField(this)),
      m_to(new DateField(this)) {
    setObjectName(QStringLiteral("AccountingHistoryConsole"));
    setWindowTitle(QStringLiteral("Accounting Report History Console"));

    // The range every report of the console covers, both days included.
    auto* range = new QHBoxLayout;
    auto addDate = [&](DateField* field, const char* name, const char* caption,
                       const QDate& start) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        SetUpConsoleDate(field, name, start);
        label->setBuddy(field);
        range->addWidget(label);
        range->addWidget(field);
        range->addWidget(field->pickerButton());
        range->addSpacing(12);
    };
    addDate(m_from, "txtFrom", "&From", QDate(1990, 1, 1));
    addDate(m_to, "txtTo", "&To", Today());
    range->addStretch();

    m_tabs->setObjectName(QStringLiteral("tabConsole"));
    // The page order must follow the Tab enum, since addOption reaches a page through
    // m_tabs->widget(tab).
    for (const char* caption : {"Accounts", "Journals"}) {
        auto* page = new QWidget(m_tabs);
        page->setLayout(new QVBoxLayout);
        m_tabs->addTab(page, QString::fromLatin1(caption));
    }
    addOption(kAccounts, QString::fromUtf8(kMonthlyInvoices), {});
    addOption(kAccounts, QString::fromUtf8(kVatReport), {});
    for (const JournalReport& j : HistoryJournalReports()) {
        addOption(kJournals, QString::fromUtf8(j.caption), QString::fromUtf8(j.definition));
    }
    addOption(kJournals, QString::fromUtf8(kSelectedCharges), {});
    // The stretch is added only after every option is in place, so the buttons sit at the top of
    // each page. The first option of each tab is checked, and both tabs always get at least one
    // option, so each tab starts with a choice. Radio buttons that share a page exclude one
    // another.
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addStretch();
        for (const Option& o : m_options) {
            if (o.tab == tab) {
                o.button->setChecked(true);
                break;
            }
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* preview = AddConsoleButton(this, buttons, "btnPreview", "&Preview");
    auto* print = AddConsoleButton(this, buttons, "btnPrint", "P&rint");
    auto* close = AddConsoleButton(this, buttons, "btnClose", "&Close");
    connect(preview, &QPushButton::clicked, this, [this] { RunConsoleReport(false); });
    connect(print, &QPushButton::clicked, this, [this] { RunConsoleReport(true); });
    connect(close, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    m_tabs->setCurrentIndex(kAccounts);

    // Enter walks From, To, the chosen option of the visible tab, then Preview;
    // Ctrl+Tab turns the tabs.
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The buttons of both tabs join the order, in the order their options were added.
    QList<QWidget*> order{m_from, m_to};
    for (const Option& o : m_options) {
        order << o.button;
    }
    order << preview << print << close;
    SetFocusOrder(order);
    InstallEnterToTab(this);
    m_from->setFocus();
    resize(sizeHint().expandedTo(QSize(480, 0)));
}

void AccountingHistoryConsole::addOption(int tab, const QString& caption,
                                         const QString& definition) {
    auto* button = new QRadioButton(caption, m_tabs->widget(tab));
    button->setObjectName(ReportOptionObjectName(caption));
    static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addWidget(button);
    m_options.push_back({tab, caption, definition, button});
}

void AccountingHistoryConsole::keyPressEvent(QKeyEvent* event) {
    if (!CloseConsoleOnEscape(this, event)) {
        QWidget::keyPressEvent(event);
    }
}

// If no option of the visible tab is checked, nothing runs.
void AccountingHistoryConsole::RunConsoleReport(bool print) {
    for (const Option& o : m_options) {
        if (o.tab == m_tabs->currentIndex() && o.button->isChecked()) {
            runOption(o, print);
            return;
        }
    }
}

void AccountingHistoryConsole::runOption(const Option& option, bool print) {
    // This is tested before the dates are validated, because this dialog ignores the console's
    // range.
    if (option.caption == QLatin1String(kSelectedCharges)) {
        // The dialog asks for its own dates; like the reports, it belongs to the main window.
        ReportConsoleCharge dialog(m_db, window());
        prompter().runModal(&dialog);
        return;
    }
    if (!m_from->validate() || !m_to->validate()) {
        return;
    }
    const ReportPeriod period{m_from->text(), m_to->text()};
    // A non-empty text means the range cannot be used: it is shown, focus returns to From, and no
    // report runs.
    const QString reversed = ReversedPeriodText(period.from, period.to);
    if (!reversed.isEmpty()) {
        prompter().info(this, reversed);
        m_from->setFocus();
        return;
    }
    try {
        if (option.caption == QLatin1String(kMonthlyInvoices)) {
            // The period and the print flag are set on the dialog before InitForm is called.
            ReportConsoleOwner dialog(m_db, window());
            dialog.g_CurrentMonth = false;
            dialog.g_strFrom = period.from;
            dialog.g_strTo = period.to;
            dialog.blnPrint = print;
            dialog.InitForm();
            prompter().runModal(&dialog);
            return;
        }
        zReport rpt(m_db, window());
        rpt.blnPrint = print;
        rpt.g_strFrom = period.from;
        rpt.g_strTo = period.to;
        if (option.caption == QLatin1String(kVatReport)) {
            {
                BusyPointer busy;
                ComputeVatReportForPeriod(m_db, period.from, period.to);
            }
            rpt.g_strSQL = VatReportStatement();
            rpt.g_strFormulas = HistoryReportFormulas(m_db, QStringLiteral("crVatReport"), period);
            rpt.LoadVatReport();
            return;
        }
        // A journal is looked up by its layout definition. If the definition is unknown,
        // ReportError is thrown and then reported by the catch below.
        const JournalReport* journal = FindHistoryJournal(option.definition);
        if (!journal) {
            throw ReportError(QStringLiteral("There is no statement for %1.").arg(option.caption));
        }
        rpt.g_strSQL = HistoryJournalStatement(journal->journal, period.from, period.to);
        rpt.g_strFormulas = HistoryReportFormulas(m_db, option.definition, period);
        rpt.Load(option.definition);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
