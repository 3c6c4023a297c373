#pragma once
// "Stakes Charge to One Horse": the commission on a horse's race winnings,
// charged with the price-list item 2 ("Commission on Stakes").

#include "ledger/ui/SingleEntryWindow.h"

class QLineEdit;

namespace kelvo {

class AmountField;
class Database;

class ChargeHorseStakes : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit ChargeHorseStakes(Database& db, QWidget* parent = nullptr);

    bool selectHorse(qint64 horseIR);

    ChargeOutcome post();

    // The refusal when the price list has no item 2.
    static QString NoStakesItemMessage();

  private:
    void winningsLeft();
    ChargeOutcome postEntry() override { return post(); }

    bool m_hasItem = false;
    double m_stakes = 0.0;
    QLineEdit* m_charge = nullptr;
    QLineEdit* m_stakesText = nullptr;
    AmountField* m_winnings = nullptr;
};

}  // namespace kelvo
