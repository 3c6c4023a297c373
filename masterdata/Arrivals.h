#pragma once
// A horse's log of arrivals at and departures from the yard.

#include <QString>
#include <vector>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct Movement {
    qint64 horseArrivalIR = 0;
    QString date;  // "yyyy/mm/dd"
    bool arrival = false;
    RecordStamp listed;  // the entry as listed
};

// The horse's movements in date order, entries of one date in key order; the
// last one decides whether the horse is in the yard.
std::vector<Movement> ListMovements(Database& db, qint64 horseIR);

// Logs a movement without touching the horse's status (the first arrival of
// a horse just added, which starts active). Returns the entry's key.
qint64 LogMovement(Database& db, qint64 horseIR, const QString& date, bool arrival);

// Adds an arrival or departure: the horse becomes active or inactive and the
// movement is logged, together. Returns the entry's key. The log alternates:
// an arrival follows a departure or an empty log, a departure an arrival;
// otherwise (another computer logged one since the log was shown)
// RecordChangedError, nothing stored, as when the horse is gone (deleted).
// The horse is locked meanwhile (on a server), so two computers adding to
// its log take turns.
qint64 AddMovement(Database& db, qint64 horseIR, const QString& date, bool arrival);

bool MovementExists(Database& db, qint64 horseArrivalIR);
// Deletes one entry; the horse's status stays as it is. With the entry as
// listed (a set stamp) the entry must still be as listed and still the
// horse's last one (another computer may have logged a later one): otherwise
// RecordChangedError, nothing deleted. The horse is locked first, as
// AddMovement locks it.
void DeleteMovement(Database& db, qint64 horseArrivalIR, const RecordStamp& listed = {});

inline QString MovementDeleteQuestion(bool arrival) {
    return arrival ? QStringLiteral("Are you sure you want to delete the last arrival?")
                   : QStringLiteral("Are you sure you want to delete the last departure?");
}

}  // namespace kelvo
