/*
 * The shared frame of the debtors windows that post one entry for one owner or horse. A subclass
 * calls the constructor, optionally `fixSubject`, then its own rows, `finishLayout` and
 * `fillLists`, in that order. Changing the owner or horse refreshes the balance frame and calls
 * the subclass's `subjectShown`; changing the item loads the item into the fields. "&Accept" and
 * "Accept and Clo&se" call the subclass's `postEntry`, which usually builds on `checkEntry` and
 * `ownerEntry` and sets `m_posted` for the status line. Database errors are caught at each step
 * and shown, leaving the window open.
 */
#include "ledger/ui/SingleEntryWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

SingleEntryWindow::SingleEntryWindow(Database& db, QWidget* parent, const QString& objectName,
                                     const QString& title, Subject subject,
                                     const EntryFields::Options& options)
    : QDialog(parent), m_db(db), m_kind(subject) {
    setObjectName(objectName);
    setWindowTitle(title);
    m_fields = new EntryFields(options, this);
    // A database error while reading the open month is shown, and the window is still built with
    // the fields' own starting date.
    try {
        m_fields->setWorkDate(DefaultWorkDate(OpenMonth(m_db)));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    m_subject = new QComboBox(this);
    // The object names cmbOwner and cmbHorse tell the two kinds apart. The drop-down is the entry
    // fields' first row.
    if (subject == Subject::Owner) {
        m_subject->setObjectName(QStringLiteral("cmbOwner"));
        m_fields->addRow(tr("Owner"), m_subject);
    } else {
        m_subject->setObjectName(QStringLiteral("cmbHorse"));
        m_fields->addRow(tr("Horse"), m_subject);
    }
}

// Must run before `finishLayout`: `m_fixed` decides there whether "Accept and Clo&se" exists and
// which slot "&Accept" calls, and `fillLists` then leaves the one-entry list alone.
void SingleEntryWindow::fixSubject(const FixedSubject& fixed) {
    m_fixed = true;
    const bool owner = m_kind == Subject::Owner;
    // The drop-down stays (hidden) with the one entry, so the checks and
    // postings read the subject as before.
    m_fields->hideRow(m_subject);
    FillChoices(m_subject, {{fixed.key, fixed.name}});
    auto* code = new QLineEdit(ZeroPad5(fixed.key), this);
    code->setObjectName(owner ? QStringLiteral("txtOwnerCode") : QStringLiteral("txtHorseCode"));
    auto* name = new QLineEdit(fixed.name, this);
    name->setObjectName(owner ? QStringLiteral("txtSurname") : QStringLiteral("txtHorseName"));
    MakeReadOnlyBox(code);
    MakeReadOnlyBox(name);
    // The code and name rows go above every other row. The code shows the key padded by ZeroPad5.
    m_fields->insertRow(0, owner ? tr("Owner Code") : tr("Horse Code"), code);
    m_fields->insertRow(1, owner ? tr("Surname") : tr("Name of Horse"), name);
}

void SingleEntryWindow::finishLayout(const QString& itemCaption) {
    auto* layout = new QVBoxLayout(this);
    // An empty caption means no item drop-down, so `m_item` stays null and every later item step
    // is skipped.
    if (!itemCaption.isEmpty()) {
        m_item = new QComboBox(this);
        m_item->setObjectName(QStringLiteral("cmbCharge"));
        m_fields->addRow(itemCaption, m_item);
    }
    layout->addWidget(m_fields);
    // Only owner windows get the "Days Balance" frame. Code that reads `m_balance` unchecked, such
    // as `ownerEntry`, is for owner windows only.
    if (m_kind == Subject::Owner) {
        m_balance = new DaysBalanceFrame(this);
        layout->addWidget(m_balance);
    }

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* acceptClose = nullptr;
    // A fixed subject gets a single "&Accept" that posts and closes, connected further down.
    if (!m_fixed) {
        acceptClose =
            buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
        acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
        connect(acceptClose, &QPushButton::clicked, this, &SingleEntryWindow::acceptAndClose);
    }
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    // Enter and Tab follow the screen: the rows top to bottom, the bucket
    // choice, then the buttons; the window opens on the first row.
    QList<QWidget*> order = m_fields->focusOrder();
    if (m_balance) {
        order << m_balance->focusOrder();
    }
    order << accept;
    if (acceptClose) {
        order << acceptClose;
    }
    order << cancel;
    SetFocusOrder(order);
    // A fixed owner or horse has no choice to make: the first field after it.
    for (QWidget* w : order) {
        if (!m_fixed || w != m_subject) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }

    connect(accept, &QPushButton::clicked, this,
            m_fixed ? &SingleEntryWindow::acceptAndClose : &SingleEntryWindow::acceptAndStay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the buttons and focus are set. The lists are still empty here, so filling
    // them in `fillLists` fires these slots, and `fillLists` also calls them directly for the
    // first choice.
    connect(m_subject, &QComboBox::currentIndexChanged, this, &SingleEntryWindow::subjectChosen);
    if (m_item) {
        connect(m_item, &QComboBox::currentIndexChanged, this, &SingleEntryWindow::itemChosen);
    }
    InstallEnterToTab(this);
}

void SingleEntryWindow::fillLists(bool itemsFirst) {
    const bool owner = m_kind == Subject::Owner;
    try {
        // The item list is filled either before or after the owner/horse list, as the caller asks.
        // Both paths fill the same two lists.
        if (m_item && itemsFirst) {
            FillChoices(m_item, owner ? OwnerChargeItems(m_db) : HorseChargeItems(m_db));
        }
        // A fixed subject keeps its single entry from `fixSubject`.
        if (!m_fixed) {
            FillChoices(m_subject, owner ? OwnersBySurname(m_db) : HorsesByName(m_db));
        }
        if (m_item && !itemsFirst) {
            FillChoices(m_item, owner ? OwnerChargeItems(m_db) : HorseChargeItems(m_db));
        }
        // The item is loaded before the subject is shown, so `subjectShown` in a subclass sees the
        // fields filled for the first item.
        if (m_item) {
            itemChosen();
        }
        subjectChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool SingleEntryWindow::chooseSubject(qint64 key) {
    return ChooseKey(m_subject, key);
}

void SingleEntryWindow::subjectChosen() {
    try {
        // Only owner windows have a balance frame. It is refreshed before the subclass hook so the
        // hook can read the bucket shown.
        if (m_balance) {
            m_balance->showOwner(m_db, ChosenKey(m_subject));
        }
        subjectShown();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

void SingleEntryWindow::itemChosen() {
    try {
        // An item key that LoadGLItem does not find leaves the fields as they were.
        if (const auto item = LoadGLItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

std::optional<SingleEntryWindow::CheckedEntry> SingleEntryWindow::checkEntry(EntryWindow kind,
                                                                             qint64 itemKey) {
    CheckedEntry checked;
    checked.subject = ChosenKey(m_subject);
    EntryField failed = EntryField::None;
    // CheckEntry returns an empty string when every check passes. Otherwise it returns the refusal
    // text and sets `failed` to the field at fault.
    const QString refusal = CheckEntry(
        kind, {itemKey, checked.subject, m_fields->description(), m_fields->amountText()},
        &failed);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        // Only an amount refusal moves the focus here; for the others the focus stays where it
        // was.
        if (failed == EntryField::Amount) {
            m_fields->amountField()->setFocus(Qt::OtherFocusReason);
            m_fields->amountField()->selectAll();
        }
        return std::nullopt;
    }
    checked.amount = m_fields->amount();
    try {
        // An empty result means the date was refused (its message is shown by `checkedDate`), so
        // nothing is posted.
        const std::optional<QString> date = m_fields->checkedDate(m_db);
        if (!date) {
            return std::nullopt;
        }
        checked.date = *date;
    } catch (const DbError& e) {
        ShowError(this, e);
        return std::nullopt;
    }
    return checked;
}

OwnerEntry SingleEntryWindow::ownerEntry(const CheckedEntry& checked) const {
    OwnerEntry entry;
    entry.ownerId = checked.subject;
    entry.accountNameId = m_fields->accountNameId();
    entry.description = m_fields->description();
    entry.amount = checked.amount;
    entry.date = checked.date;
    entry.vat = m_fields->vat();
    // Reads the bucket from the balance frame, so it needs an owner window, where `m_balance` is
    // set.
    entry.bucket = m_balance->bucket();
    return entry;
}

void SingleEntryWindow::acceptAndStay() {
    // Cleared first, so a posting that fails leaves no stale text for the status line.
    m_posted.clear();
    if (postEntry() != ChargeOutcome::Posted) {
        return;
    }
    m_status->setText(m_posted);
    // The item's description clears only in windows with an item drop-down that take their
    // description from it.
    m_fields->clearAfterPosting(m_item && m_descriptionFromItem);
    // Refreshes the owner's balance after the posting. For receipts this also resets the bucket to
    // the oldest debt through `subjectShown`.
    if (m_balance) {
        subjectChosen();
    }
    // The next entry starts at the top, so a second Enter walks the fields
    // instead of posting this one again.
    for (QWidget* w : m_fields->focusOrder()) {
        if (!m_fixed || w != m_subject) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void SingleEntryWindow::acceptAndClose() {
    // Posted closes with `accept()`. Skipped closes with `reject()`, so the caller sees nothing
    // was posted. Refused keeps the window open for a correction.
    switch (postEntry()) {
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
