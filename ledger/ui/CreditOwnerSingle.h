#pragma once
// "Owner Credit": an owner item credited to one owner, taken off his aged
// balances from the bucket chosen in "Days Balance", oldest debt first.

#include "ledger/ui/SingleEntryWindow.h"

namespace kelvo {

class Database;

class CreditOwnerSingle : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit CreditOwnerSingle(Database& db, QWidget* parent = nullptr);
    // InvoiceOwnerCredit: the same window for the owner or horse the caller gives.
    CreditOwnerSingle(Database& db, QWidget* parent, const FixedSubject& fixed);

    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when
    // posted (the bucket choice then follows the bucket where it stopped).
    bool post();

  private:
    ChargeOutcome postEntry() override;
};

}  // namespace kelvo
