/*
 * Builds the horse selection report: filters on typed prefixes and other criteria, and shows up to
 * four of ten horse fields as the columns Field1 to Field4. PlaceHorseSelectionFields turns the
 * order number typed against each field into HorseSelectionColumns, whose field[i] holds the field
 * index shown in column i + 1, or a negative value when no field is placed there. fieldExpression
 * maps those indexes to SQL, and HorseSelectionStatement appends the WHERE conditions and their
 * values in step, so each placeholder meets its value in order.
 */
#include "reports/HorseSelection.h"

#include "reports/JetSql.h"
#include "reports/ReportStatements.h"

namespace kelvo {

namespace {

// The column expression of each field, in the order of HorseSelectionFields().
QString fieldExpression(int field) {
    // The cases must follow the order of HorseSelectionFields(); an unset column (a negative
    // index) falls to the default, so the column still exists and holds a single space.
    switch (field) {
        case 0:
            return QStringLiteral("tHorse.strSire");
        case 1:
            return QStringLiteral("tHorse.strDam");
        case 2:
            return QStringLiteral("tHorse.strDamSire");
        case 3:
            return QStringLiteral("tHorse.strLocation");
        case 4:
            return QStringLiteral("tHorse.strBreeder");
        case 5:
            return QStringLiteral("tHorse.strDistrictFoaling");
        case 6:
            return JetIIf(JetTrue(QStringLiteral("tHorse.bStatus")), QStringLiteral("'Active'"),
                          QStringLiteral("'Inactive'"));
        case 7:
            // The first four characters of the birth date.
            return JetLeft(QStringLiteral("tHorse.dteDOB"), 4);
        case 8:
            return QStringLiteral("tColour.strDescription");
        case 9:
            return QStringLiteral("tGender.strDescription");
        default:
            return QStringLiteral("' '");
    }
}

}  // namespace

const std::array<HorseSelectionField, kHorseSelectionFieldCount>& HorseSelectionFields() {
    static const std::array<HorseSelectionField, kHorseSelectionFieldCount> fields = {{
        {"Sire", "Sire", "Sire"},
        {"Dam", "Dam", "Dam"},
        {"Sire of Dam", "Sire Of Dam", "DamSire"},
        {"Location", "Location", "Location"},
        {"Breeder", "Breeder", "Breeder"},
        {"District of Foaling", "District Of Foaling", "DistrictFoaling"},
        {"Status", "Status", "Status"},
        {"Year of Birth (eg. 2000)", "Year of birth", "YearOfBirth"},
        {"Colour", "Colour", "Colour"},
        {"Gender", "Gender", "Gender"},
    }};
    return fields;
}

QStringList HorseSelectionColumns::headings() const {
    QStringList out;
    for (const int f : field) {
        // A column with no field gets a heading of two spaces.
        out << (f < 0 ? QStringLiteral("  ")
                      : QString::fromUtf8(HorseSelectionFields()[size_t(f)].caption));
    }
    return out;
}

std::optional<HorseSelectionColumns> PlaceHorseSelectionFields(const QStringList& positions,
                                                               QString* message) {
    HorseSelectionColumns columns;
    // positions is read by field index; texts past the tenth are ignored, and a shorter list
    // leaves the remaining fields unplaced.
    for (int f = 0; f < kHorseSelectionFieldCount && f < positions.size(); ++f) {
        const QString text = positions[f].trimmed();
        if (text.isEmpty()) {
            continue;
        }
        const QString caption = QString::fromUtf8(HorseSelectionFields()[size_t(f)].caption);
        bool numeric = false;
        const int position = text.toInt(&numeric);
        // Only 1 to 4 are accepted, so "5" or "x" rejects the whole placement; message must not be
        // null whenever any text may be invalid or repeated.
        if (!numeric || position < 1 || position > 4) {
            *message = QStringLiteral("Unrecognised order for field '%1'!").arg(caption);
            return std::nullopt;
        }
        // A slot is free while its entry is negative. If Sire and Dam are both given "1", Sire
        // takes slot 0 and Dam is rejected with its own caption in the message.
        if (columns.field[size_t(position - 1)] >= 0) {
            *message = QStringLiteral(
                           "Field '%1' has been assigned an order which is duplicated in another "
                           "field!")
                           .arg(caption);
            return std::nullopt;
        }
        // Gaps are allowed: placing fields at 1 and 3 leaves column 2 blank.
        columns.field[size_t(position - 1)] = f;
    }
    return columns;
}

QString CheckHorseSelectionCriteria(const HorseSelectionCriteria& criteria) {
    const QString year = criteria.yearOfBirth.trimmed();
    // An empty year passes. Digits are tested here because the year is matched as a prefix, so
    // "20" selects every horse born in a year beginning with 20.
    for (const QChar c : year) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return QStringLiteral(
                       "Year of Birth must be digits, the start of a year (eg. 2000, or 20 for "
                       "every horse born in the 2000s), not \"%1\".")
                .arg(year);
        }
    }
    return {};
}

ReportQuery HorseSelectionStatement(const HorseSelectionCriteria& c,
                                    const HorseSelectionColumns& columns) {
    QStringList where;
    QVariantList values;
    // Appending each condition and its value together keeps the placeholders in the order of
    // values.
    auto prefix = [&](const QString& column, const QString& typed) {
        const QString t = typed.trimmed();
        if (!t.isEmpty()) {
            where << QLatin1Char('(') + JetLikePrefix(column) + QLatin1Char(')');
            values << JetLikePrefixValue(t);
        }
    };
    prefix(QStringLiteral("tHorse.strName"), c.name);
    prefix(QStringLiteral("tHorse.strDam"), c.dam);
    prefix(QStringLiteral("tHorse.strSire"), c.sire);
    prefix(QStringLiteral("tHorse.strDamSire"), c.damSire);
    prefix(QStringLiteral("tHorse.strBreeder"), c.breeder);
    prefix(QStringLiteral("tHorse.strLocation"), c.location);
    prefix(QStringLiteral("tHorse.strDistrictFoaling"), c.districtFoaling);
    // A typed year takes priority over the date-of-birth range, which is then ignored.
    if (!c.yearOfBirth.trimmed().isEmpty()) {
        prefix(QStringLiteral("tHorse.dteDOB"), c.yearOfBirth);
    } else if (c.dobRange) {
        where << QStringLiteral("(tHorse.dteDOB >= ? AND tHorse.dteDOB <= ?)");
        values << c.dobFrom << c.dobTo;
    }
    // Any other status filter adds no condition, so active and inactive horses both appear.
    if (c.status == HorseStatusFilter::Active) {
        where << QLatin1Char('(') + JetTrue(QStringLiteral("tHorse.bStatus")) + QLatin1Char(')');
    } else if (c.status == HorseStatusFilter::Inactive) {
        where << QLatin1Char('(') + JetFalse(QStringLiteral("tHorse.bStatus")) + QLatin1Char(')');
    }
    // A zero colour or gender key means no filter on that field.
    if (c.colourId != 0) {
        where << QStringLiteral("(tHorse.refColourID = ?)");
        values << c.colourId;
    }
    if (c.genderId != 0) {
        where << QStringLiteral("(tHorse.refGenderID = ?)");
        values << c.genderId;
    }
    QString sql = QStringLiteral("SELECT ") + CompanyColumnsSql() +
                  QStringLiteral(", tHorse.HorseIR, tHorse.strName AS HorseName");
    // Four field columns are always selected, blank or not.
    for (int i = 0; i < 4; ++i) {
        sql += QStringLiteral(", %1 AS Field%2")
                   .arg(fieldExpression(columns.field[size_t(i)]))
                   .arg(i + 1);
    }
    sql += QStringLiteral(
        " FROM tHorse LEFT JOIN tGender ON tGender.GenderIR = tHorse.refGenderID "
        "LEFT JOIN tColour ON tHorse.refColourID = tColour.ColourIR ");
    // With no criteria at all, every horse is listed, in order of its key.
    if (!where.isEmpty()) {
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    }
    sql += QStringLiteral("ORDER BY tHorse.HorseIR");
    return ReportQuery(sql, values);
}

}  // namespace kelvo
