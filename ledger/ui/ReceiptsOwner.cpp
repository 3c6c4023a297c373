#include "ledger/ui/ReceiptsOwner.h"

#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Receipts.h"

namespace kelvo {

namespace {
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
                        Subject::Owner, Fields(), QStringLiteral("Receipt successfully saved!")) {
    m_fields->setDescription(QStringLiteral("Payment - Thank You"));
    finishLayout(QString());  // a receipt has no item
    fillLists(true);
}

bool ReceiptsOwner::selectOwner(qint64 ownerIR) {
    return chooseSubject(ownerIR);
}

bool ReceiptsOwner::post() {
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

ChargeOutcome ReceiptsOwner::postEntry() {
    return post() ? ChargeOutcome::Posted : ChargeOutcome::Refused;
}

}  // namespace kelvo
