/*
 * Reads, checks, saves and deletes the shares owners hold in a horse, kept as tHorseOwner rows
 * that join an owner to a horse with a percentage and a charge flag. ListShares and LoadShare each
 * attach a RecordStamp of the row as read. SaveShare and DeleteShare pass that stamp to
 * updateLoadedRow or LockRowForDelete, so a row changed elsewhere since it was read is refused.
 * CheckShare gives the message a window shows before saving, and SaveShare enforces the percentage
 * range again itself. The total helpers turn a list of shares into text and test that text for
 * exactly 100.
 */
#include "masterdata/Partnerships.h"

#include <stdexcept>

#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"

namespace kelvo {

std::vector<ShareRow> ListShares(Database& db, qint64 horseIR) {
    std::vector<ShareRow> rows;
    // The inner join drops shares whose owner row is gone, and ordering by HorseOwnerIR gives the
    // shares in key order.
    Query q(db,
            QStringLiteral(
                "SELECT tOwner.OwnerIR, tOwner.strSurname, tOwner.strFName, "
                "tHorseOwner.dblPercentage, tHorseOwner.bCharge, tHorseOwner.HorseOwnerIR "
                "FROM tOwner INNER JOIN tHorseOwner ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                "WHERE tHorseOwner.refHorseID = ? ORDER BY tHorseOwner.HorseOwnerIR"),
            {horseIR});
    q.exec();
    while (q.next()) {
        const qint64 key = q.lng(5);
        // The stamp keeps the raw owner, percentage and charge values so a later delete can
        // compare them with the stored row; any nonzero bCharge counts as charged.
        rows.push_back(
            {q.lng(0), q.str(1), q.str(2), q.dbl(3), q.lng(4) != 0, key,
             RecordStamp(QStringLiteral("tHorseOwner"), QStringLiteral("HorseOwnerIR"), key,
                         {{QStringLiteral("refOwnerID"), q.value(0)},
                          {QStringLiteral("dblPercentage"), q.value(3)},
                          {QStringLiteral("bCharge"), q.value(4)}})});
    }
    return rows;
}

QString PercentageTotalText(const std::vector<ShareRow>& shares) {
    double total = 0;
    for (const ShareRow& s : shares) {
        total += s.percentage;
    }
    // The sum is turned into text at 15 significant digits, so a sum a hair off 100, such as
    // 99.99999999999999, reads as "100" and passes TotalIsHundred.
    return PlainNumber(total);
}

bool TotalIsHundred(const QString& totalText) {
    bool ok = false;
    const double value = totalText.trimmed().toDouble(&ok);
    // Only the text is tested, so PercentageTotalText's rounding decides; text that does not
    // parse, such as an empty string, gives false.
    return ok && value == 100.0;
}

std::optional<Share> LoadShare(Database& db, qint64 horseOwnerIR) {
    // Every column is read so RecordStamp::Of can stamp the whole row as it stands.
    Query q(db, QStringLiteral("SELECT * FROM tHorseOwner WHERE HorseOwnerIR = ?"), {horseOwnerIR});
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    Share s;
    s.horseOwnerIR = horseOwnerIR;
    s.horseIR = q.lng(QStringLiteral("refHorseID"));
    s.ownerIR = q.lng(QStringLiteral("refOwnerID"));
    s.percentage = q.dbl(QStringLiteral("dblPercentage"));
    s.charge = q.bln(QStringLiteral("bCharge"));
    s.loaded = RecordStamp::Of(q, QStringLiteral("tHorseOwner"), QStringLiteral("HorseOwnerIR"),
                               horseOwnerIR);
    return s;
}

QString CheckShare(const Share& share, const QString& percentageText) {
    // An empty field or a zero percentage gets the "must be entered" message first, so 0 never
    // reaches the range message below.
    if (percentageText.trimmed().isEmpty() || share.percentage == 0.0) {
        return QStringLiteral("Partnership Percentage must be entered.");
    }
    // A share is a percentage of the horse: above 0 and at most 100.
    if (!(share.percentage > 0.0 && share.percentage <= 100.0)) {
        // For example 150 or -5 lands here.
        return ShareRangeRefusal();
    }
    if (share.ownerIR <= 0) {
        return QStringLiteral(
            "An Owner must be selected.  If they are not in the list, they can be added by "
            "clicking on "
            "the 'Add New Owner' button.");
    }
    // Empty text means the share passes every check.
    return {};
}

qint64 SaveShare(Database& db, const Share& share) {
    // The range is checked again so a caller that skipped CheckShare still stores nothing out of
    // range; the throw comes before any transaction starts.
    if (!(share.percentage > 0.0 && share.percentage <= 100.0)) {
        throw std::invalid_argument(ShareRangeRefusal().toStdString());
    }
    // refHorseID is left out here, so an update never moves a share to another horse.
    const std::vector<std::pair<QString, QVariant>> fields = {
        {QStringLiteral("refOwnerID"), share.ownerIR},
        {QStringLiteral("dblPercentage"), share.percentage},
        {QStringLiteral("bCharge"), yesNo(share.charge)},
    };
    // The locks and the write below all run in this one transaction, which is committed only at
    // the end.
    Transaction tx(db);
    if (share.horseOwnerIR == 0) {
        LockHorseForWrite(db, share.horseIR);
    }
    // An owner the share already had cannot be deleted while it has it.
    if (!share.loaded.isSet() ||
        share.loaded.value(QStringLiteral("refOwnerID")).toLongLong() != share.ownerIR) {
        // The owner is locked only for a share read without a stamp or one whose owner has
        // changed, so an owner deleted elsewhere throws instead of being linked.
        LockChosenEntry(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), share.ownerIR,
                        QStringLiteral("owner"));
    }
    qint64 key = share.horseOwnerIR;
    if (key > 0) {
        updateLoadedRow(db, QStringLiteral("tHorseOwner"), QStringLiteral("HorseOwnerIR"), key,
                        fields, share.loaded);
    } else {
        auto withHorse = fields;
        // Only an insert writes the horse key, placed first among the columns.
        withHorse.insert(withHorse.begin(), {QStringLiteral("refHorseID"), share.horseIR});
        key = insertRow(db, QStringLiteral("tHorseOwner"), withHorse);
    }
    tx.commit();
    return key;
}

void DeleteShare(Database& db, qint64 horseOwnerIR, const RecordStamp& listed) {
    Transaction tx(db);
    // With an unset stamp nothing is compared; with a set one, a share changed or removed since it
    // was listed stops the delete.
    LockRowForDelete(db, QStringLiteral("tHorseOwner"), QStringLiteral("HorseOwnerIR"),
                     horseOwnerIR, listed);
    execSql(db, QStringLiteral("DELETE FROM tHorseOwner WHERE HorseOwnerIR = ?"), {horseOwnerIR});
    tx.commit();
}

std::vector<OwnerChoice> OwnerChoices(Database& db) {
    std::vector<OwnerChoice> out;
    Query q(db,
            QStringLiteral(
                "SELECT OwnerIR, strSurname, strFName FROM tOwner ORDER BY strSurname, strFName"));
    q.exec();
    while (q.next()) {
        // The caption joins surname and first name, for example "Smith, Anna".
        out.push_back({q.lng(0), q.str(1) + QStringLiteral(", ") + q.str(2)});
    }
    return out;
}

}  // namespace kelvo
