#pragma once
// "Horse Credit ": a horse item credited to one horse and shared among its
// charged owners, always in current.

#include "ledger/ui/SingleEntryWindow.h"

namespace kelvo {

class Database;

class CreditHorseSingle : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit CreditHorseSingle(Database& db, QWidget* parent = nullptr);
    // InvoiceHorseCredit: the same window for the owner or horse the caller gives.
    CreditHorseSingle(Database& db, QWidget* parent, const FixedSubject& fixed);

    bool selectHorse(qint64 horseIR);
    // Checks and posts as "&Accept" does, without the message; true when posted.
    bool post();

  private:
    ChargeOutcome postEntry() override;
};

}  // namespace kelvo
