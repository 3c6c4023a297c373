#include "ledger/ui/ProcessInterest.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Interest.h"
#include "ledger/ui/DebtorsWidgets.h"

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
    auto* run = AddRunButtons(this, layout, true);
    connect(run, &QPushButton::clicked, this, &ProcessInterest::runProcess);
}

void ProcessInterest::runProcess() {
    try {
        InterestRunResult result;
        {
            BusyPointer busy;
            result = RaiseInterestCharges(m_db);
        }
        prompter().info(this,
                        result.ran ? ProcessCompletedMessage() : InterestEmptyPriceListMessage());
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
