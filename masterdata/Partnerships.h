#pragma once
// Partnerships: the shares that owners hold in a horse, the total that must
// come to 100% and the share record itself.

#include <QString>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct ShareRow {
    qint64 ownerIR = 0;
    QString surname;
    QString firstName;
    double percentage = 0;
    bool charge = false;
    qint64 horseOwnerIR = 0;
    RecordStamp listed;  // the share's owner, percentage and flag as listed
};
// The horse's shares whose owner exists, in key order of the shares.
std::vector<ShareRow> ListShares(Database& db, qint64 horseIR);

// The sum of the listed percentages as a plain number of at most 15
// significant digits ("100", "99.99").
QString PercentageTotalText(const std::vector<ShareRow>& shares);
// Whether a total text reads as exactly 100: the closing rule.
bool TotalIsHundred(const QString& totalText);
inline QString PercentageTotalRefusal() {
    return QStringLiteral("Ownership percentages must total 100%.");
}

struct Share {
    qint64 horseOwnerIR = 0;  // 0 for a new share
    qint64 horseIR = 0;
    qint64 ownerIR = 0;
    double percentage = 0;
    bool charge = true;
    // The row as LoadShare read it (unset: SaveShare checks nothing).
    RecordStamp loaded;
};
std::optional<Share> LoadShare(Database& db, qint64 horseOwnerIR);
inline QString ShareRangeRefusal() {
    return QStringLiteral("Partnership Percentage must be more than 0 and at most 100.");
}
// The message that refuses a share: percentageText is the field as shown.
// The percentage must be above 0 and at most 100.
QString CheckShare(const Share& share, const QString& percentageText);
// Adds the share (horseOwnerIR 0) or writes its owner, percentage and charge
// flag; returns its key. A percentage that is not above 0 and at most 100
// throws std::invalid_argument with ShareRangeRefusal() and stores nothing; a
// share no longer stored as share.loaded holds throws RecordChangedError, and
// so does a new share's horse, or a newly chosen owner, deleted on another
// computer since (both are locked to the end of the save on a server).
qint64 SaveShare(Database& db, const Share& share);
// With the share as listed (a set stamp), one changed or deleted elsewhere
// since throws RecordChangedError and nothing is deleted.
void DeleteShare(Database& db, qint64 horseOwnerIR, const RecordStamp& listed = {});
inline QString ShareDeleteQuestion() {
    return QStringLiteral("Are you sure you want to delete this partnership?");
}

struct OwnerChoice {
    qint64 ownerIR = 0;
    QString caption;  // surname + ", " + first name
};
// Every owner by surname and first name, as the share window offers them.
std::vector<OwnerChoice> OwnerChoices(Database& db);

}  // namespace kelvo
