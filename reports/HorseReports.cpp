/*
 * Builds the SQL of each horse-and-date report and describes the eight reports in a static table.
 * FindHorseReport looks a report up by its number; horseStatement picks the SQL for the report,
 * puts the horse keys into the text of an IN list and binds only the period's two ends as
 * positional parameters. The two public functions differ only in those keys: a list of the chosen
 * horses' integer keys, or a sub-select of every horse's key. The health reports join four
 * SELECTs, one per kind of treatment, each with its own pair of dates.
 */
#include "reports/HorseReports.h"

#include <iterator>

#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// fromDays and toDays give the default period relative to today: DailyTraining's -60 to 0 is the
// last sixty days up to today, HealthReminder's 0 to 7 the coming week. Reports that take no dates
// have zeros here. Each caption suffix starts with a space.
const HorseReportInfo kReports[] = {
    {HorseReport::BlankDailyTraining, "crBlankDailyTraining", " Blank Daily Training Report", false,
     0, 0},
    {HorseReport::DailyTraining, "crDailyTraining", " Daily Training Report", true, -60, 0},
    {HorseReport::TrainingForecast, "crDailyTrainingForecast", " Training Forecast Report", true, 0,
     60},
    {HorseReport::HealthReminder, "crHealthReminder", " Health Reminder Report", true, 0, 7},
    {HorseReport::HealthHistory, "crHealthHistory", " Health History Report", true, -30, 0},
    {HorseReport::ArrivalDeparture, "crHorseArrivalDeparture", " Horse Arrival / Departure Report",
     true, -30, 0},
    {HorseReport::Passport, "crHorsePassport", " Horse Passport Details Report", false, 0, 0},
    {HorseReport::Leavings, "crLeavings", " Feed and Leavings Report", true, -30, 0},
};

// Training activities or forecasts: by horse, date and track; a record
// without a track is listed with an empty track.
QString trainingStatement(const QString& table, const QString& keys) {
    // Each .arg replaces every %1 in its piece, so the table name fills all its places. The WHERE
    // test on tHorse.HorseIR drops records whose horse is missing, although the join to tHorse is
    // a LEFT JOIN.
    return QStringLiteral(
               "SELECT %1.dteDate, tHorse.strName AS horse, "
               "tTrack.strDescription AS strTrack, %1.strDescription, ")
               .arg(table) +
           CompanyColumnsSql() +
           QStringLiteral(
               " FROM (%1 LEFT JOIN tHorse ON tHorse.HorseIR = %1.refHorseID) "
               "LEFT JOIN tTrack ON %1.refTrackID = tTrack.TrackIR "
               "WHERE %1.dteDate BETWEEN ? AND ? AND tHorse.HorseIR IN (%2) "
               "ORDER BY tHorse.strName, %1.dteDate, tTrack.strDescription")
               .arg(table, keys);
}

// One SELECT of a health report for a kind of treatment.
QString healthSelect(const QString& kind, bool reminder, const QString& keys) {
    // For kind "Dental" these give the tables tHorseHealthDental and tHealthDental, and the
    // catalogue key column HealthDentalIR.
    const QString record = QStringLiteral("tHorseHealth") + kind;
    const QString catalogue = QStringLiteral("tHealth") + kind;
    // The due date is the date the treatment was given plus the catalogue's frequency in days:
    // given on day D with a frequency of 30, it falls due on D + 30.
    const QString due = JetDateAddDays(record + QStringLiteral(".dteDate"),
                                       catalogue + QStringLiteral(".lngDaysFrequency"));
    QString sql = QStringLiteral("SELECT tHorse.HorseIR AS ID, tHorse.strName AS HORSE, ") +
                  CompanyColumnsSql() +
                  QStringLiteral(", %1.dteDate AS DateImplemented, ").arg(record);
    // Only the reminder has a DueDate column; each UNION ALL below joins selects built with the
    // same flag, so their columns match.
    if (reminder) {
        sql += due + QStringLiteral(" AS DueDate, ");
    }
    sql += QStringLiteral(
               "%1.strDescription AS HealthDescription, %1.lngDaysFrequency AS "
               "Frequency, '%2' AS HealthType "
               "FROM (%3 LEFT JOIN tHorse ON %3.refHorseID = tHorse.HorseIR) "
               "LEFT JOIN %1 ON %3.refListID = %1.Health%2IR WHERE ")
               .arg(catalogue, kind, record);
    // The reminder picks treatments falling due within the period; the history picks treatments
    // given within it.
    sql += (reminder ? due : record + QStringLiteral(".dteDate")) +
           QStringLiteral(" BETWEEN ? AND ? AND tHorse.HorseIR IN (%1)").arg(keys);
    return sql;
}

ReportQuery healthStatement(bool reminder, const QString& keys, const QString& from,
                            const QString& to) {
    QStringList selects;
    QVariantList values;
    // Two values are appended per SELECT, in the order of its two placeholders, giving eight
    // values for the four parts; UNION ALL keeps every row and the statement has no ORDER BY.
    for (const char* kind : {"Immunisation", "Dental", "Farrier", "Deworming"}) {
        selects << healthSelect(QLatin1String(kind), reminder, keys);
        values << from << to;
    }
    return ReportQuery(selects.join(QStringLiteral(" UNION ALL ")), values);
}

}  // namespace

// A linear search over the eight entries; the pointer returned points into the static table and
// stays valid for the whole run.
const HorseReportInfo* FindHorseReport(int reportId) {
    for (const HorseReportInfo& info : kReports) {
        if (static_cast<int>(info.report) == reportId) {
            return &info;
        }
    }
    return nullptr;
}

namespace {

// keys: the contents of the IN list of horse keys (integer keys or a
// sub-select of keys).
ReportQuery horseStatement(HorseReport report, const QString& keys, const QString& from,
                           const QString& to) {
    switch (report) {
        case HorseReport::BlankDailyTraining:
            // This statement and the passport one have no placeholders, so from and to are not
            // bound and the period has no effect.
            return ReportQuery(QStringLiteral("SELECT tHorse.strName AS HorseName, ") +
                               CompanyColumnsSql() +
                               QStringLiteral(" FROM tHorse WHERE tHorse.HorseIR IN (%1) "
                                              "ORDER BY tHorse.strName, tHorse.HorseIR")
                                   .arg(keys));
        case HorseReport::DailyTraining:
            return ReportQuery(trainingStatement(QStringLiteral("tTrainingHorseActivities"), keys),
                               {from, to});
        case HorseReport::TrainingForecast:
            return ReportQuery(trainingStatement(QStringLiteral("tTrainingHorseForecast"), keys),
                               {from, to});
        case HorseReport::HealthReminder:
            return healthStatement(true, keys, from, to);
        case HorseReport::HealthHistory:
            return healthStatement(false, keys, from, to);
        case HorseReport::ArrivalDeparture:
            // Joined from the horse, but only horses with a movement in the
            // period have a row.
            return ReportQuery(
                QStringLiteral("SELECT tHorse.strName AS HorseName, ") +
                    JetIIf(JetTrue(QStringLiteral("tHorse.bStatus")), QStringLiteral("'Active'"),
                           QStringLiteral("'Inactive'")) +
                    QStringLiteral(" AS CurrentStatus, tHorseArrival.dteDate, ") +
                    JetIIf(JetTrue(QStringLiteral("tHorseArrival.bArrival")),
                           QStringLiteral("'Arrival'"), QStringLiteral("'Departure'")) +
                    QStringLiteral(" AS ArrivalDeparture, ") + CompanyColumnsSql() +
                    QStringLiteral(
                        ", tHorse.HorseIR FROM tHorse LEFT JOIN tHorseArrival ON tHorse.HorseIR = "
                        "tHorseArrival.refHorseID WHERE tHorseArrival.dteDate BETWEEN ? AND ? "
                        "AND tHorse.HorseIR IN (%1) ORDER BY tHorse.strName, tHorseArrival.dteDate")
                        .arg(keys),
                {from, to});
        // HasPassport is "No" when the passport number is null, empty or "0", and "Yes" otherwise.
        case HorseReport::Passport:
            return ReportQuery(
                QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName AS HorseName, "
                               "tHorse.strPassportNumber AS PassportNumber, ") +
                JetIIf(QStringLiteral("IFNULL(tHorse.strPassportNumber, '') NOT IN ('0', '')"),
                       QStringLiteral("'Yes'"), QStringLiteral("'No'")) +
                QStringLiteral(" AS HasPassport, tHorse.dteDOB, tColour.strDescription AS Colour, "
                               "tGender.strDescription AS Gender, tHorse.strSire, tHorse.strDam, "
                               "tHorse.strDamSire, tHorse.strBarcodeNumber, tHorse.strStudBookRef, "
                               "tHorse.strDistrictFoaling, tHorse.strBreeder, ") +
                CompanyColumnsSql() +
                QStringLiteral(" FROM (tHorse LEFT JOIN tColour ON tHorse.refColourID = "
                               "tColour.ColourIR) LEFT JOIN tGender ON tHorse.refGenderID = "
                               "tGender.GenderIR WHERE tHorse.HorseIR IN (%1) "
                               "ORDER BY tHorse.strName, tHorse.HorseIR")
                    .arg(keys));
        // Starts from the leavings records, so only horses with leavings dated within the period
        // appear.
        case HorseReport::Leavings:
            return ReportQuery(
                QStringLiteral("SELECT tHorse.strName AS horse, ") + CompanyColumnsSql() +
                    QStringLiteral(
                        ", tTrainingHorseLeavings.dteDate, tTrainingHorseLeavings.strQty, "
                        "tTrainingHorseLeavings.strDescription FROM tTrainingHorseLeavings "
                        "LEFT JOIN tHorse ON tTrainingHorseLeavings.refHorseID = tHorse.HorseIR "
                        "WHERE tHorse.HorseIR IN (%1) AND tTrainingHorseLeavings.dteDate "
                        "BETWEEN ? AND ? ORDER BY tHorse.strName, tTrainingHorseLeavings.dteDate")
                        .arg(keys),
                {from, to});
    }
    // Reached only for a number outside the enumerators, as from a cast int; it gives an empty
    // query.
    return {};
}

}  // namespace

ReportQuery HorseReportStatement(HorseReport report, const std::vector<qint64>& horses,
                                 const QString& from, const QString& to) {
    // The chosen keys become the text of the IN list.
    return horseStatement(report, KeyList(horses), from, to);
}

ReportQuery AllHorsesReportStatement(HorseReport report, const QString& from, const QString& to) {
    // The sub-select fills the same IN list, so every horse in tHorse is included.
    return horseStatement(report, QStringLiteral("SELECT tHorse.HorseIR FROM tHorse"), from, to);
}

}  // namespace kelvo
