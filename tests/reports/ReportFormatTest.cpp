// Field formats of the layouts, and the SQL pieces that stand for the old
// engine's functions.
#include <QDate>

#include "ReportTestSupport.h"
#include "reports/JetSql.h"
#include "reports/ReportFormat.h"

namespace kelvo::test {
namespace {

// One formatting check: a value, the layout format applied to it and the text expected.
struct FormatCase {
    QVariant value;
    const char* format;
    const char* expected;
};

TEST(ReportFormat, ShowsValuesAsTheirFormatSays) {
    // Numbers round to the format's decimals and a rounded zero loses its sign; text that reads as
    // a number is formatted like one, other text and unreadable dates pass through, and null gives
    // empty. Zero patterns pad to their length but never cut a longer number, any non-zero value
    // is Yes, text dates are rewritten in the given pattern, and an empty format gives the
    // shortest plain number.
    const FormatCase cases[] = {
        {1234.5, "###,##0.00", "1,234.50"},
        {-1526.5, "###,##0.00", "-1,526.50"},
        {-0.004, "###,##0.00", "0.00"},  // never "-0.00"
        {0.005, "###,##0.00", "0.01"},
        {1234567.891, "###,##0", "1,234,568"},
        {1234.5, "0.00", "1234.50"},
        {QStringLiteral("1,500.25"), "###,##0.00", "1,500.25"},
        {QStringLiteral("no amount"), "###,##0.00", "no amount"},
        {QVariant(), "###,##0.00", ""},
        {qint64(12), "00000", "00012"},
        {QStringLiteral("7"), "00000", "00007"},
        {qint64(123456), "00000", "123456"},
        {qint64(1), "Yes/No", "Yes"},
        {qint64(0), "Yes/No", "No"},
        {qint64(-1), "Yes/No", "Yes"},
        {QStringLiteral("2011/05/15"), "yyyy/mm/dd", "2011/05/15"},
        {QStringLiteral("2011/05/15"), "dd mmmm yyyy", "15 May 2011"},
        {QStringLiteral("2011/5/1"), "dd/mm/yyyy", "01/05/2011"},
        {QStringLiteral(""), "yyyy/mm/dd", ""},
        {QStringLiteral("someday"), "yyyy/mm/dd", "someday"},
        {50.0, "", "50"},
        {12.5, "", "12.5"},
        {QStringLiteral("O'Brien \"Jr\""), "", "O'Brien \"Jr\""},
    };
    for (const FormatCase& c : cases) {
        // Each failure names the value and the format, since all cases share one loop.
        EXPECT_EQ(FormatReportValue(c.value, QString::fromLatin1(c.format)),
                  QString::fromUtf8(c.expected))
            << "value " << c.value.toString().toStdString() << " format " << c.format;
    }
}

// ClassifyReportFormat reads a pattern into its decimals, grouping and count of zero digits; a
// word or a pattern with two decimal points is Unknown.
TEST(ReportFormat, TellsUnknownFormatsApart) {
    EXPECT_EQ(ClassifyReportFormat(QStringLiteral("###,##0.00")).decimals, 2);
    EXPECT_TRUE(ClassifyReportFormat(QStringLiteral("###,##0.00")).grouping);
    EXPECT_EQ(ClassifyReportFormat(QStringLiteral("00000")).integerDigits, 5);
    EXPECT_EQ(ClassifyReportFormat(QStringLiteral("currency")).kind,
              ReportFormatStyle::Kind::Unknown);
    EXPECT_EQ(ClassifyReportFormat(QStringLiteral("#.#.#")).kind, ReportFormatStyle::Kind::Unknown);
}

// DbTest supplies db; eval runs an expression as a bare SELECT and returns its single value, so
// the SQL text each helper builds is checked by the database itself.
class JetSqlTest : public DbTest {
  protected:
    QVariant eval(const QString& expression) {
        return scalar(db, QStringLiteral("SELECT ") + expression);
    }
};

// A NULL part adds nothing while the other parts still join in order.
TEST_F(JetSqlTest, ConcatenationTreatsNullAsEmpty) {
    EXPECT_EQ(
        eval(JetConcat({QStringLiteral("'Smith'"), QStringLiteral("' '"), QStringLiteral("NULL")}))
            .toString(),
        QStringLiteral("Smith "));
    EXPECT_EQ(
        eval(JetConcat({QStringLiteral("NULL"), QStringLiteral("', '"), QStringLiteral("'Mr'")}))
            .toString(),
        QStringLiteral(", Mr"));
}

TEST_F(JetSqlTest, NumbersJoinTextAsTheOldEngineWroteThem) {
    // JetNumberText drops a trailing .0 but keeps real decimals: 50.0 gives "50", -2.0 gives "-2",
    // and 33.3333 stays as written; NULL becomes empty, leaving only the "%".
    const std::pair<const char*, const char*> cases[] = {{"50.0", "50%"}, {"12.5", "12.5%"},
                                                         {"100", "100%"}, {"33.3333", "33.3333%"},
                                                         {"-2.0", "-2%"}, {"NULL", "%"}};
    for (const auto& [number, expected] : cases) {
        EXPECT_EQ(
            eval(JetConcat({JetNumberText(QString::fromLatin1(number)), QStringLiteral("'%'")}))
                .toString(),
            QString::fromLatin1(expected))
            << number;
    }
}

TEST_F(JetSqlTest, IIfTakesTheElseBranchForNull) {
    // Conditions are comparisons (both engines take them), the branches of
    // one type: a number shown as text beside a blank.
    const struct {
        const char* condition;
        QString whenTrue;
        const char* whenFalse;
        const char* expected;
    } cases[] = {
        {"1 = 1", QStringLiteral("10"), "0", "10"},
        {"1 = 0", QStringLiteral("10"), "0", "0"},
        {"NULL = 1", QStringLiteral("10"), "0", "0"},
        {"48.5 > 0", JetNumberText(QStringLiteral("48.5")), "' '", "48.5"},
        {"450.0 > 0", JetNumberText(QStringLiteral("450.0")), "' '", "450"},
        {"0.0 > 0", JetNumberText(QStringLiteral("0.0")), "' '", " "},
        {"NULL > 0", JetNumberText(QStringLiteral("NULL")), "' '", " "},
    };
    // A comparison with NULL is neither true nor false, so JetIIf takes the else branch as for a
    // false condition; a zero amount and a NULL amount both leave the blank.
    for (const auto& c : cases) {
        EXPECT_EQ(eval(JetIIf(QString::fromLatin1(c.condition), c.whenTrue,
                              QString::fromLatin1(c.whenFalse)))
                      .toString(),
                  QString::fromLatin1(c.expected))
            << c.condition;
    }
    // JetTrue turns a stored -1 into a condition that holds.
    EXPECT_EQ(
        eval(JetIIf(JetTrue(QStringLiteral("-1")), QStringLiteral("'yes'"), QStringLiteral("'no'")))
            .toString(),
        QStringLiteral("yes"));
}

TEST_F(JetSqlTest, BetweenOnTextDatesIncludesBothEnds) {
    // Arrivals on the day before the month, its first and last days, the day after, and one with
    // no date.
    execSql(db, QStringLiteral("INSERT INTO tHorseArrival (refHorseID, dteDate, bArrival) VALUES "
                               "(1, '2011/04/30', 1), (1, '2011/05/01', 1), (1, '2011/05/31', 1), "
                               "(1, '2011/06/01', 1), (1, '', 1)"));
    // Zero-padded year/month/day text sorts in date order, so BETWEEN on text keeps just the first
    // and last days, 2 rows; the blank sorts before every date and is left out.
    EXPECT_EQ(
        scalar(db,
               QStringLiteral("SELECT count(*) FROM tHorseArrival WHERE dteDate BETWEEN ? AND ?"),
               {QStringLiteral("2011/05/01"), QStringLiteral("2011/05/31")})
            .toInt(),
        2);
}

TEST_F(JetSqlTest, DateAddDaysCountsAcrossMonthsAndYears) {
    struct Case {
        const char* date;
        QVariant days;
        QVariant expected;
    };
    // Cases cross a year end, reach a leap day, go back across a month, and check that NULL days
    // keep the date and an empty date gives NULL.
    const Case cases[] = {
        {"2010/12/25", 10, QStringLiteral("2011/01/04")},
        {"2012/02/28", 1, QStringLiteral("2012/02/29")},
        {"2011/05/15", -30, QStringLiteral("2011/04/15")},
        {"2011/05/15", QVariant(), QStringLiteral("2011/05/15")},  // no frequency: the day itself
        {"", 7, QVariant()},                                       // no date: no due date
    };
    for (const Case& c : cases) {
        // The two ? placeholders bind in order: the date text, then the number of days.
        const QVariant got = scalar(
            db,
            QStringLiteral("SELECT ") + JetDateAddDays(QStringLiteral("?"), QStringLiteral("?")),
            {QString::fromUtf8(c.date), c.days});
        // Nullness is compared first, since a NULL result has no text to compare.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.date;
        if (!c.expected.isNull()) {
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.date;
        }
    }
}

TEST_F(JetSqlTest, LastInOrderIsTheLastRowInThatOrder) {
    // Entered out of order: the arrival typed last is not the latest one.
    execSql(db,
            QStringLiteral(
                "INSERT INTO tHorseArrival (refHorseID, dteDate, bArrival) VALUES "
                "(1, '2011/04/10', 1), (1, '2011/01/05', 1), (1, '', 1), (2, '2010/12/01', 1)"));
    // Builds a subquery taking the last dteDate of the rows matching the filter in dteDate order;
    // the blank sorts first and horse 2's row is filtered out, so horse 1 gets its latest date
    // though it was not typed last.
    const QString last = JetLastInOrder(QStringLiteral("dteDate"), QStringLiteral("tHorseArrival"),
                                        QStringLiteral("refHorseID = ?"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT ") + last, {1}).toString(),
              QStringLiteral("2011/04/10"));
    // Horse 3 has no rows, so the value is NULL.
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT ") + last, {3}).isNull());
}

}  // namespace
}  // namespace kelvo::test
