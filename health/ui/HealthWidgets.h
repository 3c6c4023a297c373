#pragma once
// Pieces the health windows share: the list window frame with its
// "&Add", "&View", "&Modify", "&Delete" and "&Close" buttons, and the charge
// page of the treatment dialogs.

#include <QString>
#include <QWidget>
#include <optional>

#include "db/RecordStamp.h"
#include "ledger/Ledger.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvo {

class Database;
class EntryFields;
class SortableList;

// A health list window: the list (listName), the five buttons and the
// "First select ..." message of an empty list. Subclasses fill the list and
// act on the buttons; a double click views.
class HealthListWindow : public QWidget {
    Q_OBJECT
  public:
    HealthListWindow(Database& db, const QString& objectName, const QString& listName,
                     const QString& selectFirst, QWidget* parent);

    SortableList* list() const { return m_list; }
    // Fills the list from the database, keeping the selected row.
    void fill();

  protected:
    virtual void fillRows() = 0;
    virtual void addRecord() = 0;
    virtual void viewRecord(qint64 key) = 0;
    virtual void modifyRecord(qint64 key) = 0;
    // Deletes the record of the current row (listed() holds it as listed); a
    // failure is shown and the list filled again.
    virtual void deleteRecord(qint64 key) = 0;
    // The current row's record as the list read it (rows keep it: SetListed).
    RecordStamp listed() const;
    // The row of buttons, for windows that add their own.
    QHBoxLayout* buttonRow() const { return m_buttons; }

    Database& m_db;

  private:
    qint64 selected();
    SortableList* m_list;
    QHBoxLayout* m_buttons;
    QString m_selectFirst;
};

// A field the user cannot change: read-only, skipped by Tab and Enter, and
// drawn on the window's colour so that it looks locked.
void LockField(QWidget* field);

// "Notes": several lines; Tab and Enter leave it like any field.
QPlainTextEdit* MakeNotesField(QWidget* parent);

// The "Charge" page: "Charge ?" (chkCharge) with its note, and the frame
// "Charge Details" (fraCharge) with the horse charge items (cmbCharge), the
// description, the amount and the item's flags. The frame shows only while
// the box is ticked.
class HealthChargePage : public QWidget {
    Q_OBJECT
  public:
    explicit HealthChargePage(Database& db, QWidget* parent = nullptr);

    // Fills the item list; a database failure is shown.
    void fillItems();
    // Chooses the item (the first one when it is not in the list) and fills
    // the fields from it.
    void proposeItem(qint64 glId);
    // Shows a stored charge: its item stays as chosen, the fields take the
    // charge's description, amount and flags.
    void showCharge(const HorseEntry& charge);
    void setCharged(bool charged);
    bool charged() const;
    // The item shown (0 when the list is empty).
    qint64 item() const;
    // The charge as entered (horse and date left for the caller), or no
    // value when the box is clear. An amount that is no amount or not more
    // than 0.00 gives its message (CheckChargeAmount) in *refusal and takes
    // the focus. Without the Debtors right (MayPostMoney) the box and the
    // fields are disabled: a stored charge shows, none is raised.
    std::optional<HorseEntry> charge(QString* refusal) const;

    QCheckBox* chargeBox() const { return m_box; }
    QComboBox* itemList() const { return m_item; }
    EntryFields* fields() const { return m_fields; }

  private:
    void itemChosen();
    Database& m_db;
    QCheckBox* m_box;
    QGroupBox* m_frame;
    QComboBox* m_item;
    EntryFields* m_fields;
};

// "&Accept" (btnAccept) and "&Cancel" (btnCancel, rejects) at the right of a
// dialog's last row; returns Accept.
QPushButton* AddAcceptCancel(QWidget* dialog, QHBoxLayout* row);

}  // namespace kelvo
