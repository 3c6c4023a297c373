/*
 * Checks that typed money text is read into whole cents under a chosen default locale, that each
 * refusal carries its MoneyError kind, and that the message for each kind names the field and
 * quotes examples in the locale's form. Each test saves the default QLocale, sets its own, and
 * puts the saved one back at the end so later tests see the locale unchanged.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "common/Money.h"

namespace kelvo::test {
namespace {

// Typed amounts read to whole cents in the program's English locale: digits,
// thousands separators between groups of three only, at most two decimals.
TEST(Money, ReadsTypedAmountsStrictlyToCents) {
    // A default-constructed QLocale holds the current default. EXPECT failures do not leave the
    // test, so the restore at the end is still reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* typed;
        // nullopt where the text must be refused; it is compared whole with what ParseMoneyCents
        // returns.
        std::optional<qint64> cents;
        MoneyError error;
    };
    // The edges: 1,000,000,000.00 is 100000000000 cents and accepted, 1000000000.01 is one cent
    // over and TooLarge, and a 23-digit number is TooLarge rather than NotANumber.
    const Case cases[] = {
        {"1,500.50", 150050, MoneyError::None},
        {"1500.5", 150050, MoneyError::None},
        {"480", 48000, MoneyError::None},
        {" 480 ", 48000, MoneyError::None},
        {"0", 0, MoneyError::None},
        {"0.00", 0, MoneyError::None},
        {"-5", -500, MoneyError::None},
        {".5", 50, MoneyError::None},
        {"1,234,567.89", 123456789, MoneyError::None},
        {"1,000,000,000.00", Q_INT64_C(100000000000), MoneyError::None},
        {"12abc", std::nullopt, MoneyError::NotANumber},
        {"1.2.3", std::nullopt, MoneyError::NotANumber},
        {"5OO", std::nullopt, MoneyError::NotANumber},
        {"5-", std::nullopt, MoneyError::NotANumber},
        {"nan", std::nullopt, MoneyError::NotANumber},
        {"inf", std::nullopt, MoneyError::NotANumber},
        {"0x10", std::nullopt, MoneyError::NotANumber},
        {",5", std::nullopt, MoneyError::NotANumber},
        {"1,5", std::nullopt, MoneyError::NotANumber},
        {"1,50,000", std::nullopt, MoneyError::NotANumber},
        {"1500.", std::nullopt, MoneyError::NotANumber},
        {"1e3", std::nullopt, MoneyError::NotANumber},
        {"+5", std::nullopt, MoneyError::NotANumber},
        {"", std::nullopt, MoneyError::NotANumber},
        {"   ", std::nullopt, MoneyError::NotANumber},
        {"1.234", std::nullopt, MoneyError::TooManyDecimals},
        {"0.001", std::nullopt, MoneyError::TooManyDecimals},
        {"1000000000.01", std::nullopt, MoneyError::TooLarge},
        {"99999999999999999999999", std::nullopt, MoneyError::TooLarge},
    };
    for (const Case& c : cases) {
        // Seeded with TooLarge, so for every case except the TooLarge ones a call that leaves the
        // out-parameter untouched fails the next check.
        MoneyError error = MoneyError::TooLarge;
        EXPECT_EQ(ParseMoneyCents(QString::fromLatin1(c.typed), &error), c.cents) << c.typed;
        EXPECT_EQ(error, c.error) << c.typed;
    }
    QLocale::setDefault(before);
}

// A locale writing "1.500,50" is read in its own form and in the plain form.
TEST(Money, ReadsTheUsersLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ParseMoneyCents("1.500,50"), 150050);
    EXPECT_EQ(ParseMoneyCents("1500,5"), 150050);
    EXPECT_EQ(ParseMoneyCents("1500.50"), 150050);
    // With the comma as the decimal mark, "1,5" reads as 1.50, while "1,234" has three digits
    // after that mark and yields no value.
    EXPECT_EQ(ParseMoneyCents("1,5"), 150);
    EXPECT_EQ(ParseMoneyCents("1,234"), std::nullopt);
    QLocale::setDefault(before);
}

// Messages follow the default locale's number form, which is why the examples read 1,500.00 under
// the English locale set here.
TEST(Money, MessagesNameTheField) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(MoneyErrorMessage("Amount", MoneyError::NotANumber),
              "Amount must be a number, such as 1,500.00.");
    EXPECT_EQ(MoneyErrorMessage("Current Balance", MoneyError::TooManyDecimals),
              "Current Balance takes at most two decimals, such as 1,500.50.");
    EXPECT_EQ(MoneyErrorMessage("Amount", MoneyError::TooLarge),
              "Amount is too large: the largest amount accepted is 1,000,000,000.00.");
    EXPECT_EQ(AmountNotPositiveMessage(), "Amount must be more than 0.00.");
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace kelvo::test
