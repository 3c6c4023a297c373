#pragma once
// Stallion shares and their bookings: the numbered shares of a stallion in a
// season, each held by a share holder who sends one mare, and the bookings of
// the stallion for that mare. A finished, successful covering moves the
// share's last service date.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

// Share numbers are 16-bit integers.
inline constexpr int kMaxShares = 32767;

// The number of shares of the stallion in the season (trimmed).
int CountStallionShares(Database& db, qint64 stallionIR, const QString& season);

// The number of shares typed into the "Create Shares" box: its leading number
// taken to the nearest whole number; 0 when there is none or it is not above
// 0, or when it would take the shares past the highest share number.
int ParseShareCount(const QString& answer);
inline QString InvalidShareCountMessage() {
    return QStringLiteral("Invalid number of shares!");
}
// Adds shares 1 to n of the stallion in the season, all other fields empty,
// in one transaction; RecordChangedError, nothing stored, for a stallion
// deleted on another computer (LockHorseForWrite).
void CreateStallionShares(Database& db, qint64 stallionIR, const QString& season, int n);

struct StallionShare {
    qint64 shareIR = 0;
    qint64 stallionIR = 0;
    QString season;
    int share = 0;
    QString holder;
    QString mareName;
    QString mareSire;
    QString mareDam;
    QString owner;
    QString phone;
    QString fax;
    QStringList postAddress;  // five lines
    bool signedContract = false;
    QString lastServiceDate;
    RecordStamp loaded{};  // the stored row as loaded (unset for a new share)
    RecordStamp listed{};  // lists only: the share as listed
};

// The shares of the stallion in the season by number (each with its stamp).
std::vector<StallionShare> ListStallionShares(Database& db, qint64 stallionIR,
                                              const QString& season);
std::optional<StallionShare> LoadStallionShare(Database& db, qint64 shareIR);
// Adds (key 0; the new key is written back) or rewrites a share; false when
// the share to rewrite no longer exists.
bool SaveStallionShare(Database& db, StallionShare& share);

// Deletes the share with its bookings in one transaction. Only the
// highest-numbered share of its stallion and season can go: false (and
// nothing deleted) for any other.
// With the share as listed (a set stamp), one changed or deleted elsewhere
// since throws RecordChangedError and nothing is deleted.
bool DeleteLastShare(Database& db, qint64 shareIR, const RecordStamp& listed = {});
// Empties the share's holder, mare name, owner and last service date; refused
// as DeleteLastShare.
void ClearStallionShare(Database& db, qint64 shareIR, const RecordStamp& listed = {});

inline const QString kCovering = QStringLiteral("Covering");
inline const QString kTeasing = QStringLiteral("Teasing");

struct StallionBooking {
    qint64 bookingIR = 0;
    qint64 shareIR = 0;
    QString date;  // "yyyy/mm/dd"
    QString time;  // "hh:mm"
    QString type;  // "Covering" or "Teasing"
    bool finished = false;
    bool successful = false;
    // Read from the share in lists.
    int share = 0;
    QString holder;
    QString mareName;
    QString owner;
    RecordStamp loaded{};  // the stored row as loaded (unset for a new booking)
    RecordStamp listed{};  // lists only: the booking's own columns as listed
};

// The bookings of the stallion's shares in the season, by date and time
// (each stamped with its own listed columns).
std::vector<StallionBooking> ListStallionBookings(Database& db, qint64 stallionIR,
                                                  const QString& season);
std::optional<StallionBooking> LoadStallionBooking(Database& db, qint64 bookingIR);

// Adds or rewrites a booking (with its month name, month and day) and, for a
// finished, successful covering later than the share's last service date (or
// when it has none), makes its date the share's last service date; one
// transaction. False when the booking to rewrite no longer exists; a share
// (or stallion) deleted on another computer throws RecordChangedError and
// nothing is stored (LockRowOfHorse).
bool SaveStallionBooking(Database& db, StallionBooking& booking);
// Deletes a booking. When it was the finished, successful covering that set
// the share's last service date, the date goes back to the latest remaining
// one (empty when none is left); one transaction.
void DeleteStallionBooking(Database& db, qint64 bookingIR, const RecordStamp& listed = {});

}  // namespace kelvo
