/*
 * The owner receipts window builds on SingleEntryWindow with its own set of entry fields and no
 * item drop-down. Its `post()` runs the shared checks, then posts a ReceiptEntry through
 * PostReceipt against the bucket chosen in the balance frame. `subjectShown` resets that bucket to
 * the owner's oldest debt each time the owner changes or a receipt is posted.
 */
#include "ledger/ui/ReceiptsOwner.h"

#include <QComboBox>

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "ledger/Receipts.h"

namespace kelvo {

namespace {
// Receipts carry no VAT, no discountable flag and no monthly option, and their description is
// limited to 30 characters.
EntryFields::Options Fields() {
    EntryFields::Options options;
    options.descriptionCaption = ReceiptsOwner::tr("Receipt Description");
    options.descriptionLength = 30;
    options.showVat = false;
    options.showDiscountable = false;
    options.hasMonthly = false;
    return options;
}
}  // namespace

ReceiptsOwner::ReceiptsOwner(Database& db, QWidget* parent)
    : SingleEntryWindow(db, parent, QStringLiteral("ReceiptsOwner"), tr("Owner Receipts"),
                        Subject::Owner, Fields()) {
    // A receipt's description is typed rather than taken from an item, so it is not cleared after
    // posting. With no item drop-down, `m_item` is null here anyway.
    m_descriptionFromItem = false;
    m_fields->setDescription(QStringLiteral("Payment - Thank You"));
    finishLayout(QString());  // a receipt has no item
    // There is no item list, so only the owner drop-down fills and `subjectChosen` shows the first
    // owner's balance.
    fillLists(true);
}

bool ReceiptsOwner::selectOwner(qint64 ownerIR) {
    return chooseSubject(ownerIR);
}

bool ReceiptsOwner::post() {
    // Item key 0: a receipt has no item to check.
    const auto checked = checkEntry(EntryWindow::Receipt, 0);
    if (!checked) {
        return false;
    }
    ReceiptEntry entry;
    entry.ownerId = checked->subject;
    entry.description = m_fields->description();
    entry.amount = checked->amount;
    entry.date = checked->date;
    entry.bucket = m_balance->bucket();
    try {
        const ReceiptResult result = PostReceipt(m_db, entry);
        // When PostReceipt reports nothing posted, the user is told there is no receipts account
        // and the fields are kept for another try.
        if (!result.posted) {
            prompter().info(this, NoReceiptsAccountMessage());
            return false;
        }
        m_posted = PostedReceiptStatus(entry.amount, m_subject->currentText());
    } catch (const DbError& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

void ReceiptsOwner::subjectShown() {
    OwnerBalances balances;
    const qint64 owner = ChosenKey(m_subject);
    // With no owner chosen (key 0) or balances that cannot be read, an empty OwnerBalances is
    // used, so the bucket comes from empty buckets.
    if (owner == 0 || !ReadOwnerBalances(m_db, owner, &balances)) {
        balances = OwnerBalances();
    }
    m_balance->setBucket(OldestDebtBucket(balances.buckets));
}

// Maps `post()` onto the base window's outcome. A receipt never yields Skipped, so a refused
// receipt keeps "Accept and Clo&se" from closing.
ChargeOutcome ReceiptsOwner::postEntry() {
    return post() ? ChargeOutcome::Posted : ChargeOutcome::Refused;
}

}  // namespace kelvo
