/*
 * Builds the one-owner credit window with plain amounts, hidden VAT and discountable flags, and no
 * monthly flag. The owner can be chosen from the list or fixed by the caller. post runs the shared
 * check for an owner credit and posts the entry. It then moves the Days Balance choice to the
 * bucket PostOwnerCredit reports it stopped at, and records the status text. A database error is
 * shown and post returns false.
 */
#include "ledger/ui/CreditOwnerSingle.h"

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
    options.showVat = false;  // kept from the item, not shown
    options.showDiscountable = false;
    options.hasMonthly = false;
    return options;
}
}  // namespace

CreditOwnerSingle::CreditOwnerSingle(Database& db, QWidget* parent)
    : CreditOwnerSingle(db, parent, FixedSubject{}) {}

CreditOwnerSingle::CreditOwnerSingle(Database& db, QWidget* parent, const FixedSubject& fixed)
    : SingleEntryWindow(db, parent, QStringLiteral("CreditOwnerSingle"), tr("Owner Credit"),
                        Subject::Owner, Fields()) {
    // A key of 0 means no fixed subject. The fixed variant is renamed InvoiceOwnerCredit.
    if (fixed.key != 0) {
        fixSubject(fixed);
        setObjectName(QStringLiteral("InvoiceOwnerCredit"));
    }
    finishLayout(tr("Credit"));
    fillLists(true);
}

bool CreditOwnerSingle::selectOwner(qint64 ownerIR) {
    return chooseSubject(ownerIR);
}

bool CreditOwnerSingle::post() {
    const auto checked = checkEntry(EntryWindow::OwnerCredit, ChosenKey(m_item));
    if (!checked) {
        return false;
    }
    try {
        const OwnerEntry entry = ownerEntry(*checked);
        const OwnerCreditResult result = PostOwnerCredit(m_db, entry);
        // The option buttons follow the result, so the next credit starts from the bucket where
        // this one stopped instead of the user's earlier choice.
        m_balance->setBucket(result.stoppedAt);
        // Reached only when both the posting and the bucket update went through. true marks the
        // status as a credit.
        m_posted = PostedOwnerEntryStatus(true, entry.amount, entry.vat, m_subject->currentText());
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

ChargeOutcome CreditOwnerSingle::postEntry() {
    return post() ? ChargeOutcome::Posted : ChargeOutcome::Refused;
}

}  // namespace kelvo
