#pragma once
// The frame of the debtors windows that post one entry to one owner or one
// horse: the owner or horse drop-down (cmbOwner / cmbHorse), an optional item
// drop-down (cmbCharge), the entry fields, the owner's "Days Balance", the
// status line (lblStatus: what the last "&Accept" posted) and the "&Accept",
// "Accept and Clo&se" and "&Cancel" buttons. After "&Accept" the amount (and
// the item's description) clear and the focus returns to the first field, so
// a second Enter cannot post the entry again.

#include <QDialog>
#include <optional>

#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "ledger/ui/DebtorsWidgets.h"

class QComboBox;
class QLabel;

namespace kelvo {

class Database;

class SingleEntryWindow : public QDialog {
    Q_OBJECT
  public:
    // An owner or horse given by the caller (the current invoice windows):
    // read-only code and name boxes take the place of the drop-down, and
    // "&Accept" posts and closes (there is no "Accept and Clo&se").
    struct FixedSubject {
        qint64 key = 0;
        QString name;
    };

  protected:
    // Whom the entry is for: owner windows show his "Days Balance" under the
    // fields and refresh it after each posting.
    enum class Subject { Owner, Horse };

    // Sets the window's name and caption and makes the entry fields with the
    // owner or horse drop-down as their first row. The window then adds its own
    // rows and calls finishLayout. The date starts on the open month's work
    // day (DefaultWorkDate).
    SingleEntryWindow(Database& db, QWidget* parent, const QString& objectName,
                      const QString& title, Subject subject, const EntryFields::Options& options);

    // Call right after the constructor, before finishLayout.
    void fixSubject(const FixedSubject& fixed);

    // Adds the item drop-down under the caption (none when it is empty), the
    // balance frame of owner windows and the buttons; Enter then walks through
    // every field.
    void finishLayout(const QString& itemCaption);
    // Fills the item drop-down (when there is one) and the owner or horse
    // drop-down in that order or the other way round, and shows the first
    // choices. A database failure is shown.
    void fillLists(bool itemsFirst);
    // Chooses an owner or horse of the list; false when it is not in it.
    bool chooseSubject(qint64 key);

    // What a single entry's checks leave: the owner or horse, the amount
    // (whole cents) and the date "yyyy/mm/dd".
    struct CheckedEntry {
        qint64 subject = 0;
        double amount = 0.0;
        QString date;
    };
    // Runs the checks of this kind of entry for the item (CheckEntry, then
    // the date and the open month); the refusal is shown, the focus goes to
    // the amount or date refused.
    std::optional<CheckedEntry> checkEntry(EntryWindow kind, qint64 itemKey);
    // An owner entry from the fields (discountable is left to the caller).
    OwnerEntry ownerEntry(const CheckedEntry& checked) const;

    // The owner or horse has changed (after the balance shown); inside the
    // window's error handling.
    virtual void subjectShown() {}
    // Posts the entry as "&Accept" does, without the message.
    virtual ChargeOutcome postEntry() = 0;
    // What the status line tells after a posting (PostedHorseEntryStatus and
    // the like); set by postEntry.
    QString m_posted;
    // Whether the description comes from the item (cleared after a posting).
    bool m_descriptionFromItem = true;

    Database& m_db;
    QComboBox* m_subject = nullptr;
    QComboBox* m_item = nullptr;  // none in windows with a fixed item or none
    EntryFields* m_fields = nullptr;
    DaysBalanceFrame* m_balance = nullptr;  // owner windows only

  private:
    void subjectChosen();
    void itemChosen();
    void acceptAndStay();
    void acceptAndClose();

    Subject m_kind;
    QLabel* m_status = nullptr;
    bool m_fixed = false;
};

}  // namespace kelvo
