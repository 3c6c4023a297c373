#pragma once
// Statements of the owners' invoices (current, stored and month-end) and of
// the horse invoice, and the printed totals the invoice layouts show.

#include <QString>
#include <vector>

#include "reports/ReportData.h"

namespace kelvo {

// crInvoice, crNoHeadingInvoice: the invoices of the last current-month build
// (the scratch tables), one row per line, invoices in the order they were
// built and lines in the order they were added. An invoice without lines is
// one row with empty line columns.
ReportQuery CurrentInvoiceStatement();
// The same for the invoices whose keys (InvoiceIR) lie in fromKey..toKey.
ReportQuery CurrentInvoiceStatement(qint64 fromKey, qint64 toKey);
// HisInvoice, HisNoHeadingInvoice: the stored invoices of the chosen owners
// dated from..to (yyyy/mm/dd, both included).
ReportQuery HistoryInvoiceStatement(const QString& from, const QString& to,
                                    const std::vector<qint64>& ownerIds);
// crInvoiceMonthEnd, crNoHeadingInvoiceMonthEnd: the stored invoices from the
// first one a month end created.
ReportQuery MonthEndInvoiceStatement(qint64 firstInvoiceIR);
// crHorseInvoice: the horse's current charges and credits (credits negated),
// by date.
ReportQuery HorseInvoiceStatement(qint64 horseId);

// True for the six owner-invoice layouts.
bool IsOwnerInvoiceReport(const QString& definition);

// Adds the columns the owner-invoice layouts print besides the stored ones,
// worked out from the amounts as printed (to the cent) so that every printed
// total is the sum of the printed figures it totals:
// - AddressName: title, initials and surname without empty gaps;
// - IsLine (1 for the transaction, VAT and share lines), IsTotalLine (1 for a
//   horse total line), both 0 on the one row of an invoice without lines;
// - PrintTotal: a horse total line's total, the printed shares and VAT of
//   that horse block added up; other lines their own total column;
// - PrintVExcl, PrintVat, PrintNV, PrintTotalDue: the invoice's totals (the
//   VAT is the sum of its printed VAT lines, the total the sum of the three);
// - PrintClosing: the sum of the four printed ages.
void AddInvoicePrintColumns(ReportData& data);

}  // namespace kelvo
