/*
 * Builds the breeding report console and the two dialogs it opens. The console's onNext turns the
 * chosen option into a report id; FindBreedingReport decides which dialog opens. If it knows the
 * id, BreedingReportConsoleSelection opens; for an unknown id, the two-page oestrus dialog opens.
 * The selection dialog needs g_ReportID set before InitForm, which shapes the list and fills it
 * through refreshList; Preview and Print both go through run. In the oestrus dialog, next, the
 * combo's activated handler and acceptChart share m_record, the chosen breeding record, where 0
 * means none.
 */
#include "breeding/ui/BreedingReportConsole.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "common/ui/FormHelpers.h"
#include "reports/BreedingReports.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {

// The code and name columns; column 0 holds the row id as text and is always hidden.
constexpr int kCodeColumn = 1;
constexpr int kNameColumn = 2;

// Both dialogs share this season box: four characters at most, in bold, and sized to its content
// instead of stretching across the form.
QLineEdit* makeSeasonField(QWidget* parent) {
    QLineEdit* season = MakeLineEdit(parent, QStringLiteral("txtSeason"), 4);
    QFont bold = season->font();
    bold.setBold(true);
    season->setFont(bold);
    // The width of five zero digits plus 16 pixels leaves room for four digits and the frame.
    season->setMaximumWidth(season->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return season;
}

}  // namespace

// Only builds the widgets and wires them; the list has no columns or rows until InitForm runs.
BreedingReportConsoleSelection::BreedingReportConsoleSelection(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingReportConsoleSelection"));
    m_list = new SelectionList(this);
    m_list->setObjectName(QStringLiteral("LVHorse"));
    m_list->setMinimumSize(480, 300);

    m_season = makeSeasonField(this);
    m_seasonLabel = new QLabel(tr("Season"), this);
    auto* refresh = MakeButton(this, "btnRefresh", tr("&Refresh List"));
    m_refresh = refresh;
    auto* seasonRow = new QHBoxLayout;
    seasonRow->addWidget(m_seasonLabel);
    seasonRow->addWidget(m_season);
    seasonRow->addWidget(refresh);
    seasonRow->addStretch();

    QPushButton* all = MakeButton(this, "btnSelectAll", tr("&Select All"));
    QPushButton* none = MakeButton(this, "btnDeselectAll", tr("&Deselect All"));
    QPushButton* preview = MakeButton(this, "btnPreview", tr("&Preview"));
    QPushButton* print = MakeButton(this, "btnPrint", tr("&Print"));
    QPushButton* close = MakeButton(this, "btnClose", tr("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(seasonRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(all, &QPushButton::clicked, m_list, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_list, &SelectionList::deselectAllRows);
    connect(refresh, &QPushButton::clicked, this, &BreedingReportConsoleSelection::refreshList);
    connect(preview, &QPushButton::clicked, this, [this] { run(false); });
    connect(print, &QPushButton::clicked, this, [this] { run(true); });
    // Close is the only way out; Preview and Print leave the dialog open so more reports can be
    // made.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// For an id FindBreedingReport does not know, it returns at once, leaving the season empty and the
// list without columns.
void BreedingReportConsoleSelection::InitForm() {
    const BreedingReportInfo* info = FindBreedingReport(g_ReportID);
    if (!info) {
        return;
    }
    // The season is set even when the report does not use it. refreshList and run still pass the
    // hidden text on.
    m_season->setText(QString::number(Today().year()));
    for (QWidget* w : std::initializer_list<QWidget*>{m_season, m_seasonLabel, m_refresh}) {
        w->setVisible(info->usesSeason);
    }
    QString code = tr("Code");
    QString name = tr("Horse Name");
    // Captions by list kind: Owners gives "Owner"/"Horse Name", Foals "Code"/"Foal Name",
    // Stallions "Code"/"Stallion", any other kind "Code"/"Horse Name".
    if (info->list == BreedingListKind::Owners) {
        code = tr("Owner");
    } else if (info->list == BreedingListKind::Foals) {
        name = tr("Foal Name");
    } else if (info->list == BreedingListKind::Stallions) {
        name = tr("Stallion");
    }
    m_list->setColumns({QString(), code, name});
    m_list->setColumnHidden(0, true);
    // Foal and stallion lists show only the name, because their code column is hidden.
    m_list->setColumnHidden(kCodeColumn, info->list == BreedingListKind::Foals ||
                                             info->list == BreedingListKind::Stallions);
    m_list->setColumnWidth(kNameColumn, 260);
    refreshList();
}

void BreedingReportConsoleSelection::refreshList() {
    const BreedingReportInfo* info = FindBreedingReport(g_ReportID);
    if (!info) {
        return;
    }
    // The list is cleared first, so a failing BreedingChoices leaves it empty with the error
    // shown.
    m_list->clear();
    try {
        for (const BreedingChoice& row :
             BreedingChoices(m_db, info->list, m_season->text().trimmed())) {
            // The second argument is the row key that selectedKeys later returns to run.
            m_list->addRow({QString::number(row.id), row.code, row.name}, row.id);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// The selection is checked before the report lookup, so an empty selection is refused with a
// message. The report is parented to the dialog's parent, and any failure is shown while the
// dialog stays open.
void BreedingReportConsoleSelection::run(bool print) {
    if (m_list->selectedCount() == 0) {
        prompter().info(this, tr("At least one horse must be selected."));
        return;
    }
    const BreedingReportInfo* info = FindBreedingReport(g_ReportID);
    if (!info) {
        return;
    }
    const QList<qint64> selected = m_list->selectedKeys();
    try {
        zReport rpt(m_db, parentWidget());
        rpt.blnPrint = print;
        // The selected keys go from a QList into the std::vector that BreedingReportStatement
        // takes.
        rpt.g_strSQL = BreedingReportStatement(
            info->report, std::vector<qint64>(selected.begin(), selected.end()),
            m_season->text().trimmed());
        rpt.Load(QLatin1String(info->definition));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// Page 0 asks for the season and page 1 for the mare. The currentChanged handler keeps Back and
// Accept visible only on page 1 and Next only on page 0.
BreedingReportConsoleOestrus::BreedingReportConsoleOestrus(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingReportConsoleOestrus"));
    setWindowTitle(tr("Breeding Activities Report Details"));
    m_pages = new QStackedWidget(this);

    auto* first = new QWidget(m_pages);
    auto* firstForm = new QFormLayout(first);
    m_season = makeSeasonField(first);
    firstForm->addRow(tr("Season"), m_season);
    m_pages->addWidget(first);

    auto* second = new QWidget(m_pages);
    auto* secondForm = new QFormLayout(second);
    m_mare = new QComboBox(second);
    m_mare->setObjectName(QStringLiteral("cmbMare"));
    m_mare->setMinimumWidth(240);
    secondForm->addRow(tr("Mare"), m_mare);
    m_pages->addWidget(second);

    QPushButton* backButton = MakeButton(this, "btnBack", tr("&Back"));
    QPushButton* nextButton = MakeButton(this, "btnNext", tr("&Next"));
    QPushButton* accept = MakeButton(this, "btnAccept", tr("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", tr("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {backButton, nextButton, accept, cancel}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    connect(m_pages, &QStackedWidget::currentChanged, this, [=](int page) {
        backButton->setVisible(page == 1);
        accept->setVisible(page == 1);
        nextButton->setVisible(page == 0);
    });
    // The handler is connected after both pages were added, so it has not run yet; the buttons for
    // page 0 are set here by hand.
    backButton->setVisible(false);
    accept->setVisible(false);
    connect(nextButton, &QPushButton::clicked, this, &BreedingReportConsoleOestrus::next);
    connect(backButton, &QPushButton::clicked, this, &BreedingReportConsoleOestrus::back);
    connect(accept, &QPushButton::clicked, this, &BreedingReportConsoleOestrus::acceptChart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's pick; next and acceptChart set m_record themselves as well.
    connect(m_mare, &QComboBox::activated, this,
            [this] { m_record = m_mare->currentData().toLongLong(); });
}

int BreedingReportConsoleOestrus::page() const {
    return m_pages->currentIndex();
}

// Resets the record and the combo, so a failed or empty lookup leaves no choice. It still switches
// to page 1, where acceptChart refuses with a message.
void BreedingReportConsoleOestrus::next() {
    m_record = 0;
    m_mare->clear();
    try {
        for (const auto& [key, mare] : OestrusChoices(m_db, m_season->text().trimmed())) {
            m_mare->addItem(mare, key);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The first mare is preselected; with three mares, m_record becomes the key of item 0 without
    // any user pick.
    if (m_mare->count() > 0) {
        m_mare->setCurrentIndex(0);
        m_record = m_mare->currentData().toLongLong();
    }
    m_pages->setCurrentIndex(1);
    m_mare->setFocus();
}

void BreedingReportConsoleOestrus::back() {
    m_pages->setCurrentIndex(0);
    m_season->setFocus();
}

// When the combo has items, the shown mare's key is read again, so m_record matches the display
// even if activated never fired.
void BreedingReportConsoleOestrus::acceptChart() {
    if (m_mare->count() > 0) {
        m_record = m_mare->currentData().toLongLong();
    }
    if (m_record == 0) {
        prompter().info(
            this,
            tr("You must select a season/mare combination for which there is data available"));
        return;
    }
    try {
        // OestrusReportStatement takes no record or season, so these reach the chart only through
        // FillOestrusReport, which therefore runs before the report loads.
        FillOestrusReport(m_db, m_record, m_season->text().trimmed());
        zReport rpt(m_db, parentWidget());
        rpt.blnPrint = false;
        rpt.g_strSQL = OestrusReportStatement();
        rpt.LoadOestrus();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void BreedingReportConsoleOestrus::keyPressEvent(QKeyEvent* event) {
    // Escape on the first page goes on, as Next does.
    if (event->key() == Qt::Key_Escape && page() == 0) {
        next();
        return;
    }
    // On page 1, Escape reaches QDialog's handler and closes the dialog as Cancel does.
    QDialog::keyPressEvent(event);
}

// Offers eight options; onNext gets the zero-based option and adds one to make the report id. For
// example, "Stud Record" at index 2 asks for report 3.
BreedingReportConsole::BreedingReportConsole(AppContext& ctx, QWidget* parent)
    : ReportOptionConsole(QStringLiteral("BreedingReportConsole"), tr("Breeding Report Console"),
                          {{"optDetailedBreeding", tr("Detailed Breeding Report")},
                           {"optMareStatus", tr("Mare Status Report")},
                           {"optStudRecord", tr("Stud Record")},
                           {"optExpectedFoalingDates", tr("Expected Foaling Dates")},
                           {"optWeaning", tr("Weaning Report")},
                           {"optMareStatusByOwner", tr("Mare Status Report by Owner")},
                           {"optStudShare", tr("Stud Share Report")},
                           {"optBreedingActivities", tr("Breeding Activities Report")}},
                          parent) {
    // ctx is captured by reference, so it must outlive the console. Each dialog lives on the stack
    // for one modal run, parented to the main window.
    onNext = [&ctx](int option) {
        const BreedingReportInfo* info = FindBreedingReport(option + 1);
        if (!info) {
            BreedingReportConsoleOestrus dialog(ctx.db, ctx.mainWindow);
            prompter().runModal(&dialog);
            return;
        }
        BreedingReportConsoleSelection dialog(ctx.db, ctx.mainWindow);
        dialog.setWindowTitle(QString::fromUtf8(info->caption));
        dialog.g_ReportID = option + 1;
        dialog.InitForm();
        prompter().runModal(&dialog);
    };
}

}  // namespace kelvo
