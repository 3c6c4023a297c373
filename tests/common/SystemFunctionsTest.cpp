/*
 * Table-driven checks of the small helpers: dropping amounts under a cent, padding codes to five
 * digits, rewriting typed amounts with two decimals in the default locale, reading null values,
 * centring, and writing and reading dates. Each row is streamed into the failure message so a
 * failing row is named.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "common/SystemFunctions.h"

namespace kelvo::test {
namespace {

TEST(SystemFunctions, ZeroIfNegligible) {
    // Magnitudes below 0.01 become zero, including -0.005 and -0.0099999, while exactly 0.01 and
    // -0.01 are kept.
    const std::pair<double, double> cases[] = {
        {0.009, 0.0}, {-0.005, 0.0}, {0.01, 0.01},      {-0.01, -0.01},
        {0.0, 0.0},   {5.0, 5.0},    {-0.0099999, 0.0},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ZeroIfNegligible(in), out) << in;
    }
}

TEST(SystemFunctions, ZeroPad5) {
    // Blanks are trimmed before padding, an empty string becomes 00000, and text longer than five
    // characters is kept whole, not cut.
    const std::pair<const char*, const char*> cases[] = {
        {"123", "00123"}, {"  45 ", "00045"},   {"12345", "12345"},
        {"7", "00007"},   {"123456", "123456"}, {"", "00000"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ZeroPad5(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    }
    EXPECT_EQ(ZeroPad5(qint64(100000)), "100000");
}

TEST(SystemFunctions, FormatAmountText) {
    // Text that is no amount, or that cannot be held as a finite double, turns into 0.00 instead
    // of being refused. Exponent forms such as 1e3 are read, and -0.001 rounds to 0.00 with no
    // minus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"1234.5", "1,234.50"},
        {"abc", "0.00"},
        {"", "0.00"},
        {"  12 ", "12.00"},
        {"1,500.00", "1,500.00"},
        {"-3.456", "-3.46"},
        {"1e3", "1,000.00"},
        {"12abc", "0.00"},
        {"-0.001", "0.00"},
        {"1234567.891", "1,234,567.89"},
        // Thousands separators only between groups of three digits.
        {"1,5", "0.00"},
        {"15,00", "0.00"},
        {"1,5000", "0.00"},
        {",100", "0.00"},
        {"1,500", "1,500.00"},
        {"-1,234.5", "-1,234.50"},
        // Long numbers are read whole.
        {"1,000,000,000,000", "1,000,000,000,000.00"},
        {"1000000000000.25", "1,000,000,000,000.25"},
        // Too large for a double, or no number at all.
        {"1e400", "0.00"},
        {"inf", "0.00"},
        {"nan", "0.00"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(FormatAmountText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    }
}

TEST(SystemFunctions, FormatAmountFollowsTheLocale) {
    // Saved and restored so the German default does not reach later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatAmountText("1234,5"), "1.234,50");
    EXPECT_EQ(FormatAmountText("1.234,5"), "1.234,50");
    EXPECT_EQ(FormatAmountText("1.5,0"), "0,00");       // a separator out of place
    EXPECT_EQ(FormatAmountText("1500.5"), "1.500,50");  // the plain form the program writes
    QLocale::setDefault(saved);
}

TEST(SystemFunctions, NullReads) {
    EXPECT_EQ(NullToZero(QVariant()), 0.0);
    // A typed null Double reads as 0.0, just as an invalid QVariant does. A non-string value such
    // as 12 is turned into its text.
    EXPECT_EQ(NullToZero(QVariant(QMetaType(QMetaType::Double))), 0.0);
    EXPECT_EQ(NullToZero(QVariant(2.5)), 2.5);
    EXPECT_EQ(NullToEmpty(QVariant()), "");
    EXPECT_EQ(NullToEmpty(QVariant(QStringLiteral("x"))), "x");
    EXPECT_EQ(NullToEmpty(QVariant(12)), "12");
}

TEST(SystemFunctions, CentreAndDates) {
    // CentreLeft gives (1000 - 400) / 2 = 300.
    EXPECT_EQ(CentreLeft(1000, 400), 300);
    EXPECT_EQ(CentreTop(900, 300), 200);
    EXPECT_EQ(DateText(QDate(2011, 5, 3)), "2011/05/03");
    // Slash, dash, day-first and month-name forms all read, and single-digit month and day are
    // accepted.
    const std::pair<const char*, QDate> dates[] = {
        {"2011/05/03", QDate(2011, 5, 3)}, {"2011/5/3", QDate(2011, 5, 3)},
        {"2011-05-03", QDate(2011, 5, 3)}, {"03/05/2011", QDate(2011, 5, 3)},
        {"3 May 2011", QDate(2011, 5, 3)},
    };
    for (const auto& [in, out] : dates) {
        auto d = ParseDateText(QString::fromLatin1(in));
        ASSERT_TRUE(d.has_value()) << in;
        EXPECT_EQ(*d, out) << in;
    }
    // Refused: empty text, a thirteenth month, a day past the month's end, words, and a day-first
    // form whose month is out of range.
    for (const char* bad : {"", "2011/13/01", "2011/02/30", "hello", "31/31/2011"}) {
        EXPECT_FALSE(ParseDateText(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

}  // namespace
}  // namespace kelvo::test
