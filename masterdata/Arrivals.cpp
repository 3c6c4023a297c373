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
        out.push_back({q.lng(0), q.str(1), q.lng(2) != 0});
    }
    return out;
}

qint64 LogMovement(Database& db, qint64 horseIR, const QString& date, bool arrival) {
    return insertRow(db, QStringLiteral("tHorseArrival"),
                     {{QStringLiteral("refHorseID"), horseIR},
                      {QStringLiteral("dteDate"), date},
                      {QStringLiteral("bArrival"), yesNo(arrival)}});
}

qint64 AddMovement(Database& db, qint64 horseIR, const QString& date, bool arrival) {
    Transaction tx(db);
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

void DeleteMovement(Database& db, qint64 horseArrivalIR) {
    execSql(db, QStringLiteral("DELETE FROM tHorseArrival WHERE HorseArrivalIR = ?"),
            {horseArrivalIR});
}

}  // namespace kelvo
