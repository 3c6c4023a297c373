#include "ledger/ui/ChargeHorseStakes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

QString ChargeHorseStakes::NoStakesItemMessage() {
    return QStringLiteral(
        "The price list has no stakes item (item 2, \"Commission on Stakes\"), so no stakes charge "
        "can be saved.");
}

ChargeHorseStakes::ChargeHorseStakes(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ChargeHorseStakes"));
    setWindowTitle(tr("Stakes Charge to One Horse"));
    auto* layout = new QVBoxLayout(this);

    m_fields = new EntryFields(EntryFields::Options(), this);
    m_horse = new QComboBox(this);
    m_horse->setObjectName(QStringLiteral("cmbHorse"));
    m_fields->addRow(tr("Horse"), m_horse);
    m_charge = new QLineEdit(this);
    m_charge->setObjectName(QStringLiteral("txtCharge"));
    m_charge->setReadOnly(true);
    m_charge->setMaxLength(30);
    m_charge->setFocusPolicy(Qt::NoFocus);
    m_fields->addRow(tr("Charge"), m_charge);
    m_stakesText = new QLineEdit(this);
    m_stakesText->setObjectName(QStringLiteral("txtdblStakes"));
    m_stakesText->setReadOnly(true);
    m_stakesText->setFocusPolicy(Qt::NoFocus);
    m_stakesText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fields->addRow(tr("Stakes %"), m_stakesText);
    m_winnings = new AmountField(this);
    m_winnings->setObjectName(QStringLiteral("txtdblWinnings"));
    m_winnings->setMaxLength(16);
    m_winnings->setText(FormatAmount(0.0));
    m_fields->addRow(tr("Race Winnings Amount"), m_winnings);
    layout->addWidget(m_fields);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* acceptClose = buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
    acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    connect(accept, &QPushButton::clicked, this, &ChargeHorseStakes::acceptAndStay);
    connect(acceptClose, &QPushButton::clicked, this, &ChargeHorseStakes::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_winnings, &AmountField::amountLeft, this, &ChargeHorseStakes::winningsLeft);
    InstallEnterToTab(this);

    try {
        FillChoices(m_horse, HorsesByName(m_db));
        m_stakes = StakesPercentage(m_db);
        m_stakesText->setText(FormatAmount(m_stakes));
        if (const auto item = LoadChargeItem(m_db, kStakesItemKey)) {
            m_hasItem = true;
            m_charge->setText(item->description.left(30));
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool ChargeHorseStakes::selectHorse(qint64 horseIR) {
    return ChooseKey(m_horse, horseIR);
}

void ChargeHorseStakes::winningsLeft() {
    // The field has rewritten its text already; the commission follows it.
    m_fields->setAmountText(FormatAmount(StakesAmount(m_winnings->value(), m_stakes)));
}

ChargeOutcome ChargeHorseStakes::post() {
    if (!m_hasItem) {
        prompter().info(this, NoStakesItemMessage());
        return ChargeOutcome::Refused;
    }
    const qint64 horse = ChosenKey(m_horse);
    const double amount = m_fields->amount();
    const QString refusal = CheckEntry(EntryWindow::HorseStakes,
                                       {kStakesItemKey, horse, m_fields->description(), amount});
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

void ChargeHorseStakes::acceptAndStay() {
    if (post() == ChargeOutcome::Posted) {
        prompter().info(this, QStringLiteral("Charge successfully saved!"));
    }
}

void ChargeHorseStakes::acceptAndClose() {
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
