#pragma once
// "Owner Receipts": a payment received from an owner, taken off his aged
// balances from the bucket chosen in "Days Balance", oldest debt first.

#include "ledger/ui/SingleEntryWindow.h"

namespace kelvo {

class Database;

class ReceiptsOwner : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit ReceiptsOwner(Database& db, QWidget* parent = nullptr);

    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when
    // posted (the bucket choice then follows the bucket where it stopped).
    bool post();

  private:
    ChargeOutcome postEntry() override;
};

}  // namespace kelvo
