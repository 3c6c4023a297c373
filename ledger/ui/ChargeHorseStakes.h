#pragma once
// "Stakes Charge to One Horse": the commission on a horse's race winnings,
// charged with the price-list item 2 ("Commission on Stakes").

#include <QDialog>

#include "ledger/ui/DebtorsWidgets.h"

class QComboBox;
class QLineEdit;

namespace kelvo {

class AmountField;
class Database;

class ChargeHorseStakes : public QDialog {
    Q_OBJECT
  public:
    explicit ChargeHorseStakes(Database& db, QWidget* parent = nullptr);

    bool selectHorse(qint64 horseIR);

    ChargeOutcome post();

    // The refusal when the price list has no item 2.
    static QString NoStakesItemMessage();

  private:
    void winningsLeft();
    void acceptAndStay();
    void acceptAndClose();

    Database& m_db;
    bool m_hasItem = false;
    double m_stakes = 0.0;
    QComboBox* m_horse = nullptr;
    QLineEdit* m_charge = nullptr;
    QLineEdit* m_stakesText = nullptr;
    AmountField* m_winnings = nullptr;
    EntryFields* m_fields = nullptr;
};

}  // namespace kelvo
