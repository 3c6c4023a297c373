#pragma once
// "Owner Credit": an owner item credited to one owner, taken off his aged
// balances from the bucket chosen in "Days Balance", oldest debt first.

#include <QDialog>

class QComboBox;

namespace kelvo {

class Database;
class DaysBalanceFrame;
class EntryFields;

class CreditOwnerSingle : public QDialog {
    Q_OBJECT
  public:
    explicit CreditOwnerSingle(Database& db, QWidget* parent = nullptr);

    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when
    // posted (the bucket choice then follows the bucket where it stopped).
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
