#pragma once
// Pieces the charge, credit and receipt windows of the debtors menu share:
// the drop-down lists with their keys, the "Days Balance" frame and the busy
// pointer.

#include <QDate>
#include <QGroupBox>
#include <optional>
#include <vector>

#include "common/ui/BusyPointer.h"
#include "ledger/Aging.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "masterdata/PriceList.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace kelvo {

class Database;

// Fills a drop-down list with entries (key kept as item data) and chooses the
// first one.
void FillChoices(QComboBox* combo, const std::vector<ChoiceEntry>& entries);
// Makes a box read-only, out of the Enter walk, and drawn on the window's
// colour so that it looks read-only.
void MakeReadOnlyBox(QLineEdit* box);
// Key of the chosen entry; 0 when nothing is chosen.
qint64 ChosenKey(const QComboBox* combo);
// Chooses the entry with this key; false when there is none.
bool ChooseKey(QComboBox* combo, qint64 key);

// "Days Balance": the owner's ninety, sixty, thirty and current balances in
// four read-only boxes (txtdblNinety, txtdblSixty, txtdblThirty,
// txtdblCurrent) under four option buttons that choose the bucket an entry is
// booked to (optNinety, optSixty, optThirty, optCurrent; "Current" at first).
class DaysBalanceFrame : public QGroupBox {
    Q_OBJECT
  public:
    explicit DaysBalanceFrame(QWidget* parent = nullptr);

    // Shows the owner's balances ("0.00" in every box when there is none).
    void showOwner(Database& db, qint64 ownerId);
    Bucket bucket() const;
    void setBucket(Bucket bucket);
    // The option buttons, oldest first.
    QList<QWidget*> focusOrder() const;

  private:
    QRadioButton* m_options[4] = {};
    QLineEdit* m_boxes[4] = {};
};

class AmountField;
class DateField;

// The fields of one entry: Description (txtstrDescription), Amount
// (txtdblAmount), Date (txtdteDate with its picker) and the item's flags
// (chkbVATCharge, chkbDiscountable, chkbMonthly), which the user cannot
// change. Windows add their own lists above them with addRow.
class EntryFields : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        QString descriptionCaption = QStringLiteral("Description");
        int descriptionLength = 40;
        bool plainAmount = false;  // owner windows: "1,500.00" leaves as "1500"
        bool showVat = true;
        bool showDiscountable = true;
        bool hasMonthly = true;
        bool hasDate = true;  // false: the window takes the date elsewhere
    };
    explicit EntryFields(const Options& options, QWidget* parent = nullptr);

    // A labelled row above the entry fields.
    void addRow(const QString& caption, QWidget* field);
    // The fields a user can reach, top to bottom as the rows show them.
    QList<QWidget*> focusOrder() const;
    // A labelled row at a place among those rows (0: the first).
    void insertRow(int row, const QString& caption, QWidget* field);
    // Hides a row added above the entry fields, its caption too.
    void hideRow(QWidget* field);
    // Description empty, Amount "0.00", Date the work date, flags off, no
    // account.
    void clear();
    // The date the fields start on and return to (today until set).
    void setWorkDate(const QDate& date);
    // After a posting: the amount empty and, when the description came from
    // the item, the description too; the rest stays for the next entry.
    void clearAfterPosting(bool description);
    // Takes over a price-list item: its account, description, amount (as
    // "###,##0.00") and flags.
    void loadItem(const GLItem& item);

    QString description() const;
    void setDescription(const QString& text);
    // Rewrites Amount as leaving it does and reads it (0 when it is no
    // amount: CheckEntry or CheckChargeAmount refuse it first).
    double amount();
    QString amountText() const;
    void setAmountText(const QString& text);
    // Checks the date as leaving the field does ("Invalid Date!" and the focus
    // kept when it is no date) and asks about a date far outside the yard's
    // life, then once about a date outside the open month
    // (OutsideOpenMonthQuestion; No keeps the focus on the date); the date
    // text "yyyy/mm/dd", or no value.
    std::optional<QString> checkedDate(Database& db);
    bool vat() const;
    bool discountable() const;
    bool monthly() const;
    qint64 accountNameId() const { return m_accountNameId; }

    QLineEdit* descriptionField() const { return m_description; }
    AmountField* amountField() const { return m_amount; }
    DateField* dateField() const { return m_date; }

  private:
    QFormLayout* m_form = nullptr;
    QLineEdit* m_description = nullptr;
    AmountField* m_amount = nullptr;
    DateField* m_date = nullptr;
    QCheckBox* m_vat = nullptr;
    QCheckBox* m_discountable = nullptr;
    QCheckBox* m_monthly = nullptr;
    int m_firstEntryRow = 0;
    qint64 m_accountNameId = 0;
    QDate m_workDate;
};

// A horse entry of the entry fields' item, description and flags.
HorseEntry HorseEntryFrom(qint64 horse, const EntryFields& fields, double amount,
                          const QString& date);

// What a one-horse charge window's Accept came to.
enum class ChargeOutcome {
    Refused,  // a check failed (its message shown) or the database refused
    Skipped,  // the user cancelled the inactive-horse question
    Posted,
};
// The last step of the one-horse charge windows, after their checks: asks
// before charging an inactive horse (Cancel skips it), then posts the charge
// held in the entry fields to the horse. A database failure is shown.
// *status (when given) tells what was posted (PostedHorseEntryStatus).
ChargeOutcome AskAndPostHorseCharge(QWidget* parent, Database& db, qint64 horse,
                                    const QString& horseName, const EntryFields& fields,
                                    double amount, const QString& date, QString* status = nullptr);

// The top of the run windows: the notice text (lblNotice) in its frame
// (fraNotice).
void AddRunNotice(QDialog* dialog, QVBoxLayout* layout, const QString& text);
// The bottom of the run windows: "&Run Process" (btnRunProcess, returned for
// the window to connect) and "&Cancel" (btnCancel, closes the window) on the
// right.
QPushButton* AddRunButtons(QDialog* dialog, QVBoxLayout* layout, bool autoDefault);

}  // namespace kelvo
