#pragma once
// "Single Charge to One Owner": an owner item charged to one owner and booked
// against the aged bucket chosen in "Days Balance".

#include <QDialog>

class QComboBox;

namespace kelvo {

class Database;
class DaysBalanceFrame;
class EntryFields;

class ChargeOwnerSingle : public QDialog {
    Q_OBJECT
  public:
    explicit ChargeOwnerSingle(Database& db, QWidget* parent = nullptr);

    // Chooses an owner of the list; false when he is not in it.
    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when posted.
    bool post();

  private:
    void ownerChosen();
    void itemChosen();
    void acceptAndStay();
    void acceptAndClose();

    Database& m_db;
    QComboBox* m_owner = nullptr;
    QComboBox* m_item = nullptr;
    EntryFields* m_fields = nullptr;
    DaysBalanceFrame* m_balance = nullptr;
};

}  // namespace kelvo
