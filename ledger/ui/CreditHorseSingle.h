#pragma once
// "Horse Credit ": a horse item credited to one horse and shared among its
// charged owners, always in current.

#include <QDialog>

class QComboBox;

namespace kelvo {

class Database;
class EntryFields;

class CreditHorseSingle : public QDialog {
    Q_OBJECT
  public:
    explicit CreditHorseSingle(Database& db, QWidget* parent = nullptr);

    bool selectHorse(qint64 horseIR);
    // Checks and posts as "&Accept" does, without the message; true when posted.
    bool post();

  private:
    void itemChosen();
    void acceptAndStay();
    void acceptAndClose();

    Database& m_db;
    QComboBox* m_horse = nullptr;
    QComboBox* m_item = nullptr;
    EntryFields* m_fields = nullptr;
};

}  // namespace kelvo
