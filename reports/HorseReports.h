#pragma once
// Statements of the reports made for a chosen set of horses and (for most of
// them) a period: the trainer's blank sheet, daily training, forecast and
// feed and leavings reports, and the horse reports of the Report Console
// (arrivals and departures, passport details, health reminder and history).

#include <QString>
#include <vector>

#include "reports/ReportData.h"

namespace kelvo {

// The reports of the horse-and-date dialog, numbered as its openers ask for them.
enum class HorseReport {
    BlankDailyTraining = 1,
    DailyTraining = 2,
    TrainingForecast = 3,
    HealthReminder = 4,
    HealthHistory = 5,
    ArrivalDeparture = 6,
    Passport = 7,
    Leavings = 8,
};

struct HorseReportInfo {
    HorseReport report;
    const char* definition;     // "crDailyTraining"
    const char* captionSuffix;  // " Daily Training Report"
    bool usesDates;             // false: the period is hidden and ignored
    int fromDays;               // the period at start, in days from today
    int toDays;
};

// The report's description; nullptr for a number outside 1 to 8.
const HorseReportInfo* FindHorseReport(int reportId);

// The statement of a report for the given horses (integer keys only) and the
// period from..to (yyyy/mm/dd texts, both ends included; ignored by the
// reports without dates).
ReportQuery HorseReportStatement(HorseReport report, const std::vector<qint64>& horses,
                                 const QString& from, const QString& to);
// The same for every horse of the yard (the report run on its own).
ReportQuery AllHorsesReportStatement(HorseReport report, const QString& from, const QString& to);

}  // namespace kelvo
