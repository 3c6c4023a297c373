#pragma once
// The yard's settings the whole program reads, from the first tSystem row:
// the VAT and interest rates and the invoice message. Setup's windows edit
// them (setup/Settings.h). ledger/Ledger.h and ledger/Aging.h declare the
// same functions for the ledger's code.

#include <QString>

namespace kelvo {

class Database;

// A stored rate (VAT or interest) as a fraction of one: divided by 100 while
// it is greater than 1, so 15 and 0.15 mean the same and 1 or less is a
// fraction already. A value that is not a finite number gives 0.
double RateAsFraction(double storedRate);

// The VAT rate of the first tSystem row as a fraction of one (15 and 0.15 both
// give 0.15, see RateAsFraction). No tSystem row gives 0. Read anew each call.
double GetVatRate(Database& db);
// The interest rate per interest run of the first tSystem row, by the same
// rule. No tSystem row gives 0.
double GetInterestRate(Database& db);

// The message printed on invoices (first tSystem row); empty when none.
QString GetInvoiceMessage(Database& db);
// Stores the invoice message in the first tSystem row; no row: nothing.
void SaveInvoiceMessage(Database& db, const QString& message);

}  // namespace kelvo
