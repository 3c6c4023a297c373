/*
 * Database routines that several windows share: cascading deletes for a horse or an owner, a quick
 * horse insert, and read-only questions about horses and owners. Each cascade runs a fixed series
 * of deletes inside one transaction, removing the rows that refer to the horse or owner before
 * that row itself. Each question runs a single query, except DaysActiveThisMonth, which may need a
 * second.
 */
#include "masterdata/RecordRoutines.h"

#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

void DeleteHorseCascade(Database& db, qint64 horseIR) {
    // Every table whose rows name the horse in refHorseID.
    static const char* const byHorse[] = {
        "tBlood",
        "tGLHorseCharge",
        "tGLHorseCredit",
        "tHorseHealthDental",
        "tHorseHealthDeworming",
        "tHorseHealthFarrier",
        "tHorseHealthImmunisation",
        "tHorseHealthIrregular",
        "tHorseArrival",
        "tHorseOwner",
        "tMonthHorseCharge",
        "tMonthHorseCredit",
        "tTrainingHorseActivities",
        "tTrainingHorseForecast",
        "tTrainingHorseLeavings",
    };
    // All the deletes below share this one transaction and are committed together at the end.
    Transaction tx(db);
    for (const char* table : byHorse) {
        // The table names come only from the fixed array above, and the key is bound as a
        // parameter.
        execSql(db, QStringLiteral("DELETE FROM %1 WHERE refHorseID = ?").arg(QLatin1String(table)),
                {horseIR});
    }
    // The horse as a stallion: its shares and the bookings made on them.
    execSql(
        db,
        QStringLiteral("DELETE FROM tBreedingStallionBookings WHERE refBreedingStallionID IN "
                       "(SELECT BreedingStallionIR FROM tBreedingStallion WHERE refHorseID = ?)"),
        {horseIR});
    // This must come after the bookings delete, since that delete finds its rows through these
    // stallion rows.
    execSql(db, QStringLiteral("DELETE FROM tBreedingStallion WHERE refHorseID = ?"), {horseIR});
    // The horse as a mare: every breeding record with its activities and tests.
    execSql(db,
            QStringLiteral("DELETE FROM tBreedingActivity WHERE refBreedingID IN "
                           "(SELECT BreedingIR FROM tBreeding WHERE refMareID = ?)"),
            {horseIR});
    // Pregnancy tests, like activities, are found through the mare's tBreeding rows, so both are
    // deleted before tBreeding.
    execSql(db,
            QStringLiteral("DELETE FROM tBreedingPregnancy WHERE refBreedingID IN "
                           "(SELECT BreedingIR FROM tBreeding WHERE refMareID = ?)"),
            {horseIR});
    execSql(db, QStringLiteral("DELETE FROM tBreeding WHERE refMareID = ?"), {horseIR});
    // The horse row goes last, once nothing that refers to it is left.
    execSql(db, QStringLiteral("DELETE FROM tHorse WHERE HorseIR = ?"), {horseIR});
    tx.commit();
}

void DeleteOwnerCascade(Database& db, qint64 ownerIR) {
    static const char* const byOwner[] = {
        "tGLOwnerCharge", "tGLOwnerCredit", "tHorseOwner", "tMonthOwnerCharge", "tMonthOwnerCredit",
    };
    Transaction tx(db);
    // The owner's ledger, month and partnership rows are removed before the owner row.
    for (const char* table : byOwner) {
        execSql(db, QStringLiteral("DELETE FROM %1 WHERE refOwnerID = ?").arg(QLatin1String(table)),
                {ownerIR});
    }
    execSql(db, QStringLiteral("DELETE FROM tOwner WHERE OwnerIR = ?"), {ownerIR});
    tx.commit();
}

qint64 QuickAddHorse(Database& db, const QString& name) {
    const QString empty = QStringLiteral("");
    // The name is trimmed and put in capitals, so " star " is stored as "STAR". Text columns get
    // empty strings, not nulls, and bStatus 1 makes the horse active.
    return insertRow(db, QStringLiteral("tHorse"),
                     {{QStringLiteral("strName"), name.trimmed().toUpper()},
                      {QStringLiteral("dteDOB"), DateText(Today())},
                      {QStringLiteral("bStatus"), 1},
                      {QStringLiteral("refColourID"), 0},
                      {QStringLiteral("refGenderID"), 0},
                      {QStringLiteral("lngRacesWon"), 0},
                      {QStringLiteral("lngMeritRating"), 0},
                      {QStringLiteral("strPassportNumber"), empty},
                      {QStringLiteral("strBarcodeNumber"), empty},
                      {QStringLiteral("strSire"), empty},
                      {QStringLiteral("strDam"), empty},
                      {QStringLiteral("strDamSire"), empty},
                      {QStringLiteral("strStudBookRef"), empty},
                      {QStringLiteral("strDistrictFoaling"), empty},
                      {QStringLiteral("strBreeder"), empty},
                      {QStringLiteral("strPicturePath"), empty},
                      {QStringLiteral("strHorseIDPath"), empty},
                      {QStringLiteral("strLocation"), empty},
                      {QStringLiteral("strPurchasePrice"), empty},
                      {QStringLiteral("strSellingPrice"), empty},
                      {QStringLiteral("strInsuredPrice"), empty},
                      {QStringLiteral("memNotes"), empty}});
}

bool HorseNameExists(Database& db, const QString& name, qint64 exceptHorseIR) {
    // Names are held in capitals; comparing with the capitals too keeps
    // letters outside plain ASCII case-blind as well.
    const QString trimmed = name.trimmed();
    // Both the name as typed and its capitals are bound, so "Star" finds a stored "STAR".
    return scalar(db,
                  QStringLiteral("SELECT 1 FROM tHorse WHERE (strName = ? OR strName = ?) "
                                 "AND HorseIR <> ? LIMIT 1"),
                  {trimmed, trimmed.toUpper(), exceptHorseIR})
        .isValid();
}

bool OwnerHasPartnerships(Database& db, qint64 ownerIR) {
    return scalar(db, QStringLiteral("SELECT 1 FROM tHorseOwner WHERE refOwnerID = ? LIMIT 1"),
                  {ownerIR})
        .isValid();
}

bool OwnerHasBalance(Database& db, qint64 ownerIR) {
    const QVariant current =
        scalar(db, QStringLiteral("SELECT dblCurrent FROM tOwner WHERE OwnerIR = ?"), {ownerIR});
    // A null balance reads as 0 and gives false. Only a value beyond 1 either way counts: 1.00
    // gives false, -1.20 gives true.
    const double value = NullToZero(current);
    return value < -1.0 || value > 1.0;
}

bool IsHorseActive(Database& db, qint64 horseIR) {
    Query q(db, QStringLiteral("SELECT bStatus FROM tHorse WHERE HorseIR = ?"), {horseIR});
    q.exec();
    if (!q.next()) {
        return false;
    }
    const QVariant status = q.value(0);
    // A null status counts as active, and a horse with no row counts as inactive.
    return status.isNull() || status.toLongLong() != 0;
}

int ChargedOwnerCount(Database& db, qint64 horseIR) {
    // DISTINCT counts an owner with two charged shares once, and the join drops shares whose owner
    // is gone. For shares A charged, A charged and B uncharged, the count is 1.
    return int(scalar(db,
                      QStringLiteral("SELECT count(DISTINCT tHorseOwner.refOwnerID) FROM tHorseOwner "
                                     "INNER JOIN tOwner ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                                     "WHERE tHorseOwner.refHorseID = ? AND tHorseOwner.bCharge <> 0"),
                      {horseIR})
                   .toLongLong());
}

int DaysActiveThisMonth(Database& db, qint64 horseIR, const QDate& today) {
    const QString first = DateText(QDate(today.year(), today.month(), 1));
    const QString last = DateText(today);
    Query month(db,
                QStringLiteral("SELECT dteDate, bArrival FROM tHorseArrival "
                               "WHERE refHorseID = ? AND dteDate BETWEEN ? AND ? "
                               "ORDER BY dteDate, HorseArrivalIR"),
                {horseIR, first, last});
    month.exec();
    int days = 0;
    // start begins at the 1st, so a departure with no earlier arrival this month counts the days
    // since the 1st: a departure on the 8th adds 7.
    int start = 1;
    bool any = false;
    bool lastWasArrival = false;
    while (month.next()) {
        any = true;
        const std::optional<QDate> date = ParseDateText(month.str(0));
        // A date that does not parse counts as the 1st.
        const int day = date ? date->day() : 1;
        lastWasArrival = month.lng(1) != 0;
        if (lastWasArrival) {
            start = day;
        } else {
            // A departure adds the days from the last arrival up to, but not including, the
            // departure day.
            days += day - start;
        }
    }
    if (any) {
        if (lastWasArrival) {
            // The horse is still in, so today is counted too. For today the 20th with an arrival
            // on the 5th, a departure on the 10th and an arrival on the 15th: 5 + (20 - 15 + 1) =
            // 11.
            days += today.day() - start + 1;
        }
        return days;
    }
    // No movement this month: the horse is in all month unless its latest
    // movement up to today was a departure.
    const QVariant latest =
        scalar(db,
               QStringLiteral("SELECT bArrival FROM tHorseArrival "
                              "WHERE refHorseID = ? AND dteDate <= ? "
                              "ORDER BY dteDate DESC, HorseArrivalIR DESC LIMIT 1"),
               {horseIR, last});
    // No movement ever, or an arrival as the latest one, gives today's day number, for example 20
    // on the 20th; a latest departure gives 0.
    if (!latest.isValid() || latest.toLongLong() != 0) {
        return today.day();
    }
    return 0;
}

}  // namespace kelvo
