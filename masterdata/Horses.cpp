/*
 * Loads, checks, saves, lists and deletes horse records in tHorse, and locks horses for writes to
 * related tables. HorseTextColumns drives both LoadHorse and SaveHorse, so text fields are read
 * and written over the same columns. The stamp LoadHorse takes is handed back to SaveHorse, so
 * updateLoadedRow can detect changes made elsewhere since the load. CheckHorse returns the first
 * problem as a message and is meant to run before saving. LockStoredHorses, LockHorseForWrite and
 * SaveHorseRow lock horse rows inside a transaction, so a write to a horse's rows waits for, or
 * sees, a concurrent delete.
 */
#include "masterdata/Horses.h"

#include <QSet>
#include <stdexcept>

#include "db/Database.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/FieldRules.h"

namespace kelvo {

// Adding a column here makes LoadHorse read it and SaveHorse write it.
const QStringList& HorseTextColumns() {
    static const QStringList columns = {
        QStringLiteral("strPassportNumber"),
        QStringLiteral("strBarcodeNumber"),
        QStringLiteral("strName"),
        QStringLiteral("strSire"),
        QStringLiteral("strDam"),
        QStringLiteral("strDamSire"),
        QStringLiteral("strStudBookRef"),
        QStringLiteral("strDistrictFoaling"),
        QStringLiteral("strBreeder"),
        QStringLiteral("strHorseIDPath"),
        QStringLiteral("strPicturePath"),
        QStringLiteral("strLocation"),
        QStringLiteral("strPurchasePrice"),
        QStringLiteral("strSellingPrice"),
        QStringLiteral("strInsuredPrice"),
        QStringLiteral("memNotes"),
    };
    return columns;
}

std::optional<HorseRecord> LoadHorse(Database& db, qint64 horseIR) {
    Query q(db, QStringLiteral("SELECT * FROM tHorse WHERE HorseIR = ?"), {horseIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    HorseRecord h;
    h.horseIR = horseIR;
    for (const QString& column : HorseTextColumns()) {
        h.texts.insert(column, q.str(column));
    }
    h.dateFoaled = q.str(QStringLiteral("dteDOB"));
    h.colourIR = q.lng(QStringLiteral("refColourID"));
    h.genderIR = q.lng(QStringLiteral("refGenderID"));
    h.racesWon = q.lng(QStringLiteral("lngRacesWon"));
    h.meritRating = q.lng(QStringLiteral("lngMeritRating"));
    // An empty status counts as active.
    const QVariant status = q.value(QStringLiteral("bStatus"));
    // A null status or any non-zero value means active; only 0 means inactive.
    h.active = status.isNull() || status.toLongLong() != 0;
    h.loaded = RecordStamp::Of(q, QStringLiteral("tHorse"), QStringLiteral("HorseIR"), horseIR);
    return h;
}

// Checks run in a fixed order and the first failure's message is returned; an empty result means
// the horse can be saved.
QString CheckHorse(Database& db, const HorseRecord& horse) {
    const QString name = horse.text(QStringLiteral("strName")).trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Horse's name must be entered.");
    }
    if (horse.colourIR == 0) {
        return QStringLiteral("Colour must be selected.");
    }
    if (horse.genderIR == 0) {
        return QStringLiteral("Gender must be selected.");
    }
    const QString passport = horse.text(QStringLiteral("strPassportNumber")).trimmed();
    // The passport is compared trimmed, as SaveHorse stores it. The horse's own row is excluded,
    // and unknown passports may repeat.
    if (!IsUnknownPassport(passport) &&
        scalar(db,
               QStringLiteral(
                   "SELECT 1 FROM tHorse WHERE strPassportNumber = ? AND HorseIR <> ? LIMIT 1"),
               {passport, horse.horseIR})
            .isValid()) {
        return QStringLiteral(
            "Horse's Passport Number already exists.  No duplicate horse passport numbers "
            "allowed.");
    }
    if (HorseNameExists(db, name, horse.horseIR)) {
        return DuplicateHorseName();
    }
    // Only an upper bound is checked: 199 passes and 200 fails.
    if (horse.meritRating >= 200) {
        return QStringLiteral("Merit Rating must have a number less than 200.");
    }
    return {};
}

void SaveHorse(Database& db, const HorseRecord& horse) {
    std::vector<std::pair<QString, QVariant>> fields;
    for (const QString& column : HorseTextColumns()) {
        QString value = horse.text(column);
        if (column == QLatin1String("strName")) {
            // The name is stored trimmed and uppercased and the passport trimmed; other texts are
            // stored as typed.
            value = value.trimmed().toUpper();
        } else if (column == QLatin1String("strPassportNumber")) {
            value = value.trimmed();
        }
        fields.emplace_back(column, value);
    }
    fields.emplace_back(QStringLiteral("dteDOB"), horse.dateFoaled);
    fields.emplace_back(QStringLiteral("refColourID"), horse.colourIR);
    fields.emplace_back(QStringLiteral("refGenderID"), horse.genderIR);
    fields.emplace_back(QStringLiteral("lngRacesWon"), horse.racesWon);
    fields.emplace_back(QStringLiteral("lngMeritRating"), horse.meritRating);
    fields.emplace_back(QStringLiteral("bStatus"), yesNo(horse.active));
    updateLoadedRow(db, QStringLiteral("tHorse"), QStringLiteral("HorseIR"), horse.horseIR, fields,
                    horse.loaded);
}

std::vector<HorseListRow> ListHorses(Database& db) {
    std::vector<HorseListRow> rows;
    Query q(db, QStringLiteral("SELECT HorseIR, strName, bStatus FROM tHorse ORDER BY HorseIR"));
    q.exec();
    while (q.next()) {
        const QVariant status = q.value(2);
        const qint64 key = q.lng(0);
        // The list stamp holds only the name, so only a rename elsewhere shows as a change.
        rows.push_back({key, q.str(1), status.isNull() || status.toLongLong() != 0,
                        RecordStamp(QStringLiteral("tHorse"), QStringLiteral("HorseIR"), key,
                                    {{QStringLiteral("strName"), q.value(1)}})});
    }
    return rows;
}

bool HorseStored(Database& db, qint64 horseIR) {
    return scalar(db, QStringLiteral("SELECT HorseIR FROM tHorse WHERE HorseIR = ?"), {horseIR})
        .isValid();
}

std::vector<qint64> LockStoredHorses(Database& db, const std::vector<qint64>& horses,
                                     std::vector<qint64>* gone) {
    std::vector<qint64> stored;
    // An empty list returns before building a query, which would otherwise have an empty IN list.
    if (horses.empty()) {
        return stored;
    }
    QStringList keys;
    for (qint64 horse : horses) {
        // The keys are qint64 values formatted as numbers, so they are placed in the SQL text
        // directly.
        keys << QString::number(horse);
    }
    // In key order, so that two such writes lock shared horses in one order.
    Query q(db, QStringLiteral("SELECT HorseIR FROM tHorse WHERE HorseIR IN (%1) ORDER BY HorseIR")
                        .arg(keys.join(QLatin1Char(','))) +
                    ForUpdate(db.backend()));
    q.exec();
    QSet<qint64> there;
    while (q.next()) {
        there.insert(q.lng(0));
    }
    // The result keeps the input's order. For {5, 3, 9} with 3 deleted, stored is {5, 9} and gone
    // gets 3.
    for (qint64 horse : horses) {
        if (there.contains(horse)) {
            stored.push_back(horse);
        } else if (gone) {
            gone->push_back(horse);
        }
    }
    return stored;
}

void LockHorseForWrite(Database& db, qint64 horseIR) {
    // The lock lasts only as long as the caller's transaction, so this must run inside one.
    if (LockStoredHorses(db, {horseIR}, nullptr).empty()) {
        throw RecordChangedError(RecordState::Deleted);
    }
}

qint64 SaveHorseRow(Database& db, qint64 horseIR, const QString& table, const QString& keyColumn,
                    qint64 key, const std::vector<std::pair<QString, QVariant>>& fields,
                    const RecordStamp& loaded) {
    Transaction tx(db);
    LockHorseForWrite(db, horseIR);
    // A positive key updates the row against the loaded stamp; any other key inserts, and the new
    // key is returned.
    if (key > 0) {
        updateLoadedRow(db, table, keyColumn, key, fields, loaded);
    } else {
        key = insertRow(db, table, fields);
    }
    tx.commit();
    return key;
}

QString HorsesGoneText(const QStringList& names) {
    // One name gives a sentence about that horse; several are joined as "A, B."
    if (names.size() == 1) {
        return names.front() +
               QStringLiteral(
                   " was deleted on another computer after you chose it. Nothing has "
                   "been stored for it.");
    }
    return QStringLiteral(
               "These horses were deleted on another computer after you chose them. Nothing has "
               "been stored for them: ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void DeleteHorse(Database& db, qint64 horseIR, const RecordStamp& listed) {
    Transaction tx(db);
    // When LockRowForDelete returns false, nothing is deleted and the transaction is not
    // committed.
    if (!LockRowForDelete(db, QStringLiteral("tHorse"), QStringLiteral("HorseIR"), horseIR,
                          listed)) {
        return;
    }
    // It may have arrived on another computer since the list showed it.
    if (IsHorseActive(db, horseIR)) {
        // The refusal text travels in the exception, and the delete does not take place.
        throw std::invalid_argument(HorseActiveRefusal().toStdString());
    }
    // The cascade runs in the same transaction as the lock and the active check.
    DeleteHorseCascade(db, horseIR);
    tx.commit();
}

}  // namespace kelvo
