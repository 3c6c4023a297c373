/*
 * Builds breeding reports. A table describes the seven reports; BreedingChoices lists the rows a
 * user can pick for a season according to the report's list kind; and breedingStatement builds
 * each report's SQL with either the chosen keys or a sub-select of all keys in its IN list. The
 * oestrus report works differently: FillOestrusReport rebuilds tmpOestrusReport with one row per
 * month from August to January, and OestrusReportStatement reads that table back, so the fill must
 * come first.
 */
#include "reports/BreedingReports.h"

#include "db/Database.h"
#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// FindBreedingReport searches this table by report id. The list kind in each entry picks the query
// BreedingChoices uses for that report's selection list.
const BreedingReportInfo kReports[] = {
    {BreedingReport::DetailedBreeding, "Detailed Breeding Report",
     "Select Mares for the Detailed Breeding Report", BreedingListKind::SeasonRecords, true,
     "crBrdDetailedBreeding"},
    {BreedingReport::MareStatus, "Mare Status Report", "Select Mares for the Mare Status Report",
     BreedingListKind::SeasonRecords, true, "crBrdMareStatus"},
    {BreedingReport::StudRecord, "Stud Record", "Select Mares for the Stud Record Report",
     BreedingListKind::Mares, false, "crBrdStudRecord"},
    {BreedingReport::ExpectedFoalingDates, "Expected Foaling Dates",
     "Select Mares for the Expected Foaling Dates Report", BreedingListKind::SeasonRecords, true,
     "crBrdExpectedFoalingDates"},
    {BreedingReport::Weaning, "Weaning Report", "Select Foals for the Weaning Report",
     BreedingListKind::Foals, true, "crBrdWeaning"},
    {BreedingReport::MareStatusByOwner, "Mare Status Report by Owner",
     "Select Owners for the Mare Status Report", BreedingListKind::Owners, true,
     "crBrdMareStatusByOwner"},
    {BreedingReport::StudShare, "Stud Share Report", "Select Stallions for the Stud Share report",
     BreedingListKind::Stallions, true, "crBrdStudShareReport"},
};

QString ownerName() {
    // Builds the owner's display name as surname, ", ", title, " ", initials. Both the Owners
    // choice list and the Mare Status by Owner report use it, so they sort and show owners alike.
    return JetConcat({QStringLiteral("tOwner.strSurname"), QStringLiteral("', '"),
                      QStringLiteral("tOwner.strTitle"), QStringLiteral("' '"),
                      QStringLiteral("tOwner.strInitials")});
}

// SQLite has no RIGHT JOIN before 3.39: the breeding record leads.
const QString kRecordFrom = QStringLiteral(
    "tBreeding LEFT JOIN tBreedingStatus ON tBreedingStatus.BreedingStatusIR = "
    "tBreeding.refBreedingStatusID LEFT JOIN tGender ON tBreeding.refGenderID = tGender.GenderIR "
    "LEFT JOIN tColour ON tBreeding.refColourID = tColour.ColourIR "
    "LEFT JOIN tHorse ON tBreeding.refMareID = tHorse.HorseIR");

// The latest date of the breeding record's activities of type 1, as a correlated sub-select; used
// by Detailed Breeding and Stud Record.
const QString kLastService = QStringLiteral(
    "(SELECT MAX(tBreedingActivity.dteDate) FROM tBreedingActivity WHERE "
    "tBreedingActivity.refBreedingActivityTypeID = 1 AND tBreedingActivity.refBreedingID = "
    "tBreeding.BreedingIR)");

}  // namespace

const BreedingReportInfo* FindBreedingReport(int reportId) {
    // A linear search; an id not in the table returns nullptr.
    for (const BreedingReportInfo& info : kReports) {
        if (static_cast<int>(info.report) == reportId) {
            return &info;
        }
    }
    return nullptr;
}

std::vector<BreedingChoice> BreedingChoices(Database& db, BreedingListKind kind,
                                            const QString& season) {
    // Every query returns the row key, a value for the code and a name in columns 0 to 2, and
    // takes the season as its one bound parameter.
    QString sql;
    // Foals set this to false and get an empty code. All other kinds zero-pad column 1 to five
    // digits: for example, 42 becomes "00042".
    bool codes = true;
    switch (kind) {
        case BreedingListKind::SeasonRecords:
            // Keyed by breeding record, with the mare's id as the code, so a mare with two records
            // in the season appears twice.
            sql = QStringLiteral(
                "SELECT tBreeding.BreedingIR, tBreeding.refMareID, tHorse.strName FROM tBreeding "
                "LEFT JOIN tHorse ON tBreeding.refMareID = tHorse.HorseIR "
                "WHERE tBreeding.strSeason = ? ORDER BY tBreeding.refMareID, tBreeding.BreedingIR");
            break;
        case BreedingListKind::Mares:
            sql = QStringLiteral(
                "SELECT tBreeding.refMareID, tBreeding.refMareID, tHorse.strName FROM tBreeding "
                "LEFT JOIN tHorse ON tBreeding.refMareID = tHorse.HorseIR "
                "WHERE CAST(? AS TEXT) IS NOT NULL "  // every season: the value is not used
                "GROUP BY tBreeding.refMareID, tHorse.strName ORDER BY tBreeding.refMareID");
            break;
        case BreedingListKind::Foals:
            // Only records marked as a foal, in the season and with a non-blank foal name; ordered
            // by name.
            codes = false;
            sql =
                QStringLiteral(
                    "SELECT tBreeding.BreedingIR, 0, tBreeding.strFoalName FROM tBreeding WHERE ") +
                JetTrue(QStringLiteral("tBreeding.blnFoal")) +
                QStringLiteral(
                    " AND tBreeding.strSeason = ? AND IFNULL(tBreeding.strFoalName, "
                    "'') <> '' ORDER BY tBreeding.strFoalName, tBreeding.BreedingIR");
            break;
        case BreedingListKind::Owners:
            // Owners of mares with a record in the season. The GROUP BY lists each owner once,
            // even when they own several such mares.
            sql = QStringLiteral("SELECT tOwner.OwnerIR, tOwner.OwnerIR, ") + ownerName() +
                  QStringLiteral(
                      " AS strName FROM tBreeding JOIN tHorseOwner ON tHorseOwner.refHorseID = "
                      "tBreeding.refMareID JOIN tOwner ON tOwner.OwnerIR = tHorseOwner.refOwnerID "
                      "WHERE tBreeding.strSeason = ? GROUP BY tOwner.OwnerIR ORDER BY strName, "
                      "tOwner.OwnerIR");
            break;
        case BreedingListKind::Stallions:
            // Stallions with share rows in the season, one entry each.
            sql = QStringLiteral(
                "SELECT tBreedingStallion.refHorseID, tBreedingStallion.refHorseID, "
                "tHorse.strName FROM tBreedingStallion INNER JOIN tHorse ON "
                "tBreedingStallion.refHorseID = tHorse.HorseIR WHERE tBreedingStallion.strSeason "
                "= ? GROUP BY tBreedingStallion.refHorseID, tHorse.strName ORDER BY "
                "tBreedingStallion.refHorseID");
            break;
    }
    Query q(db, sql, {season});
    q.exec();
    std::vector<BreedingChoice> rows;
    while (q.next()) {
        // Keys and codes are read as integers; the name comes from column 2.
        rows.push_back(
            {q.lng(0),
             codes ? QStringLiteral("%1").arg(q.lng(1), 5, 10, QLatin1Char('0')) : QString(),
             q.str(2)});
    }
    return rows;
}

namespace {

// in: the contents of the IN list (integer keys or a sub-select of keys).
ReportQuery breedingStatement(BreedingReport report, const QString& in, const QString& season) {
    // Every statement puts the company columns first.
    const QString company = CompanyColumnsSql();
    switch (report) {
        // One row per breeding record; the IN list holds breeding keys.
        case BreedingReport::DetailedBreeding:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                QStringLiteral(
                    ", tBreeding.refMareID, tHorse.strName AS strMare, tBreeding.strStallion, "
                    "tBreeding.strSeason, tBreedingStatus.strDescription AS BreedingStatus, "
                    "tBreeding.dteDueDate, tBreeding.dteDOB, tGender.strDescription AS Gender, "
                    "tColour.strDescription AS Colour, ") +
                // The weight as text, as its blank is: both branches of one type.
                JetIIf(QStringLiteral("tBreeding.dblWeight > 0"),
                       JetNumberText(QStringLiteral("tBreeding.dblWeight")),
                       QStringLiteral("' '")) +
                QStringLiteral(" AS Weight, ") + kLastService +
                QStringLiteral(
                    " AS LastServiceDate, (SELECT MAX(tBreedingPregnancy.dteDate) FROM "
                    "tBreedingPregnancy WHERE tBreedingPregnancy.refBreedingID = "
                    "tBreeding.BreedingIR) AS LastTestDate, (SELECT "
                    "tBreedingPregnancyTest.strDescription FROM tBreedingPregnancyTest INNER JOIN "
                    "tBreedingPregnancy ON tBreedingPregnancyTest.BreedingPregnancyTestIR = "
                    "tBreedingPregnancy.refBreedingPregnancyTestID WHERE "
                    "tBreedingPregnancy.refBreedingID = tBreeding.BreedingIR ORDER BY "
                    "tBreedingPregnancy.dteDate DESC, tBreedingPregnancy.BreedingPregnancyIR DESC "
                    "LIMIT 1) AS LastTestDescription FROM ") +
                kRecordFrom +
                QStringLiteral(" WHERE tBreeding.BreedingIR IN (%1) ORDER BY tHorse.strName, "
                               "tBreeding.BreedingIR")
                    .arg(in));
        case BreedingReport::MareStatus:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                QStringLiteral(", tBreeding.refMareID, tHorse.strName AS strMare, "
                               "tBreeding.strStallion, tBreedingStatus.strDescription AS "
                               "BreedingStatus, tBreeding.memNotes FROM ") +
                kRecordFrom +
                QStringLiteral(" WHERE tBreeding.BreedingIR IN (%1) ORDER BY tHorse.strName, "
                               "tBreeding.BreedingIR")
                    .arg(in));
        // Here the IN list holds mare ids, so the report covers every season of the chosen mares,
        // ordered by season within each mare.
        case BreedingReport::StudRecord:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                QStringLiteral(", tBreeding.strSeason, tBreeding.refMareID, tHorse.strName AS "
                               "strMare, tBreeding.strStallion, ") +
                kLastService +
                QStringLiteral(" AS LastServiceDate, tBreeding.strFoalName, tColour.strDescription "
                               "AS Colour, tGender.strDescription AS Gender, tBreeding.BreedingIR "
                               "FROM ") +
                kRecordFrom +
                QStringLiteral(" WHERE tBreeding.refMareID IN (%1) ORDER BY tHorse.strName, "
                               "tBreeding.refMareID, tBreeding.strSeason, tBreeding.BreedingIR")
                    .arg(in));
        // Ordered by due date first, unlike the other reports, which order by name.
        case BreedingReport::ExpectedFoalingDates:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                QStringLiteral(", tBreeding.refMareID, tHorse.strName AS strMare, "
                               "tBreeding.strStallion, tBreeding.dteDueDate FROM tBreeding LEFT "
                               "JOIN tHorse ON tBreeding.refMareID = tHorse.HorseIR WHERE "
                               "tBreeding.BreedingIR IN (%1) ORDER BY tBreeding.dteDueDate, "
                               "tHorse.strName")
                    .arg(in));
        case BreedingReport::Weaning:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                QStringLiteral(", tBreeding.strFoalName AS FoalName, tColour.strDescription AS "
                               "FoalColour, tGender.strDescription AS FoalGender, "
                               "tBreeding.refMareID, tHorse.strName AS strMare, "
                               "tBreeding.strStallion, tBreeding.dteDOB, tBreeding.dteWeaningDate "
                               "FROM ") +
                kRecordFrom +
                QStringLiteral(" WHERE tBreeding.BreedingIR IN (%1) ORDER BY tBreeding.strFoalName")
                    .arg(in));
        // Joins the mare's owners, so a mare with two owners appears under each with that owner's
        // percentage. This case and Stud Share are the only ones that bind the season; the others
        // select by key alone.
        case BreedingReport::MareStatusByOwner:
            return ReportQuery(
                QStringLiteral("SELECT ") + company + QStringLiteral(", tOwner.OwnerIR, ") +
                    ownerName() +
                    QStringLiteral(" AS Owner, tHorseOwner.dblPercentage, tBreeding.refMareID, "
                                   "tHorse.strName AS strMare, tBreeding.strStallion, "
                                   "tBreedingStatus.strDescription AS BreedingStatus, "
                                   "tBreeding.memNotes FROM ") +
                    kRecordFrom +
                    QStringLiteral(
                        " JOIN tHorseOwner ON tHorse.HorseIR = tHorseOwner.refHorseID JOIN tOwner "
                        "ON tOwner.OwnerIR = tHorseOwner.refOwnerID WHERE tBreeding.strSeason = ? "
                        "AND tOwner.OwnerIR IN (%1) GROUP BY tOwner.OwnerIR, Owner, "
                        "tHorseOwner.dblPercentage, tBreeding.refMareID, tHorse.strName, "
                        "tBreeding.strStallion, tBreedingStatus.strDescription, tBreeding.memNotes "
                        "ORDER BY Owner, tOwner.OwnerIR, tHorse.strName")
                        .arg(in),
                {season});
        // The IN list holds stallion horse ids, and only share rows of the given season are kept.
        case BreedingReport::StudShare:
            return ReportQuery(
                QStringLiteral("SELECT ") + company +
                    QStringLiteral(
                        ", tHorse.HorseIR, tHorse.strName AS HorseName, "
                        "tBreedingStallion.strSeason, "
                        "tBreedingStallion.intShare, tBreedingStallion.strShareHolder, "
                        "tBreedingStallion.strMareName, tBreedingStallion.strOwner, "
                        "tBreedingStallion.dteDate FROM tBreedingStallion INNER JOIN tHorse ON "
                        "tBreedingStallion.refHorseID = tHorse.HorseIR WHERE tHorse.HorseIR IN "
                        "(%1) AND tBreedingStallion.strSeason = ? ORDER BY tHorse.strName, "
                        "tBreedingStallion.strSeason, tBreedingStallion.intShare")
                        .arg(in),
                {season});
    }
    // A report id not handled above gives a default ReportQuery.
    return {};
}

}  // namespace

ReportQuery BreedingReportStatement(BreedingReport report, const std::vector<qint64>& keys,
                                    const QString& season) {
    // The chosen keys must match the report's IN list: breeding keys, mare ids for Stud Record,
    // owner ids or stallion ids.
    return breedingStatement(report, KeyList(keys), season);
}

ReportQuery AllBreedingReportStatement(BreedingReport report, const QString& season) {
    // Breeding keys are the default; the cases below switch to the key each report's IN list
    // expects. Reports that do not bind the season then cover every season: for example, Detailed
    // Breeding gets every breeding record.
    const char* keys = "SELECT tBreeding.BreedingIR FROM tBreeding";
    switch (report) {
        case BreedingReport::StudRecord:
            keys = "SELECT tBreeding.refMareID FROM tBreeding";
            break;
        case BreedingReport::MareStatusByOwner:
            keys = "SELECT tOwner.OwnerIR FROM tOwner";
            break;
        case BreedingReport::StudShare:
            keys = "SELECT tBreedingStallion.refHorseID FROM tBreedingStallion";
            break;
        default:
            break;
    }
    return breedingStatement(report, QLatin1String(keys), season);
}

std::vector<std::pair<qint64, QString>> OestrusChoices(Database& db, const QString& season) {
    // Only the season's records that have at least one activity, since a record without activities
    // would give an oestrus chart with no marks.
    Query q(db,
            QStringLiteral(
                "SELECT tBreeding.BreedingIR, tHorse.strName FROM tBreeding LEFT JOIN tHorse ON "
                "tBreeding.refMareID = tHorse.HorseIR WHERE tBreeding.strSeason = ? AND EXISTS "
                "(SELECT 1 FROM tBreedingActivity WHERE tBreedingActivity.refBreedingID = "
                "tBreeding.BreedingIR) ORDER BY tHorse.strName, tBreeding.BreedingIR"),
            {season});
    q.exec();
    std::vector<std::pair<qint64, QString>> rows;
    while (q.next()) {
        rows.emplace_back(q.lng(0), q.str(1));
    }
    return rows;
}

void FillOestrusReport(Database& db, qint64 breedingId, const QString& season) {
    struct Activity {
        QString mare;
        QString abbreviation;
        QString date;
    };
    // The year after the season, padded to four digits. A season that is not a number reads as 0,
    // so the next year becomes "0001".
    const QString next =
        QStringLiteral("%1").arg(season.trimmed().toInt() + 1, 4, 10, QLatin1Char('0'));
    // The bounds are compared as text in the year/month/day form that the mid() calls below read.
    // Day 00 and day 32 sit below and above every real day, so the range takes in all of the
    // season's August through all of the next January.
    Query read(
        db,
        QStringLiteral("SELECT tHorse.strName, tBreedingActivityType.strAbbreviation, "
                       "tBreedingActivity.dteDate FROM ((tBreedingActivity INNER JOIN tBreeding ON "
                       "tBreedingActivity.refBreedingID = tBreeding.BreedingIR) INNER JOIN "
                       "tBreedingActivityType ON tBreedingActivity.refBreedingActivityTypeID = "
                       "tBreedingActivityType.BreedingActivityTypeIR) INNER JOIN tHorse ON "
                       "tBreeding.refMareID = tHorse.HorseIR WHERE tBreeding.BreedingIR = ? AND "
                       "tBreedingActivity.dteDate BETWEEN ? AND ? GROUP BY tHorse.strName, "
                       "tBreedingActivityType.strAbbreviation, tBreedingActivity.dteDate "
                       "ORDER BY tBreedingActivity.dteDate, tBreedingActivityType.strAbbreviation"),
        {breedingId, season + QStringLiteral("/08/00"), next + QStringLiteral("/01/32")});
    read.exec();
    // Ordered by date, so walking the list in order fills the months in sequence.
    std::vector<Activity> activities;
    while (read.next()) {
        activities.push_back({read.str(0), read.str(1), read.str(2)});
    }

    // The six month rows, in order; each row's intMonthOrder is its position plus one.
    static const struct {
        const char* number;
        const char* name;
    } kMonths[] = {{"08", "August"},   {"09", "September"}, {"10", "October"},
                   {"11", "November"}, {"12", "December"},  {"01", "January"}};
    // Four fixed columns plus strDay01 to strDay31 make 35 columns, each given one "?" below.
    QStringList columns = {QStringLiteral("strMareName"), QStringLiteral("strMonth"),
                           QStringLiteral("intMonthOrder"), QStringLiteral("strSeason")};
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("strDay%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
    }

    Transaction tx(db);
    // The table is cleared first, so it holds only the last report's rows, and the clear and
    // refill commit together.
    execSql(db, QStringLiteral("DELETE FROM tmpOestrusReport"));
    Query insert(db,
                 QStringLiteral("INSERT INTO tmpOestrusReport (%1) VALUES (%2)")
                     .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    size_t current = 0;
    while (current < activities.size()) {
        // Each pass writes all six month rows for the mare, including empty months. An activity a
        // pass cannot place starts another pass. For example, a second activity on an August day
        // that is already filled is skipped because the day counter has moved on; the next pass
        // places it, which writes six more rows for the same mare.
        const size_t passStart = current;
        const QString mare = activities[current].mare;
        for (int m = 0; m < 6; ++m) {
            // 31 null values; any day not filled is bound as null.
            QVariantList days(31);
            for (int d = 1; d <= 31 && current < activities.size(); ++d) {
                const Activity& a = activities[current];
                // The next activity belongs to a later month, so this month's row is complete.
                if (a.date.mid(5, 2) != QLatin1String(kMonths[m].number)) {
                    break;
                }
                if (a.date.mid(8, 2) == QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'))) {
                    days[d - 1] = a.abbreviation;
                    ++current;
                }
            }
            // Bound in the order of the columns list: mare, month name, month order 1 to 6,
            // season, then the 31 days.
            insert.bind(mare).bind(QLatin1String(kMonths[m].name)).bind(m + 1).bind(season);
            for (const QVariant& day : days) {
                insert.bind(day);
            }
            insert.exec();
        }
        if (current == passStart) {
            // A date no month row can hold (a day 00 or 32) would never be
            // placed: leave it out rather than pass over it for ever.
            ++current;
        }
    }
    tx.commit();
}

ReportQuery OestrusReportStatement() {
    // Reads only what FillOestrusReport last wrote, ordered by month and then by OestrusReportIR.
    return ReportQuery(
        QStringLiteral("SELECT tmpOestrusReport.*, ") + CompanyColumnsSql() +
        QStringLiteral(" FROM tmpOestrusReport ORDER BY tmpOestrusReport.intMonthOrder, "
                       "tmpOestrusReport.OestrusReportIR"));
}

}  // namespace kelvo
