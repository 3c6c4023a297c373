#include "ledger/ui/ReceiptsOwner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Receipts.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

ReceiptsOwner::ReceiptsOwner(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ReceiptsOwner"));
    setWindowTitle(tr("Owner Receipts"));
    auto* layout = new QVBoxLayout(this);

    EntryFields::Options options;
    options.descriptionCaption = tr("Receipt Description");
    options.descriptionLength = 30;
    options.showVat = false;
    options.showDiscountable = false;
    options.hasMonthly = false;
    m_fields = new EntryFields(options, this);
    m_fields->setDescription(QStringLiteral("Payment - Thank You"));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("cmbOwner"));
    m_fields->addRow(tr("Owner"), m_owner);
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

    connect(accept, &QPushButton::clicked, this, &ReceiptsOwner::acceptAndStay);
    connect(acceptClose, &QPushButton::clicked, this, &ReceiptsOwner::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_owner, &QComboBox::currentIndexChanged, this, &ReceiptsOwner::ownerChosen);
    InstallEnterToTab(this);

    try {
        FillChoices(m_owner, OwnersBySurname(m_db));
        ownerChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool ReceiptsOwner::selectOwner(qint64 ownerIR) {
    return ChooseKey(m_owner, ownerIR);
}

void ReceiptsOwner::ownerChosen() {
    try {
        m_balance->showOwner(m_db, ChosenKey(m_owner));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool ReceiptsOwner::post() {
    const qint64 owner = ChosenKey(m_owner);
    const double amount = m_fields->amount();
    const QString refusal =
        CheckEntry(EntryWindow::Receipt, {0, owner, m_fields->description(), amount});
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return false;
    }
    const std::optional<QString> date = m_fields->checkedDate();
    if (!date) {
        return false;
    }
    ReceiptEntry entry;
    entry.ownerId = owner;
    entry.description = m_fields->description();
    entry.amount = amount;
    entry.date = *date;
    entry.bucket = m_balance->bucket();
    try {
        const ReceiptResult result = PostReceipt(m_db, entry);
        if (!result.posted) {
            prompter().info(this, NoReceiptsAccountMessage());
            return false;
        }
        m_balance->setBucket(result.stoppedAt);
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

void ReceiptsOwner::acceptAndStay() {
    if (post()) {
        prompter().info(this, QStringLiteral("Receipt successfully saved!"));
        ownerChosen();
    }
}

void ReceiptsOwner::acceptAndClose() {
    if (post()) {
        accept();
    }
}

}  // namespace kelvo
