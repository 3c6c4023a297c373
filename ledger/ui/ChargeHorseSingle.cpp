/*
 * Single-horse charge window built on SingleEntryWindow, adding a read-only "Days Active this
 * Month" field that subjectShown refreshes whenever the horse changes. post checks the entry for
 * the chosen item and hands the horse, its name, the form and the checked amount and date to
 * AskAndPostHorseCharge.
 */
#include "ledger/ui/ChargeHorseSingle.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "ledger/ChargeRules.h"
#include "masterdata/RecordRoutines.h"

namespace kelvo {

ChargeHorseSingle::ChargeHorseSingle(Database& db, QWidget* parent)
    : ChargeHorseSingle(db, parent, FixedSubject{}) {}

ChargeHorseSingle::ChargeHorseSingle(Database& db, QWidget* parent, const FixedSubject& fixed)
    : SingleEntryWindow(db, parent, QStringLiteral("ChargeHorseSingle"),
                        tr("Single Charge to One Horse"), Subject::Horse,
                        EntryFields::Options()) {
    m_daysActive = new QLineEdit(this);
    m_daysActive->setObjectName(QStringLiteral("txtDaysActive"));
    m_daysActive->setMaxLength(2);
    ShowReadOnly(m_daysActive);
    m_fields->addRow(tr("Days Active this Month"), m_daysActive);
    // A nonzero key fixes the subject and gives the window the InvoiceHorseCharge object name; the
    // delegating constructor passes a default FixedSubject.
    if (fixed.key != 0) {
        fixSubject(fixed);
        setObjectName(QStringLiteral("InvoiceHorseCharge"));
    }
    finishLayout(tr("Charge"));
    fillLists(false);
}

bool ChargeHorseSingle::selectHorse(qint64 horseIR) {
    return chooseSubject(horseIR);
}

void ChargeHorseSingle::subjectShown() {
    const qint64 horse = ChosenKey(m_subject);
    // With no horse chosen (key 0) the field is emptied; otherwise it shows the days counted up to
    // today.
    m_daysActive->setText(horse == 0 ? QString()
                                     : QString::number(DaysActiveThisMonth(m_db, horse, Today())));
}

ChargeOutcome ChargeHorseSingle::post() {
    const auto checked = checkEntry(EntryWindow::HorseChargeSingle, ChosenKey(m_item));
    // A failed check returns Refused without posting anything.
    if (!checked) {
        return ChargeOutcome::Refused;
    }
    return AskAndPostHorseCharge(this, m_db, checked->subject, m_subject->currentText(), *m_fields,
                                 checked->amount, checked->date, &m_posted);
}

}  // namespace kelvo
