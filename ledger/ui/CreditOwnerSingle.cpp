#include "ledger/ui/CreditOwnerSingle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

CreditOwnerSingle::CreditOwnerSingle(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("CreditOwnerSingle"));
    setWindowTitle(tr("Owner Credit"));
    auto* layout = new QVBoxLayout(this);

    EntryFields::Options options;
    options.plainAmount = true;
    options.showVat = false;  // kept from the item, not shown
    options.showDiscountable = false;
    options.hasMonthly = false;
    m_fields = new EntryFields(options, this);
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("cmbOwner"));
    m_fields->addRow(tr("Owner"), m_owner);
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_fields->addRow(tr("Credit"), m_item);
    layout->addWidget(m_fields);
    m_balance = new DaysBalanceFrame(this);
    layout->addWidget(m_balance);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* acceptClose = buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
    acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    connect(accept, &QPushButton::clicked, this, &CreditOwnerSingle::acceptAndStay);
    connect(acceptClose, &QPushButton::clicked, this, &CreditOwnerSingle::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_owner, &QComboBox::currentIndexChanged, this, &CreditOwnerSingle::ownerChosen);
    connect(m_item, &QComboBox::currentIndexChanged, this, &CreditOwnerSingle::itemChosen);
    InstallEnterToTab(this);

    try {
        FillChoices(m_item, OwnerChargeItems(m_db));
        FillChoices(m_owner, OwnersBySurname(m_db));
        itemChosen();
        ownerChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool CreditOwnerSingle::selectOwner(qint64 ownerIR) {
    return ChooseKey(m_owner, ownerIR);
}

void CreditOwnerSingle::ownerChosen() {
    try {
        m_balance->showOwner(m_db, ChosenKey(m_owner));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

void CreditOwnerSingle::itemChosen() {
    try {
        if (const auto item = LoadChargeItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool CreditOwnerSingle::post() {
    const qint64 owner = ChosenKey(m_owner);
    const double amount = m_fields->amount();
    const QString refusal = CheckEntry(EntryWindow::OwnerCredit,
                                       {ChosenKey(m_item), owner, m_fields->description(), amount});
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return false;
    }
    const std::optional<QString> date = m_fields->checkedDate();
    if (!date) {
        return false;
    }
    OwnerEntry entry;
    entry.ownerId = owner;
    entry.accountNameId = m_fields->accountNameId();
    entry.description = m_fields->description();
    entry.amount = amount;
    entry.date = *date;
    entry.vat = m_fields->vat();
    entry.bucket = m_balance->bucket();
    try {
        const OwnerCreditResult result = PostOwnerCredit(m_db, entry);
        m_balance->setBucket(result.stoppedAt);
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

void CreditOwnerSingle::acceptAndStay() {
    if (post()) {
        prompter().info(this, QStringLiteral("Credit successfully saved!"));
        ownerChosen();
    }
}

void CreditOwnerSingle::acceptAndClose() {
    if (post()) {
        accept();
    }
}

}  // namespace kelvo
