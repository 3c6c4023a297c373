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
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "reports/JournalStatements.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportDefinition.h"
#include "reports/ui/zReport.h"

namespace kelvo {

std::function<void(QWidget*, const QString&)> ReportConsole::openOwnerInvoices;
std::function<void(int)> ReportConsole::openHorseReports;

namespace {

enum Tab { kAccounts, kJournals, kMiscellaneous, kHealth };

// Options whose dialog is still to come name no report and give this text.
const char* const kHorseDateDialog =
    "Reports by horse and date range are not part of this version.";
const char* const kSelectionDialog =
    "This report needs a selection of owners, horses or charges, which is not part of this "
    "version.";

// The object name of an option: "opt" and its caption's letters and digits.
QString optionName(const QString& caption) {
    QString name = QStringLiteral("opt");
    for (const QChar c : caption) {
        if (c.isLetterOrNumber()) {
            name += c;
        }
    }
    return name;
}

}  // namespace

ReportConsole::ReportConsole(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_tabs(new QTabWidget(this)), m_invoiceDate(new DateField(this)) {
    setObjectName(QStringLiteral("ReportConsole"));
    setWindowTitle(QStringLiteral("Report Console"));
    m_tabs->setObjectName(QStringLiteral("tabConsole"));
    for (const char* caption : {"Accounts", "Journals", "Miscellaneous", "Health"}) {
        auto* page = new QWidget(m_tabs);
        page->setLayout(new QVBoxLayout);
        m_tabs->addTab(page, QString::fromLatin1(caption));
    }

    addOption(kAccounts, QStringLiteral("Monthly Invoices"), {});
    addOption(kAccounts, QStringLiteral("Age Analysis  (Owner Balances)"),
              QStringLiteral("crAgeAnalysis"));
    addOption(kAccounts, QStringLiteral("Vat Report"), QStringLiteral("crVatReport"));
    auto* dateRow = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Invoice Date"), this);
    dateLabel->setObjectName(QStringLiteral("lblInvoiceDate"));
    m_invoiceDate->setObjectName(QStringLiteral("txtInvoiceDate"));
    m_invoiceDate->setMaxLength(10);
    m_invoiceDate->setAllowEmpty(false);
    m_invoiceDate->setDate(Today());
    dateLabel->setBuddy(m_invoiceDate);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_invoiceDate);
    dateRow->addWidget(m_invoiceDate->pickerButton());
    dateRow->addStretch();
    static_cast<QVBoxLayout*>(m_tabs->widget(kAccounts)->layout())->addLayout(dateRow);

    for (const JournalReport& j : JournalReports()) {
        addOption(kJournals, QString::fromUtf8(j.caption), QString::fromUtf8(j.definition));
    }
    addOption(kJournals, QStringLiteral("Horse / Owner Details for Selected Charges"), {});

    addOption(kMiscellaneous, QStringLiteral("Horse List"), QStringLiteral("crHorseList"));
    addOption(kMiscellaneous, QStringLiteral("Horse List - Active Horses"),
              QStringLiteral("crHorseListActive"));
    addOption(kMiscellaneous, QStringLiteral("Horse List - Inactive Horses"),
              QStringLiteral("crHorseListInactive"));
    addOption(kMiscellaneous, QStringLiteral("Owner List"), QStringLiteral("crOwnerList"));
    addOption(kMiscellaneous, QStringLiteral("Owner Mailing List"), {});
    addOption(kMiscellaneous, QStringLiteral("Partnership Listing - By Owners"), {});
    addOption(kMiscellaneous, QStringLiteral("Partnership Listing - By Horses"), {});
    addOption(kMiscellaneous, QStringLiteral("Owner Worksheet"),
              QStringLiteral("crOwnerWorksheet"));
    addOption(kMiscellaneous, QStringLiteral("Horse Worksheet"),
              QStringLiteral("crHorseWorksheet"));
    addOption(kMiscellaneous, QStringLiteral("Horse Arrivals and Departures"), {});
    addOption(kMiscellaneous, QStringLiteral("Horse Passport Details"), {});

    addOption(kHealth, QStringLiteral("Health Reminder"), {});
    addOption(kHealth, QStringLiteral("Health History"), {});

    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addStretch();
    }
    // Each tab opens on its first option.
    for (int tab = kAccounts; tab <= kHealth; ++tab) {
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
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(addButton("btnPrint", "P&rint"), &QPushButton::clicked, this,
            [this] { RunConsoleReport(true); });
    connect(addButton("btnPreview", "&Preview"), &QPushButton::clicked, this,
            [this] { RunConsoleReport(false); });
    connect(addButton("btnClose", "&Close"), &QPushButton::clicked, this, [this] {
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) {
            parentWidget()->close();
        } else {
            close();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    m_tabs->setCurrentIndex(kAccounts);
    resize(sizeHint().expandedTo(QSize(460, 0)));
}

void ReportConsole::addOption(int tab, const QString& caption, const QString& definition) {
    auto* button = new QRadioButton(caption, m_tabs->widget(tab));
    button->setObjectName(optionName(caption));
    static_cast<QVBoxLayout*>(m_tabs->widget(tab)->layout())->addWidget(button);
    m_options.push_back({tab, caption, definition, button});
}

void ReportConsole::RunConsoleReport(bool print) {
    for (const Option& o : m_options) {
        if (o.tab == m_tabs->currentIndex() && o.button->isChecked()) {
            runOption(o, print);
            return;
        }
    }
}

void ReportConsole::runOption(const Option& option, bool print) {
    if (option.caption == QLatin1String("Monthly Invoices")) {
        if (!m_invoiceDate->validate()) {
            return;
        }
        if (!openOwnerInvoices) {
            prompter().info(this, QStringLiteral("Monthly Invoices are not part of this version."));
            return;
        }
        openOwnerInvoices(this, m_invoiceDate->text());
        return;
    }
    if (option.definition.isEmpty()) {
        const bool horseDates = option.tab == kHealth ||
                                option.caption.startsWith(QLatin1String("Horse Arrivals")) ||
                                option.caption.startsWith(QLatin1String("Horse Passport"));
        if (horseDates && openHorseReports) {
            const HorseReport report =
                option.caption.startsWith(QLatin1String("Horse Arrivals"))
                    ? HorseReport::ArrivalDeparture
                : option.caption.startsWith(QLatin1String("Horse Passport")) ? HorseReport::Passport
                : option.caption == QLatin1String("Health Reminder") ? HorseReport::HealthReminder
                                                                     : HorseReport::HealthHistory;
            openHorseReports(static_cast<int>(report));
            return;
        }
        prompter().info(this, QString::fromUtf8(horseDates ? kHorseDateDialog : kSelectionDialog));
        return;
    }
    const ReportCatalogueEntry* entry = FindCatalogueReport(option.definition);
    try {
        if (!entry || !entry->standalone) {
            throw ReportError(QStringLiteral("There is no statement for %1.").arg(option.caption));
        }
        const ReportPeriod period{QStringLiteral("1990/01/01"), DateText(Today())};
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
