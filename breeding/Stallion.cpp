/*
 * Stores stallion shares in tBreedingStallion and their bookings in tBreedingStallionBookings.
 * Shares are listed, loaded, saved, cleared or deleted by key; bookings are read joined to their
 * share, so each booking carries the share's number, holder, mare and owner. List functions attach
 * a listed stamp and load functions a loaded stamp, and callers hand these back to the saves and
 * deletes to detect changes made elsewhere. The share's last service date (dteDate) is kept in
 * step with its bookings by SaveStallionBooking and DeleteStallionBooking, each in one
 * transaction.
 */
#include "breeding/Stallion.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "breeding/Rows.h"
#include "db/Database.h"
#include "masterdata/Horses.h"

namespace kelvo {

namespace {

// ReadShare reads by position, so this column order and its indexes must change together; for
// example, the five address lines are columns 11 to 15.
const QString kShareColumns = QStringLiteral(
    "BreedingStallionIR, refHorseID, strSeason, intShare, strShareHolder, strMareName, "
    "strMareSire, strMareDam, strOwner, strPhone, strFax, strPostAddress1, strPostAddress2, "
    "strPostAddress3, strPostAddress4, strPostAddress5, bSignedContract, dteDate");

StallionShare ReadShare(const Query& q) {
    StallionShare s;
    s.shareIR = q.lng(0);
    s.stallionIR = q.lng(1);
    s.season = q.str(2);
    s.share = int(q.lng(3));
    s.holder = q.str(4);
    s.mareName = q.str(5);
    s.mareSire = q.str(6);
    s.mareDam = q.str(7);
    s.owner = q.str(8);
    s.phone = q.str(9);
    s.fax = q.str(10);
    // Exactly five lines are read, matching strPostAddress1 to strPostAddress5.
    for (int i = 0; i < 5; ++i) {
        s.postAddress << q.str(11 + i);
    }
    s.signedContract = q.lng(16) != 0;
    s.lastServiceDate = q.str(17);
    return s;
}

// The trailing space lets each caller append its WHERE clause directly. Columns 0 to 6 come from
// the booking, and 7 to 10 from its share.
const QString kBookingSelect = QStringLiteral(
    "SELECT b.BreedingStallionBookingsIR, b.refBreedingStallionID, b.dteBooking, b.tmeBooking, "
    "b.strBooking, b.bFinished, b.bSuccessful, s.intShare, s.strShareHolder, s.strMareName, "
    "s.strOwner FROM tBreedingStallion s INNER JOIN tBreedingStallionBookings b "
    "ON s.BreedingStallionIR = b.refBreedingStallionID ");

StallionBooking ReadBooking(const Query& q) {
    StallionBooking b;
    b.bookingIR = q.lng(0);
    b.shareIR = q.lng(1);
    b.date = q.str(2);
    b.time = q.str(3);
    b.type = q.str(4);
    b.finished = q.lng(5) != 0;
    b.successful = q.lng(6) != 0;
    b.share = int(q.lng(7));
    b.holder = q.str(8);
    b.mareName = q.str(9);
    b.owner = q.str(10);
    return b;
}

// Only a finished, successful covering moves a share's last service date; teasings and open or
// failed coverings never do.
bool IsServing(const StallionBooking& b) {
    return b.type == kCovering && b.finished && b.successful;
}

// The latest finished, successful covering among the share's bookings.
QString LatestCovering(Database& db, qint64 shareIR) {
    // Dates are stored as fixed-width "yyyy/mm/dd" text, so the largest string is the latest date.
    // Empty dates are excluded so they cannot count as a covering date.
    const QVariant v =
        scalar(db,
               QStringLiteral("SELECT Max(dteBooking) FROM tBreedingStallionBookings "
                              "WHERE refBreedingStallionID = ? AND strBooking = ? "
                              "AND bFinished <> 0 AND bSuccessful <> 0 "
                              "AND dteBooking <> ''"),
               {shareIR, kCovering});
    // With no matching booking, Max gives NULL, and the result is empty text.
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

int CountStallionShares(Database& db, qint64 stallionIR, const QString& season) {
    // Count(intShare) counts rows with a share number; the season is trimmed the same way as when
    // shares are created and listed.
    return scalar(db,
                  QStringLiteral("SELECT Count(intShare) FROM tBreedingStallion "
                                 "WHERE refHorseID = ? AND strSeason = ?"),
                  {stallionIR, season.trimmed()})
        .toInt();
}

int ParseShareCount(const QString& answer) {
    // Only a leading number is taken, and any text after it is ignored. For example, " 3.6 shares"
    // captures "3.6" and rounds to 4, ".5" rounds to 1, "-2" gives 0, "40000" exceeds kMaxShares
    // and gives 0, and "abc" has no match and gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = leading.match(answer);
    if (!m.hasMatch()) {
        return 0;
    }
    const double value = std::round(m.captured(1).toDouble());
    if (value < 1 || value > kMaxShares) {
        return 0;
    }
    return int(value);
}

void CreateStallionShares(Database& db, qint64 stallionIR, const QString& season, int n) {
    // The stallion is locked before inserting, so a delete of the horse either waits for these
    // rows or makes this call throw before anything is written.
    Transaction tx(db);
    LockHorseForWrite(db, stallionIR);
    Query q(db, QStringLiteral("INSERT INTO tBreedingStallion (refHorseID, strSeason, intShare) "
                               "VALUES (?, ?, ?)"));
    // The one prepared insert is re-bound for each share; n = 3 stores shares 1, 2 and 3. An n of
    // 0 or less inserts nothing but still commits.
    for (int i = 1; i <= n; ++i) {
        q.bind(stallionIR).bind(season.trimmed()).bind(i).exec();
    }
    tx.commit();
}

std::vector<StallionShare> ListStallionShares(Database& db, qint64 stallionIR,
                                              const QString& season) {
    Query q(db,
            QStringLiteral("SELECT %1 FROM tBreedingStallion WHERE refHorseID = ? AND "
                           "strSeason = ? ORDER BY intShare, BreedingStallionIR")
                .arg(kShareColumns),
            {stallionIR, season.trimmed()});
    q.exec();
    std::vector<StallionShare> out;
    while (q.next()) {
        StallionShare share = ReadShare(q);
        // The listed stamp lets DeleteLastShare and ClearStallionShare refuse a share that changed
        // since this list was read.
        share.listed = RecordStamp::Of(q, QStringLiteral("tBreedingStallion"),
                                       QStringLiteral("BreedingStallionIR"), share.shareIR);
        out.push_back(share);
    }
    return out;
}

std::optional<StallionShare> LoadStallionShare(Database& db, qint64 shareIR) {
    Query q(db,
            QStringLiteral("SELECT %1 FROM tBreedingStallion WHERE BreedingStallionIR = ?")
                .arg(kShareColumns),
            {shareIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    StallionShare s = ReadShare(q);
    // The loaded stamp travels in the share back to SaveStallionShare, so a rewrite is checked
    // against this read.
    s.loaded = RecordStamp::Of(q, QStringLiteral("tBreedingStallion"),
                               QStringLiteral("BreedingStallionIR"), shareIR);
    return s;
}

bool SaveStallionShare(Database& db, StallionShare& s) {
    // The season is trimmed so that a saved share matches the trimmed lookups of
    // CountStallionShares and ListStallionShares.
    std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refHorseID"), s.stallionIR},
        {QStringLiteral("strSeason"), s.season.trimmed()},
        {QStringLiteral("intShare"), s.share},
        {QStringLiteral("strShareHolder"), s.holder},
        {QStringLiteral("strMareName"), s.mareName},
        {QStringLiteral("strMareSire"), s.mareSire},
        {QStringLiteral("strMareDam"), s.mareDam},
        {QStringLiteral("strOwner"), s.owner},
        {QStringLiteral("strPhone"), s.phone},
        {QStringLiteral("strFax"), s.fax},
        {QStringLiteral("bSignedContract"), yesNo(s.signedContract)},
        {QStringLiteral("dteDate"), s.lastServiceDate},
    };
    // QStringList::value gives empty text past the end, so a list shorter than five lines still
    // writes all five columns.
    for (int i = 0; i < 5; ++i) {
        fields.emplace_back(QStringLiteral("strPostAddress%1").arg(i + 1), s.postAddress.value(i));
    }
    return InsertOrUpdateRow(db, QStringLiteral("tBreedingStallion"),
                             QStringLiteral("BreedingStallionIR"), s.shareIR, fields, s.loaded);
}

bool DeleteLastShare(Database& db, qint64 shareIR, const RecordStamp& listed) {
    Transaction tx(db);
    // A false return from LockRowForDelete ends the call before anything is deleted.
    if (!LockRowForDelete(db, QStringLiteral("tBreedingStallion"),
                          QStringLiteral("BreedingStallionIR"), shareIR, listed)) {
        return false;
    }
    // The share is re-read inside the transaction, so the number compared below is its stored
    // value and not the listed one.
    const std::optional<StallionShare> s = LoadStallionShare(db, shareIR);
    if (!s) {
        return false;
    }
    const int highest = scalar(db,
                               QStringLiteral("SELECT Max(intShare) FROM tBreedingStallion "
                                              "WHERE refHorseID = ? AND strSeason = ?"),
                               {s->stallionIR, s->season})
                            .toInt();
    // Example: with shares 1 to 5, deleting share 3 returns false, while deleting share 5 goes
    // ahead.
    if (s->share < highest) {
        return false;
    }
    // Bookings go first, so no booking is left pointing at the deleted share.
    execSql(db,
            QStringLiteral("DELETE FROM tBreedingStallionBookings WHERE refBreedingStallionID = ?"),
            {shareIR});
    execSql(db, QStringLiteral("DELETE FROM tBreedingStallion WHERE BreedingStallionIR = ?"),
            {shareIR});
    tx.commit();
    return true;
}

void ClearStallionShare(Database& db, qint64 shareIR, const RecordStamp& listed) {
    Transaction tx(db);
    // The stamp is checked inside the transaction before anything is cleared.
    EnsureUnchanged(db, listed);
    // Only holder, mare name, owner and last service date are emptied; mare sire and dam, phone,
    // fax, addresses and the contract flag stay.
    execSql(db,
            QStringLiteral("UPDATE tBreedingStallion SET strShareHolder = '', strMareName = '', "
                           "strOwner = '', dteDate = '' WHERE BreedingStallionIR = ?"),
            {shareIR});
    tx.commit();
}

std::vector<StallionBooking> ListStallionBookings(Database& db, qint64 stallionIR,
                                                  const QString& season) {
    // Ordering by key after date and time keeps bookings with the same slot in a fixed order.
    Query q(
        db,
        kBookingSelect + QStringLiteral("WHERE s.refHorseID = ? AND s.strSeason = ? ORDER BY "
                                        "b.dteBooking, b.tmeBooking, b.BreedingStallionBookingsIR"),
        {stallionIR, season.trimmed()});
    q.exec();
    std::vector<StallionBooking> out;
    while (q.next()) {
        StallionBooking b = ReadBooking(q);
        // The booking's own columns only (the share's are joined in).
        b.listed = RecordStamp(QStringLiteral("tBreedingStallionBookings"),
                               QStringLiteral("BreedingStallionBookingsIR"), b.bookingIR,
                               {{QStringLiteral("refBreedingStallionID"), q.value(1)},
                                {QStringLiteral("dteBooking"), q.value(2)},
                                {QStringLiteral("tmeBooking"), q.value(3)},
                                {QStringLiteral("strBooking"), q.value(4)},
                                {QStringLiteral("bFinished"), q.value(5)},
                                {QStringLiteral("bSuccessful"), q.value(6)}});
        out.push_back(b);
    }
    return out;
}

std::optional<StallionBooking> LoadStallionBooking(Database& db, qint64 bookingIR) {
    // The same join as the list, so a loaded booking also carries its share's number, holder, mare
    // and owner.
    Query q(db, kBookingSelect + QStringLiteral("WHERE b.BreedingStallionBookingsIR = ?"),
            {bookingIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    StallionBooking b = ReadBooking(q);
    b.loaded = RecordStamp::Of(q, QStringLiteral("tBreedingStallionBookings"),
                               QStringLiteral("BreedingStallionBookingsIR"), bookingIR);
    return b;
}

bool SaveStallionBooking(Database& db, StallionBooking& b) {
    // The month columns are derived from the date text. A date that does not parse as "yyyy/MM/dd"
    // stores an empty month name and zeros, and never moves the last service date.
    const QDate day = QDate::fromString(b.date, QStringLiteral("yyyy/MM/dd"));
    const bool valid = day.isValid();
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refBreedingStallionID"), b.shareIR},
        {QStringLiteral("dteBooking"), b.date},
        {QStringLiteral("tmeBooking"), b.time},
        {QStringLiteral("strMonth"),
         valid ? QLocale(QLocale::English).monthName(day.month()) : QString()},
        {QStringLiteral("intMonth"), valid ? day.month() : 0},
        {QStringLiteral("intDay"), valid ? day.day() : 0},
        {QStringLiteral("strBooking"), b.type},
        {QStringLiteral("bFinished"), yesNo(b.finished)},
        {QStringLiteral("bSuccessful"), yesNo(b.successful)},
    };
    Transaction tx(db);
    // The share, and through it the stallion, is locked before writing, so a share or stallion
    // deleted elsewhere stops the save before the booking is stored.
    LockRowOfHorse(db, QStringLiteral("tBreedingStallion"), QStringLiteral("BreedingStallionIR"),
                   QStringLiteral("refHorseID"), b.shareIR);
    // A false result returns before commit, so nothing is committed.
    if (!InsertOrUpdateRow(db, QStringLiteral("tBreedingStallionBookings"),
                           QStringLiteral("BreedingStallionBookingsIR"), b.bookingIR, fields,
                           b.loaded)) {
        return false;
    }
    if (IsServing(b) && valid) {
        // The condition keeps only a later date. An empty stored date compares below any date text
        // and is replaced, while an equal or later stored date is kept.
        execSql(db,
                QStringLiteral("UPDATE tBreedingStallion SET dteDate = ? WHERE "
                               "BreedingStallionIR = ? AND (dteDate IS NULL OR dteDate < ?)"),
                {b.date, b.shareIR, b.date});
    }
    tx.commit();
    return true;
}

void DeleteStallionBooking(Database& db, qint64 bookingIR, const RecordStamp& listed) {
    Transaction tx(db);
    // The stamp is checked and the row locked before the booking is read and deleted.
    LockRowForDelete(db, QStringLiteral("tBreedingStallionBookings"),
                     QStringLiteral("BreedingStallionBookingsIR"), bookingIR, listed);
    // The booking is read before the delete, because whether it was serving and its date are
    // needed afterwards.
    const std::optional<StallionBooking> b = LoadStallionBooking(db, bookingIR);
    execSql(db,
            QStringLiteral("DELETE FROM tBreedingStallionBookings WHERE "
                           "BreedingStallionBookingsIR = ?"),
            {bookingIR});
    if (b && IsServing(*b)) {
        const std::optional<StallionShare> s = LoadStallionShare(db, b->shareIR);
        // The date is recomputed only when it equals this booking's date. Because the booking is
        // already deleted, LatestCovering sees the remaining ones; another covering on the same
        // day gives the same date back, and none left gives empty text.
        if (s && s->lastServiceDate == b->date) {
            execSql(db,
                    QStringLiteral(
                        "UPDATE tBreedingStallion SET dteDate = ? WHERE BreedingStallionIR = ?"),
                    {LatestCovering(db, b->shareIR), b->shareIR});
        }
    }
    tx.commit();
}

}  // namespace kelvo
