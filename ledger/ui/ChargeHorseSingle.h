#pragma once
// "Single Charge to One Horse": one price-list item charged to one horse and
// shared among its charged owners.

#include <QDialog>

#include "ledger/ui/DebtorsWidgets.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;

class ChargeHorseSingle : public QDialog {
    Q_OBJECT
  public:
    explicit ChargeHorseSingle(Database& db, QWidget* parent = nullptr);

    // Chooses a horse of the list (for windows that open this one for a
    // horse); false when it is not in the list.
    bool selectHorse(qint64 horseIR);

    // Checks and posts the charge as "&Accept" does, without the message.
    ChargeOutcome post();

  private:
    void horseChosen();
    void itemChosen();
    void acceptAndStay();
    void acceptAndClose();

    Database& m_db;
    QComboBox* m_horse = nullptr;
    QComboBox* m_item = nullptr;
    QLineEdit* m_daysActive = nullptr;
    EntryFields* m_fields = nullptr;
};

}  // namespace kelvo
