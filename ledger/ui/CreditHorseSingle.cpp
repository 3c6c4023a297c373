#include "ledger/ui/CreditHorseSingle.h"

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

CreditHorseSingle::CreditHorseSingle(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("CreditHorseSingle"));
    setWindowTitle(QStringLiteral("Horse Credit "));
    auto* layout = new QVBoxLayout(this);

    EntryFields::Options options;
    options.showVat = false;  // both flags kept from the item, not shown
    options.showDiscountable = false;
    options.hasMonthly = false;
    m_fields = new EntryFields(options, this);
    m_horse = new QComboBox(this);
    m_horse->setObjectName(QStringLiteral("cmbHorse"));
    m_fields->addRow(tr("Horse"), m_horse);
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_fields->addRow(tr("Credit"), m_item);
    layout->addWidget(m_fields);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* acceptClose = buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
    acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    connect(accept, &QPushButton::clicked, this, &CreditHorseSingle::acceptAndStay);
    connect(acceptClose, &QPushButton::clicked, this, &CreditHorseSingle::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_item, &QComboBox::currentIndexChanged, this, &CreditHorseSingle::itemChosen);
    InstallEnterToTab(this);

    try {
        FillChoices(m_item, HorseChargeItems(m_db));
        FillChoices(m_horse, HorsesByName(m_db));
        itemChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool CreditHorseSingle::selectHorse(qint64 horseIR) {
    return ChooseKey(m_horse, horseIR);
}

void CreditHorseSingle::itemChosen() {
    try {
        if (const auto item = LoadChargeItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool CreditHorseSingle::post() {
    const qint64 horse = ChosenKey(m_horse);
    const double amount = m_fields->amount();
    const QString refusal = CheckEntry(EntryWindow::HorseCredit,
                                       {ChosenKey(m_item), horse, m_fields->description(), amount});
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return false;
    }
    const std::optional<QString> date = m_fields->checkedDate();
    if (!date) {
        return false;
    }
    HorseEntry entry;
    entry.horseId = horse;
    entry.accountNameId = m_fields->accountNameId();
    entry.description = m_fields->description();
    entry.amount = amount;
    entry.date = *date;
    entry.vat = m_fields->vat();
    entry.discountable = m_fields->discountable();
    try {
        PostHorseCredit(m_db, entry);
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

void CreditHorseSingle::acceptAndStay() {
    if (post()) {
        prompter().info(this, QStringLiteral("Credit successfully saved!"));
    }
}

void CreditHorseSingle::acceptAndClose() {
    if (post()) {
        accept();
    }
}

}  // namespace kelvo
