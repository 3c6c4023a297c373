/*
 * Builds the stakes charge for one horse on top of the shared one-entry window. The constructor
 * puts three rows above the entry fields: a read-only charge description, a read-only stakes
 * percentage and an editable winnings amount. It then loads the horse list, the stakes percentage
 * and the stakes item from the database. Leaving the winnings field recomputes the entry amount
 * from the winnings and the stored percentage. post refuses when the item is missing or the
 * winnings are not an amount, runs the shared entry check, and hands the charge to
 * AskAndPostHorseCharge.
 */
#include "ledger/ui/ChargeHorseStakes.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "masterdata/PriceList.h"

namespace kelvo {

QString ChargeHorseStakes::NoStakesItemMessage() {
    return QStringLiteral(
        "The price list has no stakes item (item 2, \"Commission on Stakes\"), so no stakes charge "
        "can be saved.");
}

ChargeHorseStakes::ChargeHorseStakes(Database& db, QWidget* parent)
    : SingleEntryWindow(db, parent, QStringLiteral("ChargeHorseStakes"),
                        tr("Stakes Charge to One Horse"), Subject::Horse,
                        EntryFields::Options()) {
    m_charge = new QLineEdit(this);
    m_charge->setObjectName(QStringLiteral("txtCharge"));
    // Matches the left(30) applied to the item description below, so the loaded text always fits.
    m_charge->setMaxLength(30);
    ShowReadOnly(m_charge);
    m_fields->addRow(tr("Charge"), m_charge);
    m_stakesText = new QLineEdit(this);
    m_stakesText->setObjectName(QStringLiteral("txtdblStakes"));
    ShowReadOnly(m_stakesText);
    m_stakesText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fields->addRow(tr("Stakes %"), m_stakesText);
    m_winnings = new AmountField(this);
    m_winnings->setObjectName(QStringLiteral("txtdblWinnings"));
    m_winnings->setText(FormatAmount(0.0));
    m_fields->addRow(tr("Race Winnings Amount"), m_winnings);
    finishLayout(QString());  // the item is always item 2
    connect(m_winnings, &AmountField::amountLeft, this, &ChargeHorseStakes::winningsLeft);

    // A database failure here is shown but the window still opens. Any step that did not run keeps
    // its default: m_stakes stays 0.0 and m_hasItem stays false, so post refuses.
    try {
        FillChoices(m_subject, HorsesByName(m_db));
        m_stakes = StakesPercentage(m_db);
        m_stakesText->setText(FormatAmount(m_stakes));
        // When the price list has no such item, the charge box and the entry fields stay as
        // clear() left them. m_hasItem remains false, so post shows NoStakesItemMessage instead of
        // posting.
        if (const auto item = LoadGLItem(m_db, kStakesItemKey)) {
            m_hasItem = true;
            m_charge->setText(item->description.left(30));
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool ChargeHorseStakes::selectHorse(qint64 horseIR) {
    return chooseSubject(horseIR);
}

void ChargeHorseStakes::winningsLeft() {
    // The field has rewritten an amount already; the commission follows it.
    // Winnings that are no amount leave the commission empty: Accept names
    // the winnings.
    const std::optional<qint64> winnings = m_winnings->cents();
    // The amount is rewritten as text, so what post later reads is the rounded, formatted
    // commission rather than an unrounded product.
    m_fields->setAmountText(winnings ? FormatAmount(StakesAmount(CentsToAmount(*winnings), m_stakes))
                                     : QString());
}

ChargeOutcome ChargeHorseStakes::post() {
    // The order matters: the missing item is reported first, then bad winnings, and only then the
    // shared checks. That way the user is told about the winnings rather than about an empty
    // derived amount.
    if (!m_hasItem) {
        prompter().info(this, NoStakesItemMessage());
        return ChargeOutcome::Refused;
    }
    if (!m_winnings->checkAmount(tr("Race Winnings Amount"))) {
        return ChargeOutcome::Refused;
    }
    const auto checked = checkEntry(EntryWindow::HorseStakes, kStakesItemKey);
    if (!checked) {
        return ChargeOutcome::Refused;
    }
    const ChargeOutcome outcome =
        AskAndPostHorseCharge(this, m_db, checked->subject, m_subject->currentText(), *m_fields,
                              checked->amount, checked->date, &m_posted);
    // Only a posted charge empties the winnings. Skipped and Refused keep them so the same figures
    // can be used again.
    if (outcome == ChargeOutcome::Posted) {
        m_winnings->clear();
    }
    return outcome;
}

}  // namespace kelvo
