#pragma once
// The large synthetic yard the benchmarks run on (2,000 owners, 5,000 horses,
// about 12,000 partnerships, 100,000 current ledger rows): generated once per
// run and copied for each benchmark that changes it.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kelvo {

class Database;

// Opens the data file of dir or throws std::runtime_error.
void openOrThrow(Database& db, const QString& dir);
// The folder of the large yard, generated on first use.
const QString& largeYardDir();
// A new folder holding a copy of the large yard's data file.
std::unique_ptr<QTemporaryDir> copyOfLargeYard();

}  // namespace kelvo
