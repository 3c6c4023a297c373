#pragma once
// The horse selection report: horses chosen by prefixes of their pedigree and
// stable data, status, colour, gender and date of birth, with up to four
// columns of the user's choice (crHorseSelection). Every criterion is a
// bound value; a quote, % or _ typed in a criterion matches that character.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "reports/ReportData.h"

namespace kelvo {

enum class HorseStatusFilter { All, Active, Inactive };

struct HorseSelectionCriteria {
    QString name;
    QString dam;
    QString sire;
    QString damSire;
    QString breeder;
    QString location;
    QString districtFoaling;
    QString yearOfBirth;  // a prefix of the date of birth ("20": born 2000-2099)
    bool dobRange = false;
    QString dobFrom;  // yyyy/mm/dd, used when dobRange and no year is typed
    QString dobTo;
    HorseStatusFilter status = HorseStatusFilter::All;
    qint64 colourId = 0;  // 0: any colour
    qint64 genderId = 0;  // 0: any gender
};

// The fields a column can show, in the order their placements are examined.
struct HorseSelectionField {
    const char* box;      // the box caption on the window
    const char* caption;  // the column heading and the name in messages
    const char* name;     // the object name suffix of its placement box
};
constexpr int kHorseSelectionFieldCount = 10;
const std::array<HorseSelectionField, kHorseSelectionFieldCount>& HorseSelectionFields();

// The four columns: an index into HorseSelectionFields() per position, or -1.
struct HorseSelectionColumns {
    std::array<int, 4> field = {-1, -1, -1, -1};
    // The four column headings ("  " for an empty position).
    QStringList headings() const;
};

// Places the fields by the positions typed in their boxes (in the order of
// HorseSelectionFields(); an empty text places nothing). On a position that
// is not 1 to 4, or one already taken, returns no value and sets message.
std::optional<HorseSelectionColumns> PlaceHorseSelectionFields(const QStringList& positions,
                                                               QString* message);

// The message for criteria that cannot run (a year of birth that is not
// digits), or empty.
QString CheckHorseSelectionCriteria(const HorseSelectionCriteria& criteria);

// The statement: company columns, HorseIR, HorseName, Field1 to Field4, by key.
ReportQuery HorseSelectionStatement(const HorseSelectionCriteria& criteria,
                                    const HorseSelectionColumns& columns);

}  // namespace kelvo
