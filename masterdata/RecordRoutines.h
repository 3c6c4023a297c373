#pragma once
// Small record routines that several windows share: deleting a horse or an
// owner with everything that refers to it, adding a horse by name, and a few
// questions about owners and horses.

#include <QDate>
#include <QString>

namespace kelvo {

class Database;

// Deletes the horse and every row that refers to it (ledger and history rows,
// health and blood records, arrivals, partnerships, training rows, stallion
// shares with their bookings, and its breeding records as a mare with their
// activities and pregnancy tests), all in one transaction. Owner balances are
// not touched.
void DeleteHorseCascade(Database& db, qint64 horseIR);

// Deletes the owner with its open ledger rows, history rows and partnership
// rows, in one transaction. Stored month-end invoices stay.
void DeleteOwnerCascade(Database& db, qint64 ownerIR);

// Adds an active horse by name (trimmed, in capitals, foaled today, no colour
// or gender, every text empty) and returns its key.
qint64 QuickAddHorse(Database& db, const QString& name);

// Whether a horse of this name exists (case is ignored). exceptHorseIR, when
// above 0, leaves that horse out.
bool HorseNameExists(Database& db, const QString& name, qint64 exceptHorseIR = 0);

// Whether the owner holds any share of a horse.
bool OwnerHasPartnerships(Database& db, qint64 ownerIR);

// Whether the owner's current balance lies outside -1..1 (only the current
// bucket counts). No owner: false.
bool OwnerHasBalance(Database& db, qint64 ownerIR);

// Whether the horse is active; an empty status counts as active, a missing
// horse as not active.
bool IsHorseActive(Database& db, qint64 horseIR);

// How many owners a horse charge is shared among: the distinct owners of the
// horse's charged partnerships that exist.
int ChargedOwnerCount(Database& db, qint64 horseIR);

// Days the horse has been in the yard from the 1st of today's month to today,
// from its arrivals and departures: an arrival day counts, a departure day
// does not, and today counts while the horse is in.
int DaysActiveThisMonth(Database& db, qint64 horseIR, const QDate& today);

}  // namespace kelvo
