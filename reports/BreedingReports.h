#pragma once
// The stud's reports on its breeding records: the statements of the seven
// reports made for chosen mares, foals, owners or stallions of a season, the
// lists to choose them from, and the month-by-day grid of a mare's breeding
// activities (tmpOestrusReport).

#include <QString>
#include <vector>

#include "reports/ReportData.h"

namespace kelvo {

class Database;

enum class BreedingReport {
    DetailedBreeding = 1,
    MareStatus = 2,
    StudRecord = 3,
    ExpectedFoalingDates = 4,
    Weaning = 5,
    MareStatusByOwner = 6,
    StudShare = 7,
};

// What the selection list offers.
enum class BreedingListKind {
    SeasonRecords = 1,  // the season's breeding records, by mare
    Mares = 2,          // every mare with a breeding record (any season)
    Foals = 3,          // the season's named foals
    Owners = 4,         // owners of mares with a record in the season
    Stallions = 5,      // stallions with shares in the season
};

struct BreedingReportInfo {
    BreedingReport report;
    const char* option;   // the console's option
    const char* caption;  // the selection dialog's caption
    BreedingListKind list;
    bool usesSeason;         // false: the season box is hidden
    const char* definition;  // "crBrdMareStatus"
};

// nullptr for a number outside 1 to 7.
const BreedingReportInfo* FindBreedingReport(int reportId);

struct BreedingChoice {
    qint64 id = 0;  // the key the report takes
    QString code;   // the second key as five digits ("" where there is none)
    QString name;
};
// The rows of the selection list for a season. Throws DbError.
std::vector<BreedingChoice> BreedingChoices(Database& db, BreedingListKind kind,
                                            const QString& season);
// The same for every record, mare, owner or stallion (the report run on its
// own): every record of every season; by owner and stud shares, the season.
ReportQuery AllBreedingReportStatement(BreedingReport report, const QString& season);

// The statement of a report for the chosen keys (integer keys only).
ReportQuery BreedingReportStatement(BreedingReport report, const std::vector<qint64>& keys,
                                    const QString& season);

// The season's breeding records that have activities, by mare name: (key, mare).
std::vector<std::pair<qint64, QString>> OestrusChoices(Database& db, const QString& season);

// Rewrites tmpOestrusReport for one breeding record and season: for each pass
// over the record's activities from August of the season to January of the
// next year, six rows (August to January) with the activity's abbreviation in
// the field of its day. A pass places one activity per day; a second
// activity on a day starts the next pass. One transaction. Throws DbError.
void FillOestrusReport(Database& db, qint64 breedingId, const QString& season);

// The chart's statement: the grid in month order with the company columns.
ReportQuery OestrusReportStatement();

}  // namespace kelvo
