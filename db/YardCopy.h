#pragma once
// Copies a whole yard from one database to another (the data file to a
// server, or back): every table's rows with their keys, in one transaction on
// the target, then checks that every table holds as many rows as the source
// and that the owners' balances and the ledger's amounts add up the same.

#include <QString>
#include <QStringList>

namespace kelvo {

class Database;

struct YardCopyResult {
    bool ok = false;
    QString message;     // why nothing was copied, or what did not match
    QStringList counts;  // "tOwner: 120" for every table copied
    int rows = 0;
};

// target must hold no yard (no owners, horses or ledger rows); its look-up
// rows are replaced by the source's.
YardCopyResult CopyYard(Database& source, Database& target);

}  // namespace kelvo
