#include "training/ui/TrainingReportConsole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "masterdata/ui/FormHelpers.h"
#include "reports/HorseReports.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {
constexpr int kStatusColumn = 2;
}  // namespace

TrainingReportConsoleHorse::TrainingReportConsoleHorse(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TrainingReportConsoleHorse"));
    setWindowTitle(tr("Select Horses For "));
    m_list = new SelectionList(this);
    m_list->setObjectName(QStringLiteral("LVHorse"));
    m_list->setColumns({tr("Code"), tr("Name"), tr("Status")});
    m_list->setColumnWidth(1, 240);
    m_list->setMinimumSize(480, 300);

    QPushButton* all = MakeButton(this, "btnSelectAll", tr("&Select All"));
    QPushButton* none = MakeButton(this, "btnDeselectAll", tr("&Deselect All"));
    QPushButton* active = MakeButton(this, "btnSelectActive", tr("&Select All Active"));
    QPushButton* inactive = MakeButton(this, "btnSelectInactive", tr("&Select All Inactive"));
    auto* selectRow = new QHBoxLayout;
    for (QPushButton* b : {all, none, active, inactive}) {
        selectRow->addWidget(b);
    }
    selectRow->addStretch();

    m_from = new DateField(this);
    m_from->setObjectName(QStringLiteral("txtFrom"));
    m_from->setAllowEmpty(false);
    m_to = new DateField(this);
    m_to->setObjectName(QStringLiteral("txtTo"));
    m_to->setAllowEmpty(false);
    m_fromLabel = new QLabel(tr("From"), this);
    m_toLabel = new QLabel(tr("To"), this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_fromLabel);
    dates->addWidget(m_from);
    dates->addSpacing(16);
    dates->addWidget(m_toLabel);
    dates->addWidget(m_to);
    dates->addStretch();

    QPushButton* preview = MakeButton(this, "btnPreview", tr("&Preview"));
    QPushButton* print = MakeButton(this, "btnPrint", tr("&Print"));
    QPushButton* close = MakeButton(this, "btnClose", tr("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(selectRow);
    layout->addLayout(dates);
    layout->addLayout(buttons);

    connect(all, &QPushButton::clicked, m_list, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_list, &SelectionList::deselectAllRows);
    connect(active, &QPushButton::clicked, this, [this] { selectStatus(tr("Active")); });
    connect(inactive, &QPushButton::clicked, this, [this] { selectStatus(tr("Inactive")); });
    connect(preview, &QPushButton::clicked, this, [this] { run(false); });
    connect(print, &QPushButton::clicked, this, [this] { run(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TrainingReportConsoleHorse::InitForm() {
    const HorseReportInfo* info = FindHorseReport(g_ReportID);
    const bool dates = info && info->usesDates;
    for (QWidget* w : std::initializer_list<QWidget*>{m_from, m_to, m_fromLabel, m_toLabel}) {
        w->setVisible(dates);
    }
    const QDate today = Today();
    m_from->setDate(dates ? today.addDays(info->fromDays) : today);
    m_to->setDate(dates ? today.addDays(info->toDays) : today);

    m_list->clear();
    try {
        Query q(m_db,
                QStringLiteral("SELECT HorseIR, strName, bStatus FROM tHorse ORDER BY HorseIR"));
        q.exec();
        while (q.next()) {
            m_list->addRow(
                {ZeroPad5(q.lng(0)), q.str(1), q.bln("bStatus") ? tr("Active") : tr("Inactive")},
                q.lng(0));
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TrainingReportConsoleHorse::selectStatus(const QString& status) {
    m_list->addWhere(kStatusColumn, status);
}

void TrainingReportConsoleHorse::run(bool print) {
    if (m_list->selectedCount() == 0) {
        prompter().info(this, tr("At least one horse must be selected."));
        return;
    }
    const HorseReportInfo* info = FindHorseReport(g_ReportID);
    if (!info) {
        return;
    }
    if (info->usesDates && (!m_from->validate() || !m_to->validate())) {
        return;
    }
    const QList<qint64> selected = m_list->selectedKeys();
    const std::vector<qint64> horses(selected.begin(), selected.end());
    try {
        zReport rpt(m_db, parentWidget());
        rpt.blnPrint = print;
        rpt.g_strFrom = m_from->text();
        rpt.g_strTo = m_to->text();
        rpt.g_strSQL = HorseReportStatement(info->report, horses, rpt.g_strFrom, rpt.g_strTo);
        rpt.Load(QLatin1String(info->definition));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void OpenHorseReportDialog(AppContext& ctx, int reportId) {
    const HorseReportInfo* info = FindHorseReport(reportId);
    if (!info) {
        return;
    }
    TrainingReportConsoleHorse dialog(ctx.db, ctx.mainWindow);
    dialog.setWindowTitle(dialog.windowTitle() + QLatin1String(info->captionSuffix));
    dialog.g_ReportID = reportId;
    dialog.InitForm();
    prompter().runModal(&dialog);
}

namespace {
constexpr int kConsoleReports[] = {1, 2, 3, 8};
}  // namespace

TrainingReportConsole::TrainingReportConsole(AppContext& ctx, QWidget* parent)
    : ReportOptionConsole(QStringLiteral("TrainingReportConsole"), tr("Training Report Console"),
                          {{"optBlankDailyTraining", tr("Blank Daily Training Report")},
                           {"optDailyTraining", tr("Daily Training Report")},
                           {"optTrainingForecast", tr("Training Forecast Report")},
                           {"optLeavings", tr("Feed and Leavings Report")}},
                          parent) {
    onNext = [&ctx](int option) { OpenHorseReportDialog(ctx, kConsoleReports[option]); };
}

int TrainingReportConsole::chosenReport() const {
    return kConsoleReports[chosenOption()];
}

}  // namespace kelvo
