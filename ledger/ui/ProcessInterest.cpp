#include "ledger/ui/ProcessInterest.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraNotice"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* notice = new QLabel(
        QStringLiteral(
            "This process will raise an overdue interest charge for each owner who has "
            "outstanding balances for periods greater than their terms.  Note that not all "
            "owners are charged interest."),
        frame);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    frameLayout->addWidget(notice);
    layout->addWidget(frame);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* run = new QPushButton(tr("&Run Process"), this);
    run->setObjectName(QStringLiteral("btnRunProcess"));
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttonRow->addWidget(run);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);

    connect(run, &QPushButton::clicked, this, &ProcessInterest::runProcess);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
