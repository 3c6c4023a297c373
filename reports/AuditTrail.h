#pragma once
// The audit trail as a table: the window's list, the command line's listing
// and the CSV file show the same columns.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/Audit.h"

namespace kelvo {

// The column captions, in order.
const QStringList& AuditColumnCaptions();
// One row's cells as shown, in the order of the captions.
QStringList AuditCells(const AuditRow& row);
// The rows as a CSV file (the one CSV writer: formulas guarded, amounts as
// numbers).
QByteArray AuditCsv(const std::vector<AuditRow>& rows);
// The rows as plain text for a terminal, one line each, tab separated,
// headed by the captions.
QString AuditText(const std::vector<AuditRow>& rows);

}  // namespace kelvo
