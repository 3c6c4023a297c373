/*
 * Reads and changes a horse's arrival and departure log in tHorseArrival and keeps tHorse.bStatus
 * in line with it. ListMovements returns the entries with stamps of how they were read.
 * AddMovement and DeleteMovement each run in one transaction: they first lock the horse row
 * through LockHorseLog, so writers on several computers take turns, then check that the log still
 * matches what was shown before writing. LogMovement writes an entry on its own, leaving the
 * status and the transaction to its caller.
 */
#include "masterdata/Arrivals.h"

#include "db/Database.h"

namespace kelvo {

std::vector<Movement> ListMovements(Database& db, qint64 horseIR) {
    Query q(db,
            QStringLiteral("SELECT HorseArrivalIR, dteDate, bArrival FROM tHorseArrival "
                           "WHERE refHorseID = ? ORDER BY dteDate, HorseArrivalIR"),
            {horseIR});
    q.exec();
    std::vector<Movement> out;
    while (q.next()) {
        const qint64 key = q.lng(0);
        // The stamp records the horse, date and flag as read, so DeleteMovement can later tell
        // whether the entry changed.
        out.push_back(
            {key, q.str(1), q.lng(2) != 0,
             RecordStamp(QStringLiteral("tHorseArrival"), QStringLiteral("HorseArrivalIR"), key,
                         {{QStringLiteral("refHorseID"), horseIR},
                          {QStringLiteral("dteDate"), q.value(1)},
                          {QStringLiteral("bArrival"), q.value(2)}})});
    }
    return out;
}

qint64 LogMovement(Database& db, qint64 horseIR, const QString& date, bool arrival) {
    return insertRow(db, QStringLiteral("tHorseArrival"),
                     {{QStringLiteral("refHorseID"), horseIR},
                      {QStringLiteral("dteDate"), date},
                      {QStringLiteral("bArrival"), yesNo(arrival)}});
}

namespace {

// Locks the horse (on a server) so that its log takes one change at a time:
// whatever another computer adds or deletes is waited for and then seen.
// False when the horse is gone.
bool LockHorseLog(Database& db, qint64 horseIR) {
    // The row lock from ForUpdate holds until the caller's transaction ends; an invalid result
    // means no horse row.
    return scalar(db,
                  QStringLiteral("SELECT HorseIR FROM tHorse WHERE HorseIR = ?") +
                      ForUpdate(db.backend()),
                  {horseIR})
        .isValid();
}

}  // namespace

qint64 AddMovement(Database& db, qint64 horseIR, const QString& date, bool arrival) {
    Transaction tx(db);
    if (!LockHorseLog(db, horseIR)) {
        throw RecordChangedError(RecordState::Deleted);
    }
    // The log is read only after the lock, so it includes anything another computer committed
    // meanwhile.
    const std::vector<Movement> log = ListMovements(db, horseIR);
    // An empty log counts as departed, so the first movement must be an arrival. For a log of
    // arrival then departure, lastArrival is false: a new arrival passes and a departure throws.
    const bool lastArrival = !log.empty() && log.back().arrival;
    if (arrival == lastArrival) {
        // Logged on another computer since the log was shown.
        throw RecordChangedError(RecordState::Changed);
    }
    // The status and the entry go into the same transaction, so a throw before commit stores
    // neither.
    execSql(db, QStringLiteral("UPDATE tHorse SET bStatus = ? WHERE HorseIR = ?"),
            {yesNo(arrival), horseIR});
    const qint64 key = LogMovement(db, horseIR, date, arrival);
    tx.commit();
    return key;
}

bool MovementExists(Database& db, qint64 horseArrivalIR) {
    return scalar(db, QStringLiteral("SELECT 1 FROM tHorseArrival WHERE HorseArrivalIR = ?"),
                  {horseArrivalIR})
        .isValid();
}

void DeleteMovement(Database& db, qint64 horseArrivalIR, const RecordStamp& listed) {
    Transaction tx(db);
    // With a stamp, the horse comes from it without a query. Without one, it is read from the
    // entry; a missing entry gives an invalid value, which becomes 0.
    const QVariant horse =
        listed.isSet()
            ? listed.value(QStringLiteral("refHorseID"))
            : scalar(
                  db,
                  QStringLiteral("SELECT refHorseID FROM tHorseArrival WHERE HorseArrivalIR = ?"),
                  {horseArrivalIR});
    // Whether the horse is still there or not, the entry's own check follows.
    LockHorseLog(db, horse.toLongLong());
    LockRowForDelete(db, QStringLiteral("tHorseArrival"), QStringLiteral("HorseArrivalIR"),
                     horseArrivalIR, listed);
    if (listed.isSet()) {
        // The entry must still be the horse's last one; a later movement logged elsewhere refuses
        // the delete.
        const std::vector<Movement> log =
            ListMovements(db, listed.value("refHorseID").toLongLong());
        if (log.empty() || log.back().horseArrivalIR != horseArrivalIR) {
            throw RecordChangedError(RecordState::Changed);
        }
    }
    execSql(db, QStringLiteral("DELETE FROM tHorseArrival WHERE HorseArrivalIR = ?"),
            {horseArrivalIR});
    tx.commit();
}

}  // namespace kelvo
