/*
 * A modal dialog that raises the overdue interest charges for one date. The user enters the date
 * the charges will bear, which starts on the open month's work day. "Run" checks that date, then
 * hands it to ExecuteRun together with a callback that calls RaiseInterestCharges. The dialog
 * closes once ExecuteRun reports that the run is done. It stays open when the date is refused or a
 * database error is shown.
 */
#include "ledger/ui/ProcessInterest.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Interest.h"
#include "ledger/OpenMonth.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "ledger/ui/RunWindow.h"

namespace kelvo {

ProcessInterest::ProcessInterest(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ProcessInterest"));
    setWindowTitle(tr("Owner Interest Charge"));
    auto* layout = new QVBoxLayout(this);
    AddRunNotice(
        this, layout,
        QStringLiteral(
            "This process will raise an overdue interest charge for each owner who has "
            "outstanding balances for periods greater than their terms.  Note that not all "
            "owners are charged interest."));

    auto* dateRow = new QHBoxLayout;
    auto* label = new QLabel(
        QStringLiteral("Please enter the date to be reflected for the interest charges."), this);
    label->setObjectName(QStringLiteral("lblDate"));
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    // The field cannot be left empty, so `date()` below is normally set once `validate()` has
    // passed; the null check stays as a guard.
    m_date->setAllowEmpty(false);
    m_date->setDate(DefaultWorkDate(OpenMonth(db)));
    dateRow->addWidget(label);
    dateRow->addWidget(m_date);
    layout->addLayout(dateRow);

    auto* run = AddRunButtons(this, layout, false);
    connect(run, &QPushButton::clicked, this, &ProcessInterest::runProcess);
    InstallEnterToTab(this);
    m_date->setFocus();
}

void ProcessInterest::runProcess() {
    // A date that fails validation, or a far date the user does not confirm, leaves the dialog
    // open without running.
    if (!m_date->validate() || !m_date->confirmFarDate()) {
        return;
    }
    const std::optional<QDate> date = m_date->date();
    if (!date) {
        return;
    }
    try {
        // ExecuteRun returns false only when the user declines a date outside the open month, so
        // the dialog stays open for another date. Every other ending closes it through `accept()`.
        if (!ExecuteRun(this, m_db, RunKind::Interest, *date, [&](const RunOptions& options) {
                return RaiseInterestCharges(m_db, *date, options);
            })) {
            return;
        }
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
