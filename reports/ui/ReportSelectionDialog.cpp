/*
 * Implements the base selection dialog; each subclass supplies makeReport. The constructor lays
 * out the list, the select buttons and the action buttons. A subclass then adds fields above or
 * below, fills the list with fillOwners or fillHorses, sizes it with fitToContent and calls
 * finishKeyboard to set the tab order. Preview and Print both go through run, which records
 * blnPrint, gathers the checked keys and hands them to makeReport; showReport then opens a zReport
 * with that flag. showPeriod and periodIsValid read m_from and m_to, which stay null until
 * makePeriod has run.
 */
#include "reports/ui/ReportSelectionDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "masterdata/Horses.h"
#include "common/ui/FormHelpers.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {
// Rows the list shows before it scrolls.
constexpr int kVisibleRows = 14;
// The widest the list may be, in pixels, both when its columns are fitted and for its minimum
// width.
constexpr int kMaxListWidth = 900;
// Pixels that fitToContent adds to every column except the last.
constexpr int kColumnGap = 16;
// Characters of a name (surname, horse, charge account) the list shows whole.
constexpr int kNameCharacters = 26;
}  // namespace

// m_above and m_below are created without a parent; they get an owner only when the main layout
// adds them at the end of the constructor.
ReportSelectionDialog::ReportSelectionDialog(Database& db, const char* objectName,
                                             const QString& title, const char* listName,
                                             const QStringList& headings, const QString& noneChosen,
                                             int statusColumn, QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_list(new SelectionList(this)),
      m_above(new QVBoxLayout),
      m_below(new QVBoxLayout),
      m_noneChosen(noneChosen) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(title);
    m_list->setObjectName(QLatin1String(listName));
    m_list->setColumns(headings);

    auto* selectRow = new QHBoxLayout;
    QPushButton* all = MakeButton(this, "btnSelectAll", tr("&Select All"));
    QPushButton* none = MakeButton(this, "btnDeselectAll", tr("&Deselect All"));
    selectRow->addWidget(all);
    selectRow->addWidget(none);
    m_selectButtons << all << none;
    connect(all, &QPushButton::clicked, m_list, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_list, &SelectionList::deselectAllRows);
    // The status buttons compare against the translated "Active" and "Inactive", the same texts
    // fillHorses writes into its status column, so the two must stay in step.
    if (statusColumn >= 0) {
        QPushButton* active = MakeButton(this, "btnSelectActive", tr("&Select All Active"));
        QPushButton* inactive = MakeButton(this, "btnSelectInactive", tr("&Select All Inactive"));
        selectRow->addWidget(active);
        selectRow->addWidget(inactive);
        m_selectButtons << active << inactive;
        connect(active, &QPushButton::clicked, this,
                [this, statusColumn] { m_list->addWhere(statusColumn, tr("Active")); });
        connect(inactive, &QPushButton::clicked, this,
                [this, statusColumn] { m_list->addWhere(statusColumn, tr("Inactive")); });
    }
    selectRow->addStretch();

    QPushButton* preview = MakeButton(this, "btnPreview", tr("&Preview"));
    QPushButton* print = MakeButton(this, "btnPrint", tr("&Print"));
    QPushButton* close = MakeButton(this, "btnClose", tr("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(print);
    buttons->addWidget(close);
    // Preview is kept first in m_actionButtons, because keyPressEvent sends Enter to
    // m_actionButtons.first().
    m_actionButtons << preview << print << close;
    connect(preview, &QPushButton::clicked, this, [this] { run(false); });
    connect(print, &QPushButton::clicked, this, [this] { run(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_above);
    layout->addWidget(m_list, 1);
    layout->addLayout(selectRow);
    layout->addLayout(m_below);
    layout->addLayout(buttons);
}

// blnPrint is set even when the choice is empty and no report is made.
void ReportSelectionDialog::run(bool print) {
    blnPrint = print;
    const QList<qint64> keys = m_list->selectedKeys();
    if (keys.isEmpty()) {
        prompter().info(this, m_noneChosen);
        return;
    }
    makeReport(std::vector<qint64>(keys.begin(), keys.end()));
}

void ReportSelectionDialog::addAbove(QWidget* widget) {
    m_above->addWidget(widget);
}
void ReportSelectionDialog::addAbove(QBoxLayout* layout) {
    m_above->addLayout(layout);
}
void ReportSelectionDialog::addBelow(QWidget* widget) {
    m_below->addWidget(widget);
}
void ReportSelectionDialog::addBelow(QBoxLayout* layout) {
    m_below->addLayout(layout);
}

QHBoxLayout* ReportSelectionDialog::makePeriod() {
    auto* row = new QHBoxLayout;
    // One loop builds both the From and the To field. Each label's object name drops the first
    // three characters of its field's name, so "txtFrom" gives "lblFrom".
    for (const auto& [field, name, caption] :
         {std::tuple{&m_from, "txtFrom", tr("From")}, std::tuple{&m_to, "txtTo", tr("To")}}) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
        auto* date = new DateField(this);
        date->setObjectName(QLatin1String(name));
        date->setAllowEmpty(false);
        date->setMaxLength(10);
        SizeForCharacters(date, 11);
        date->setFixedWidth(date->minimumWidth());
        label->setBuddy(date);
        *field = date;
        m_periodLabels << label;
        // Spacing goes only between the two label-and-field pairs, never before the first.
        if (!row->isEmpty()) {
            row->addSpacing(16);
        }
        row->addWidget(label);
        row->addWidget(date);
        row->addWidget(date->pickerButton());
    }
    row->addStretch();
    return row;
}

// Uses m_from and m_to without a null check, so makePeriod must have run first.
void ReportSelectionDialog::showPeriod(bool shown) {
    for (DateField* field : {m_from, m_to}) {
        field->setVisible(shown);
        field->pickerButton()->setVisible(shown);
    }
    for (QLabel* label : m_periodLabels) {
        label->setVisible(shown);
    }
}

// Each field's validate runs first and shows its own error. The order test compares the two texts
// as strings, which puts fixed-width year-first dates in date order.
bool ReportSelectionDialog::periodIsValid(bool refuseReversed) {
    if (!m_from->validate() || !m_to->validate()) {
        return false;
    }
    if (refuseReversed && m_from->text() > m_to->text()) {
        prompter().info(this, tr("The From date must not be after the To date."));
        m_from->setFocus(Qt::OtherFocusReason);
        m_from->selectAll();
        return false;
    }
    return true;
}

// Clearing first keeps a refill from duplicating rows. On a query error the rows already read stay
// in the list, and the first row is still made current.
void ReportSelectionDialog::fillOwners() {
    m_list->clear();
    try {
        Query q(m_db, QStringLiteral(
                          "SELECT OwnerIR, strSurname, strFName FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            m_list->addRow({ZeroPad5(q.lng(0)), q.str(1), q.str(2)}, q.lng(0));
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    startAtFirstRow();
}

void ReportSelectionDialog::fillHorses() {
    m_list->clear();
    try {
        // The status text is translated here and must match what the Select All Active and Select
        // All Inactive buttons look for.
        for (const HorseListRow& h : ListHorses(m_db)) {
            m_list->addRow({ZeroPad5(h.horseIR), h.name, h.active ? tr("Active") : tr("Inactive")},
                           h.horseIR);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    startAtFirstRow();
}

// On an empty list no row is made current.
void ReportSelectionDialog::startAtFirstRow() {
    if (m_list->count() > 0) {
        m_list->setCurrentItem(m_list->row(0));
    }
}

// Fits the columns to their contents, then widens every column except the last by kColumnGap. A
// fitted name column of 100 px becomes 116 px, then at least 26 average characters wide.
void ReportSelectionDialog::fitToContent() {
    m_list->fitColumnsToContents(kMaxListWidth);
    // Some air between the columns; the name column (the second) room for a
    // long name.
    const int roomForName = m_list->fontMetrics().averageCharWidth() * kNameCharacters;
    for (int c = 0; c + 1 < m_list->columnCount(); ++c) {
        int width = m_list->columnWidth(c) + kColumnGap;
        if (c == 1) {
            width = std::max(width, roomForName);
        }
        m_list->setColumnWidth(c, width);
    }
    // The minimum width covers all the columns but never goes beyond kMaxListWidth.
    m_list->setMinimumWidth(std::min(m_list->widthForColumns(), kMaxListWidth));
    m_list->setMinimumRows(kVisibleRows);
    resize(sizeHint());
}

// The order starts with the fields above the list, so when there are none, the focus opens on the
// list. The fields below the list are kept for the Enter handling in keyPressEvent.
void ReportSelectionDialog::finishKeyboard(const QList<QWidget*>& above,
                                           const QList<QWidget*>& below) {
    const QList<QWidget*> order = QList<QWidget*>(above)
                                  << m_list << m_selectButtons << below << m_actionButtons;
    SetFocusOrder(order);
    InstallEnterToTab(this);
    m_belowFields = below;
    order.first()->setFocus(Qt::OtherFocusReason);
}

void ReportSelectionDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in the list goes on to the next field below it, past the select
    // buttons, or to Preview when the list is the last field.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Enter while the list has focus is handled here; Enter with modifiers, or with
    // focus elsewhere, goes on to QDialog.
    if (enter && event->modifiers() == Qt::NoModifier && focusWidget() == m_list) {
        for (QWidget* field : m_belowFields) {
            // Of a group of options only the chosen one is a stop.
            auto* option = qobject_cast<QRadioButton*>(field);
            if (field->isVisibleTo(this) && field->isEnabled() &&
                (!option || option->isChecked())) {
                field->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        // When no field below the list is visible, enabled and chosen, Enter lands on Preview.
        m_actionButtons.first()->setFocus(Qt::TabFocusReason);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any exception from loading is shown over this dialog, which stays open for another try.
void ReportSelectionDialog::showReport(const char* definition, const ReportQuery& query,
                                       const QString& from, const QString& to) {
    try {
        zReport rpt(m_db, parentWidget() ? parentWidget() : this);
        rpt.blnPrint = blnPrint;
        rpt.g_strFrom = from;
        rpt.g_strTo = to;
        rpt.g_strSQL = query;
        rpt.Load(QLatin1String(definition));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
