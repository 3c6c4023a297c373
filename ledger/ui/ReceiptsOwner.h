#pragma once
// "Owner Receipts": a payment received from an owner, taken off his aged
// balances from the bucket chosen in "Days Balance", oldest debt first. The
// choice starts on the owner's oldest bucket holding a debt (OldestDebtBucket),
// chosen again whenever the owner changes and after each receipt.

#include "ledger/ui/SingleEntryWindow.h"

namespace kelvo {

class Database;

class ReceiptsOwner : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit ReceiptsOwner(Database& db, QWidget* parent = nullptr);

    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when
    // posted.
    bool post();

  private:
    void subjectShown() override;
    ChargeOutcome postEntry() override;
};

}  // namespace kelvo
