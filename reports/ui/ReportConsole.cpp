/*
 * Builds the Report Console window: four tabs of radio-button options, an invoice date on the
 * Accounts tab, and Print, Preview and Close buttons. Each option goes into m_options with its
 * tab, caption, what it opens, and its definition or horse-report code. Print and Preview call
 * RunConsoleReport, which finds the checked option of the visible tab and hands it to runOption.
 * runOption either makes a catalogue report at once through runReport or opens a modal dialog that
 * makes its own reports.
 */
#include "reports/ui/ReportConsole.h"

#include "reports/HorseReports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "reports/JournalStatements.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDefinition.h"
#include "reports/ui/ReportConsoleCharge.h"
#include "reports/ui/ReportConsoleLists.h"
#include "reports/ui/ReportConsoleOwner.h"
#include "reports/ui/ReportOptionConsole.h"
#include "reports/ui/zReport.h"
#include "training/ui/TrainingReportConsole.h"

namespace kelvo {

namespace {

// Tab indices in the order the constructor adds the pages; addOption and the first-option loop
// rely on kAccounts..kHealth matching pages 0..3.
enum Tab { kAccounts, kJournals, kMiscellaneous, kHealth };

// Opens a selection dialog modally; it makes its reports itself.
template <typename Dialog>
void showModal(Database& db, QWidget* owner) {
    // The dialog lives on the stack, so it is destroyed when showModal returns.
    Dialog dialog(db, owner);
    prompter().runModal(&dialog);
}

}  // namespace

ReportConsole::ReportConsole(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_tabs(new QTabWidget(this)), m_invoiceDate(new DateField(this)) {
    setObjectName(QStringLiteral("ReportConsole"));
    setWindowTitle(QStringLiteral("Report Console"));
    m_tabs->setObjectName(QStringLiteral("tabConsole"));
    // Every tab in sight at the console's own size: no scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    // Pages are added in Tab order, so tab index and Tab value agree. Each page gets a vertical
    // layout that addOption and the date row later cast back to QVBoxLayout.
    for (const char* caption : {"Accounts", "Journals", "Miscellaneous", "Health"}) {
        auto* page = new QWidget(m_tabs);
        page->setLayout(new QVBoxLayout);
        m_tabs->addTab(page, QString::fromLatin1(caption));
    }

    using O = Opens;
    addOption(kAccounts, QStringLiteral("Monthly Invoices"), O::OwnerInvoices);
    addOption(kAccounts, QStringLiteral("Age Analysis  (Owner Balances)"), O::Report,
              QStringLiteral("crAgeAnalysis"));
    addOption(kAccounts, QStringLiteral("Vat Report"), O::Report, QStringLiteral("crVatReport"));
    // The date row comes after the three Accounts options because a page stacks its widgets in the
    // order they reach its layout.
    auto* dateRow = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Invoice Date"), this);
    dateLabel->setObjectName(QStringLiteral("lblInvoiceDate"));
    m_invoiceDate->setObjectName(QStringLiteral("txtInvoiceDate"));
    m_invoiceDate->setMaxLength(10);
    m_invoiceDate->setAllowEmpty(false);
    m_invoiceDate->setDate(Today());
    SizeForCharacters(m_invoiceDate, 11);
    // The fixed width is whatever minimum width SizeForCharacters left, so the field does not grow
    // with the row.
    m_invoiceDate->setFixedWidth(m_invoiceDate->minimumWidth());
    dateLabel->setBuddy(m_invoiceDate);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_invoiceDate);
    dateRow->addWidget(m_invoiceDate->pickerButton());
    dateRow->addStretch();
    static_cast<QVBoxLayout*>(m_tabs->widget(kAccounts)->layout())->addLayout(dateRow);

    // One Journals option per JournalReports() entry, in its order, each making the catalogue
    // report named by its definition.
    for (const JournalReport& j : JournalReports()) {
        addOption(kJournals, QString::fromUtf8(j.caption), O::Report,
                  QString::fromUtf8(j.definition));
    }
    addOption(kJournals, QStringLiteral("Horse / Owner Details for Selected Charges"),
              O::SelectedCharges);

    addOption(kMiscellaneous, QStringLiteral("Horse List"), O::Report,
              QStringLiteral("crHorseList"));
    addOption(kMiscellaneous, QStringLiteral("Horse List - Active Horses"), O::Report,
              QStringLiteral("crHorseListActive"));
    addOption(kMiscellaneous, QStringLiteral("Horse List - Inactive Horses"), O::Report,
              QStringLiteral("crHorseListInactive"));
    addOption(kMiscellaneous, QStringLiteral("Owner List"), O::Report,
              QStringLiteral("crOwnerList"));
    addOption(kMiscellaneous, QStringLiteral("Owner Mailing List"), O::MailingList);
    addOption(kMiscellaneous, QStringLiteral("Partnership Listing - By Owners"),
              O::PartnershipByOwners);
    addOption(kMiscellaneous, QStringLiteral("Partnership Listing - By Horses"),
              O::PartnershipByHorses);
    addOption(kMiscellaneous, QStringLiteral("Owner Worksheet"), O::Report,
              QStringLiteral("crOwnerWorksheet"));
    addOption(kMiscellaneous, QStringLiteral("Horse Worksheet"), O::Report,
              QStringLiteral("crHorseWorksheet"));
    // HorseReport options carry no definition; the enum value travels as an int to
    // OpenHorseReportDialog.
    addOption(kMiscellaneous, QStringLiteral("Horse Arrivals and Departures"), O::HorseReport, {},
              int(HorseReport::ArrivalDeparture));
    addOption(kMiscellaneous, QStringLiteral("Horse Passport Details"), O::HorseReport, {},
              int(HorseReport::Passport));

    addOption(kHealth, QStringLiteral("Health Reminder"), O::HorseReport, {},
              int(HorseReport::HealthReminder));
    addOption(kHealth, QStringLiteral("Health History"), O::HorseReport, {},
              int(HorseReport::HealthHistory));

    // The stretch goes in after every option, so the options stay packed at the top of each page.
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addStretch();
    }
    // Each tab opens on its first option.
    for (int tab = kAccounts; tab <= kHealth; ++tab) {
        // m_options keeps insertion order, so the first match is the tab's first-added option.
        // Buttons on different pages have different parents, so each page keeps its own checked
        // option.
        for (const Option& o : m_options) {
            if (o.tab == tab) {
                o.button->setChecked(true);
                break;
            }
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const char* name, const char* caption) {
        return AddConsoleButton(this, buttons, name, caption);
    };
    connect(addButton("btnPrint", "P&rint"), &QPushButton::clicked, this,
            [this] { RunConsoleReport(true); });
    connect(addButton("btnPreview", "&Preview"), &QPushButton::clicked, this,
            [this] { RunConsoleReport(false); });
    connect(addButton("btnClose", "&Close"), &QPushButton::clicked, this,
            [this] { CloseChildWindow(this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // Accounts is shown first to match the focus given below.
    m_tabs->setCurrentIndex(kAccounts);

    // Tab and Enter: the options of a tab (the chosen one is the stop), the
    // invoice date on Accounts, then the buttons; the focus opens on the
    // chosen option of Accounts.
    QList<QWidget*> order;
    for (const Option& o : m_options) {
        order << o.button;
        // The date is slotted after Vat Report, the last Accounts option, by matching its caption;
        // with another caption the date would fall out of the order.
        if (o.tab == kAccounts && o.caption == QLatin1String("Vat Report")) {
            order << m_invoiceDate;
        }
    }
    // The radio buttons and the date field sit under the tab pages, so only the console's own push
    // buttons are collected here.
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        order << b;
    }
    SetFocusOrder(order);
    InstallEnterToTab(this);
    // front() needs at least one option; the first is always Monthly Invoices on Accounts.
    m_options.front().button->setFocus(Qt::OtherFocusReason);
    // At least 460 pixels wide, as tall as the layout asks.
    resize(sizeHint().expandedTo(QSize(460, 0)));
}

void ReportConsole::addOption(int tab, const QString& caption, Opens opens,
                              const QString& definition, int horseReport) {
    // Parenting to the tab's page keeps radio exclusivity within that tab.
    auto* button = new QRadioButton(caption, m_tabs->widget(tab));
    button->setObjectName(ReportOptionObjectName(caption));
    static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addWidget(button);
    // definition stays empty except for Report options, and horseReport stays 0 except for
    // HorseReport ones.
    m_options.push_back({tab, caption, opens, definition, horseReport, button});
}

// Only options of the visible tab count, so a checked option on a hidden tab is ignored; if none
// is checked, nothing happens.
void ReportConsole::RunConsoleReport(bool print) {
    for (const Option& o : m_options) {
        if (o.tab == m_tabs->currentIndex() && o.button->isChecked()) {
            runOption(o, print);
            return;
        }
    }
}

void ReportConsole::runOption(const Option& option, bool print) {
    // The dialogs are owned by the main window, as the reports they make.
    QWidget* owner = window();
    switch (option.opens) {
        case Opens::Report:
            runReport(option, print);
            return;
        case Opens::OwnerInvoices: {
            // Invoices need a valid date; when validation fails, no dialog opens.
            if (!m_invoiceDate->validate()) {
                return;
            }
            ReportConsoleOwner dialog(m_db, owner);
            // All three fields are set before InitForm is called, and the modal run comes last.
            dialog.g_CurrentMonth = true;
            dialog.g_Date = m_invoiceDate->text();
            // The invoices are printed or previewed as the console's button said.
            dialog.blnPrint = print;
            dialog.InitForm();
            prompter().runModal(&dialog);
            return;
        }
        case Opens::SelectedCharges:
            showModal<ReportConsoleCharge>(m_db, owner);
            return;
        case Opens::MailingList:
            showModal<ReportConsoleOwnerList>(m_db, owner);
            return;
        case Opens::PartnershipByOwners:
            showModal<ReportConsoleOwnerPartnership>(m_db, owner);
            return;
        case Opens::PartnershipByHorses:
            showModal<ReportConsoleHorse>(m_db, owner);
            return;
        case Opens::HorseReport:
            // horseReport holds the int form of the HorseReport value given in the constructor.
            OpenHorseReportDialog(m_db, owner, option.horseReport);
            return;
    }
}

void ReportConsole::runReport(const Option& option, bool print) {
    const ReportCatalogueEntry* entry = FindCatalogueReport(option.definition);
    try {
        // A missing entry or one without a standalone statement becomes a ReportError, caught
        // below like any other failure.
        if (!entry || !entry->standalone) {
            throw ReportError(QStringLiteral("There is no statement for %1.").arg(option.caption));
        }
        // The period runs from 1990/01/01 to today, for both prepare and the statement.
        const ReportPeriod period{QStringLiteral("1990/01/01"), DateText(Today())};
        // prepare is optional and runs before the statement is built.
        if (entry->prepare) {
            entry->prepare(m_db, period);
        }
        zReport rpt(m_db, window());
        rpt.blnPrint = print;
        rpt.g_strSQL = entry->standalone(period);
        rpt.Load(option.definition);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
