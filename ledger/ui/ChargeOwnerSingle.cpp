/*
 * Builds the one-owner charge window on SingleEntryWindow with plain amounts and no monthly flag.
 * The owner can be chosen from the list or fixed by the caller. post runs the shared entry check
 * for an owner charge against the chosen item. It builds the owner entry, adds the item's
 * discountable flag, posts it, and records the status text. A database error is shown and counts
 * as not posted; postEntry turns post's bool into a ChargeOutcome.
 */
#include "ledger/ui/ChargeOwnerSingle.h"

#include <QComboBox>

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"

namespace kelvo {

namespace {
EntryFields::Options Fields() {
    EntryFields::Options options;
    options.plainAmount = true;
    options.hasMonthly = false;
    return options;
}
}  // namespace

ChargeOwnerSingle::ChargeOwnerSingle(Database& db, QWidget* parent)
    : ChargeOwnerSingle(db, parent, FixedSubject{}) {}

ChargeOwnerSingle::ChargeOwnerSingle(Database& db, QWidget* parent, const FixedSubject& fixed)
    : SingleEntryWindow(db, parent, QStringLiteral("ChargeOwnerSingle"),
                        tr("Single Charge to One Owner"), Subject::Owner, Fields()) {
    // A key of 0 means no fixed subject. A fixed window also gets its own object name, so it can
    // be told apart from the menu window.
    if (fixed.key != 0) {
        fixSubject(fixed);
        setObjectName(QStringLiteral("InvoiceOwnerCharge"));
    }
    finishLayout(tr("Charge"));
    // Runs after finishLayout, so the lists are filled into widgets that are already laid out.
    fillLists(true);
}

bool ChargeOwnerSingle::selectOwner(qint64 ownerIR) {
    return chooseSubject(ownerIR);
}

bool ChargeOwnerSingle::post() {
    const auto checked = checkEntry(EntryWindow::OwnerCharge, ChosenKey(m_item));
    if (!checked) {
        return false;
    }
    OwnerEntry entry = ownerEntry(*checked);
    // The discountable flag is taken from the fields on top of what ownerEntry builds.
    entry.discountable = m_fields->discountable();
    try {
        PostOwnerCharge(m_db, entry);
        // Set only after PostOwnerCharge returns. A failure leaves the previous status untouched.
        m_posted = PostedOwnerEntryStatus(false, entry.amount, entry.vat, m_subject->currentText());
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

ChargeOutcome ChargeOwnerSingle::postEntry() {
    return post() ? ChargeOutcome::Posted : ChargeOutcome::Refused;
}

}  // namespace kelvo
