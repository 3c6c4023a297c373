/*
 * Builds the charge-selection dialog on ReportSelectionDialog: an Owner/Horse choice and a
 * From..To period above a list of charge accounts. Toggling the choice refills the list through
 * fillAccounts. makeReport receives the selected account keys, checks the period and shows the
 * owner or horse report with the matching statement.
 */
#include "reports/ui/ReportConsoleCharge.h"

#include <QHBoxLayout>
#include <QRadioButton>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "reports/SelectionStatements.h"

namespace kelvo {

ReportConsoleCharge::ReportConsoleCharge(Database& db, QWidget* parent)
    : ReportSelectionDialog(db, "ReportConsoleCharge", tr("Select Charges for Report"), "LVCharges",
                            {tr("Code"), tr("Charge")}, tr("At least one Charge must be selected."),
                            -1, parent),
      m_owner(new QRadioButton(tr("Owner Charges"), this)),
      m_horse(new QRadioButton(tr("Horse Charges"), this)) {
    m_owner->setObjectName(QStringLiteral("optOwnerCharges"));
    m_horse->setObjectName(QStringLiteral("optHorseCharges"));
    m_owner->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_owner);
    kinds->addSpacing(16);
    kinds->addWidget(m_horse);
    kinds->addStretch();
    addAbove(kinds);
    addAbove(makePeriod());
    // The period opens as 1990/01/01 to today.
    fromField()->setText(QStringLiteral("1990/01/01"));
    toField()->setDate(Today());
    // Only m_owner is connected: with two exclusive buttons its toggled signal fires on every
    // switch, in either direction.
    connect(m_owner, &QRadioButton::toggled, this, [this] { fillAccounts(); });

    fillAccounts();
    fitToContent();
    finishKeyboard({m_owner, m_horse, fromField(), toField()});
}

void ReportConsoleCharge::fillAccounts() {
    // The list is emptied first, so a failed query leaves it empty, never mixed with the other
    // kind.
    list()->clear();
    try {
        const ChargeKind kind = m_owner->isChecked() ? ChargeKind::Owner : ChargeKind::Horse;
        for (const auto& [key, name] : ChargeAccounts(m_db, kind)) {
            // ZeroPad5 gives the shown code, and the raw key goes with the row.
            list()->addRow({ZeroPad5(key), name}, key);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The list is positioned on its first row even after an error.
    startAtFirstRow();
}

void ReportConsoleCharge::makeReport(const std::vector<qint64>& accounts) {
    if (!periodIsValid()) {
        return;
    }
    // The kind is read again at report time, so it matches the list the keys came from.
    const bool owner = m_owner->isChecked();
    const QString from = fromField()->text();
    const QString to = toField()->text();
    showReport(
        owner ? "crSelectedOwnerCharges" : "crSelectedHorseCharges",
        SelectedChargesStatement(owner ? ChargeKind::Owner : ChargeKind::Horse, accounts, from, to),
        from, to);
}

}  // namespace kelvo
