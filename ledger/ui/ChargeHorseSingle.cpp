#include "ledger/ui/ChargeHorseSingle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/RecordRoutines.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

ChargeHorseSingle::ChargeHorseSingle(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ChargeHorseSingle"));
    setWindowTitle(tr("Single Charge to One Horse"));
    auto* layout = new QVBoxLayout(this);

    m_fields = new EntryFields(EntryFields::Options(), this);
    m_horse = new QComboBox(this);
    m_horse->setObjectName(QStringLiteral("cmbHorse"));
    m_fields->addRow(tr("Horse"), m_horse);
    m_daysActive = new QLineEdit(this);
    m_daysActive->setObjectName(QStringLiteral("txtDaysActive"));
    m_daysActive->setReadOnly(true);
    m_daysActive->setMaxLength(2);
    m_daysActive->setFocusPolicy(Qt::NoFocus);
    m_fields->addRow(tr("Days Active this Month"), m_daysActive);
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_fields->addRow(tr("Charge"), m_item);
    layout->addWidget(m_fields);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* acceptClose = buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
    acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    connect(accept, &QPushButton::clicked, this, &ChargeHorseSingle::acceptAndStay);
    connect(acceptClose, &QPushButton::clicked, this, &ChargeHorseSingle::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_horse, &QComboBox::currentIndexChanged, this, &ChargeHorseSingle::horseChosen);
    connect(m_item, &QComboBox::currentIndexChanged, this, &ChargeHorseSingle::itemChosen);
    InstallEnterToTab(this);

    try {
        FillChoices(m_horse, HorsesByName(m_db));
        FillChoices(m_item, HorseChargeItems(m_db));
        itemChosen();
        horseChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool ChargeHorseSingle::selectHorse(qint64 horseIR) {
    return ChooseKey(m_horse, horseIR);
}

void ChargeHorseSingle::horseChosen() {
    try {
        const qint64 horse = ChosenKey(m_horse);
        m_daysActive->setText(
            horse == 0 ? QString() : QString::number(DaysActiveThisMonth(m_db, horse, Today())));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

void ChargeHorseSingle::itemChosen() {
    try {
        if (const auto item = LoadChargeItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

ChargeOutcome ChargeHorseSingle::post() {
    const qint64 horse = ChosenKey(m_horse);
    const double amount = m_fields->amount();
    const QString refusal = CheckEntry(EntryWindow::HorseChargeSingle,
                                       {ChosenKey(m_item), horse, m_fields->description(), amount});
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return ChargeOutcome::Refused;
    }
    const std::optional<QString> date = m_fields->checkedDate();
    if (!date) {
        return ChargeOutcome::Refused;
    }
    return AskAndPostHorseCharge(this, m_db, horse, m_horse->currentText(), *m_fields, amount,
                                 *date);
}

void ChargeHorseSingle::acceptAndStay() {
    if (post() == ChargeOutcome::Posted) {
        prompter().info(this, QStringLiteral("Charge successfully saved!"));
    }
}

void ChargeHorseSingle::acceptAndClose() {
    switch (post()) {
        case ChargeOutcome::Posted:
            accept();
            break;
        case ChargeOutcome::Skipped:
            reject();
            break;
        case ChargeOutcome::Refused:
            break;
    }
}

}  // namespace kelvo
