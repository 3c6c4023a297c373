/*
 * Builds the one-horse credit window. The VAT and discountable flags are hidden, yet loadItem
 * still sets them from the item, so the posted entry keeps them. The horse can be chosen from the
 * list or fixed by the caller. post runs the shared check for a horse credit, builds the entry
 * with HorseEntryFrom, and posts it as a credit. The status text records the amount, VAT and the
 * number of charged owners of the horse. A database error is shown and post returns false.
 */
#include "ledger/ui/CreditHorseSingle.h"

#include <QComboBox>

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "masterdata/RecordRoutines.h"

namespace kelvo {

namespace {
EntryFields::Options Fields() {
    EntryFields::Options options;
    options.showVat = false;  // both flags kept from the item, not shown
    options.showDiscountable = false;
    options.hasMonthly = false;
    return options;
}
}  // namespace

CreditHorseSingle::CreditHorseSingle(Database& db, QWidget* parent)
    : CreditHorseSingle(db, parent, FixedSubject{}) {}

CreditHorseSingle::CreditHorseSingle(Database& db, QWidget* parent, const FixedSubject& fixed)
    : SingleEntryWindow(db, parent, QStringLiteral("CreditHorseSingle"),
                        QStringLiteral("Horse Credit "), Subject::Horse, Fields()) {
    // A key of 0 means no fixed subject. The fixed variant is renamed InvoiceHorseCredit.
    if (fixed.key != 0) {
        fixSubject(fixed);
        setObjectName(QStringLiteral("InvoiceHorseCredit"));
    }
    finishLayout(tr("Credit"));
    fillLists(true);
}

bool CreditHorseSingle::selectHorse(qint64 horseIR) {
    return chooseSubject(horseIR);
}

bool CreditHorseSingle::post() {
    // ChosenKey gives 0 when no item is chosen, and checkEntry receives that 0.
    const auto checked = checkEntry(EntryWindow::HorseCredit, ChosenKey(m_item));
    if (!checked) {
        return false;
    }
    // Building the entry is inside the try as well, so any DbError from posting or from the owner
    // count refuses the credit.
    try {
        const HorseEntry entry =
            HorseEntryFrom(checked->subject, *m_fields, checked->amount, checked->date);
        PostHorseCredit(m_db, entry);
        // true marks the status as a credit. The owner count is read after the credit is posted.
        m_posted = PostedHorseEntryStatus(true, entry.amount, entry.vat, m_subject->currentText(),
                                          ChargedOwnerCount(m_db, entry.horseId));
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

ChargeOutcome CreditHorseSingle::postEntry() {
    return post() ? ChargeOutcome::Posted : ChargeOutcome::Refused;
}

}  // namespace kelvo
