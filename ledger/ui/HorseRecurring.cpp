/*
 * Builds the monthly recurring-charges run dialog. It shows a notice and a date field set to the
 * open month's default work date. Run and Cancel buttons sit at the bottom, with Enter handling
 * installed over the whole dialog. runProcess checks the date the way leaving the field does,
 * without any open-month question. It then passes the date to ExecuteRun with a callback that
 * raises the recurring charges for that date under the run's options. The dialog closes only when
 * the run succeeds; a database error is shown and the dialog stays open.
 */
#include "ledger/ui/HorseRecurring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/OpenMonth.h"
#include "ledger/Recurring.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "ledger/ui/RunWindow.h"

namespace kelvo {

HorseRecurring::HorseRecurring(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseRecurring"));
    setWindowTitle(tr("Recurring Charges for All Horses"));
    auto* layout = new QVBoxLayout(this);
    AddRunNotice(
        this, layout,
        QStringLiteral("This process will raise all monthly charges that were raised last month.  "
                       "This applies to all horses which have been active in the stable for the "
                       "current and previous month.  "));

    auto* dateRow = new QHBoxLayout;
    auto* label =
        new QLabel(QStringLiteral("Please enter the date to be reflected for the charges."), this);
    label->setObjectName(QStringLiteral("lblDate"));
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    // OpenMonth is read once while the dialog is built. The date is not refreshed later.
    m_date->setDate(DefaultWorkDate(OpenMonth(db)));
    dateRow->addWidget(label);
    dateRow->addWidget(m_date);
    layout->addLayout(dateRow);

    // The buttons are made without auto-default, matching the InstallEnterToTab call below.
    auto* run = AddRunButtons(this, layout, false);
    connect(run, &QPushButton::clicked, this, &HorseRecurring::runProcess);
    InstallEnterToTab(this);
}

void HorseRecurring::runProcess() {
    if (!m_date->validate() || !m_date->confirmFarDate()) {
        return;
    }
    // An empty date is refused by validate, because empty dates are not allowed. This second test
    // only guards the optional value.
    const std::optional<QDate> date = m_date->date();
    if (!date) {
        return;
    }
    try {
        // The callback captures m_db and the date by reference and runs inside ExecuteRun. A false
        // result keeps the dialog open for another try.
        if (!ExecuteRun(this, m_db, RunKind::Recurring, *date, [&](const RunOptions& options) {
                return RaiseRecurringCharges(m_db, *date, options);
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
