#pragma once
// "Single Charge to One Owner": an owner item charged to one owner and booked
// against the aged bucket chosen in "Days Balance".

#include "ledger/ui/SingleEntryWindow.h"

namespace kelvo {

class Database;

class ChargeOwnerSingle : public SingleEntryWindow {
    Q_OBJECT
  public:
    explicit ChargeOwnerSingle(Database& db, QWidget* parent = nullptr);
    // InvoiceOwnerCharge: the same window for the owner or horse the caller gives.
    ChargeOwnerSingle(Database& db, QWidget* parent, const FixedSubject& fixed);

    // Chooses an owner of the list; false when he is not in it.
    bool selectOwner(qint64 ownerIR);
    // Checks and posts as "&Accept" does, without the message; true when posted.
    bool post();

  private:
    ChargeOutcome postEntry() override;
};

}  // namespace kelvo
