#pragma once
// "Single Charge to One Horse": one price-list item charged to one horse and
// shared among its charged owners.

#include "ledger/ui/SingleEntryWindow.h"

class QLineEdit;

namespace kelvo {

class Database;

class ChargeHorseSingle : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit ChargeHorseSingle(Database& db, QWidget* parent = nullptr);
    // InvoiceHorseCharge: the same window for the owner or horse the caller gives.
    ChargeHorseSingle(Database& db, QWidget* parent, const FixedSubject& fixed);

    // Chooses a horse of the list (for windows that open this one for a
    // horse); false when it is not in the list.
    bool selectHorse(qint64 horseIR);

    // Checks and posts the charge as "&Accept" does, without the message.
    ChargeOutcome post();

  private:
    void subjectShown() override;
    ChargeOutcome postEntry() override { return post(); }

    QLineEdit* m_daysActive = nullptr;
};

}  // namespace kelvo
