#include "ledger/ui/HorseRecurring.h"

#include <QGroupBox>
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
#include "ledger/Recurring.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

HorseRecurring::HorseRecurring(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseRecurring"));
    setWindowTitle(tr("Recurring Charges for All Horses"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraNotice"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* notice = new QLabel(
        QStringLiteral("This process will raise all monthly charges that were raised last month.  "
                       "This applies to all horses which have been active in the stable for the "
                       "current and previous month.  "),
        frame);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    frameLayout->addWidget(notice);
    layout->addWidget(frame);

    auto* dateRow = new QHBoxLayout;
    auto* label =
        new QLabel(QStringLiteral("Please enter the date to be reflected for the charges."), this);
    label->setObjectName(QStringLiteral("lblDate"));
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_date->setDate(Today());
    dateRow->addWidget(label);
    dateRow->addWidget(m_date);
    layout->addLayout(dateRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* run = new QPushButton(tr("&Run Process"), this);
    run->setObjectName(QStringLiteral("btnRunProcess"));
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    run->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttonRow->addWidget(run);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);

    connect(run, &QPushButton::clicked, this, &HorseRecurring::runProcess);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
}

void HorseRecurring::runProcess() {
    if (!m_date->validate()) {
        return;
    }
    const std::optional<QDate> date = m_date->date();
    if (!date) {
        return;
    }
    try {
        {
            BusyPointer busy;
            RaiseRecurringCharges(m_db, *date);
        }
        prompter().info(this, ProcessCompletedMessage());
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
