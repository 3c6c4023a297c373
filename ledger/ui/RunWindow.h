#pragma once
// What the interest and recurring-charges windows share: the question about
// a date outside the open month, the question before repeating a month's
// run, and the message the run ends with.

#include <QDate>
#include <functional>

#include "ledger/RunLog.h"

class QWidget;

namespace kelvo {

class Database;

// Asks about the run's date (once, when it lies outside the open month),
// then, when the open month already has a run of this kind, whether to run
// again (naming the earlier run), then runs and shows how it ended. True
// when the window is done (it ran, did nothing or the user declined); false
// when it should stay open (the user declined the date).
bool ExecuteRun(QWidget* window, Database& db, RunKind kind, const QDate& date,
                const std::function<RunReport(const RunOptions&)>& run);

}  // namespace kelvo
