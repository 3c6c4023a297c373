#pragma once
// Amounts of money as a user types them: read strictly, to whole cents.
// (Included by common/Money.h.)

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kelvo {

// Why a typed amount is no amount.
enum class MoneyError {
    None,
    NotANumber,      // empty, letters, stray signs or separators ("12abc", "1,5", "5-")
    TooManyDecimals,  // "1.234"
    TooLarge,        // beyond kLargestMoneyCents either way
};

// The largest amount, either way, a posting or a balance takes: one thousand
// million, in cents.
inline constexpr qint64 kLargestMoneyCents = Q_INT64_C(100000000000);

// Reads a typed amount to whole cents. Accepted: an optional leading minus,
// digits with or without the user's locale's thousands separators (between
// groups of three digits only: "1,500", not "1,5"), then optionally the
// locale's decimal point and one or two digits ("1,500.50", "1500.5", "480",
// ".5"). The plain form the program writes ("1500.50") is read in any locale.
// Spaces around the text are ignored. Anything else (letters, "1.2.3", "5-",
// "nan", "0x10", ",5", an empty text) is no amount: no value, and *error says
// why.
std::optional<qint64> ParseMoneyCents(const QString& text, MoneyError* error = nullptr);

// The message that refuses a typed amount, naming the field:
// "Amount must be a number, such as 1,500.00."
// "Amount takes at most two decimals, such as 1,500.50."
// "Amount is too large: the largest amount accepted is 1,000,000,000.00."
QString MoneyErrorMessage(const QString& caption, MoneyError error);

// A posting of nothing is refused: "Amount must be more than 0.00."
QString AmountNotPositiveMessage();

// Cents as a double amount (12345 -> 123.45).
inline double CentsToAmount(qint64 cents) {
    return double(cents) / 100.0;
}

}  // namespace kelvo
