#pragma once
// What the charge, credit and receipt windows of the debtors menu share
// without any widget: the choice lists they offer, loading a price-list item
// into a charge, the stakes rule and the checks an entry must pass before it
// is posted.

#include <QString>
#include <optional>
#include <vector>

namespace kelvo {

class Database;

// One entry of a drop-down list: the text shown and the key remembered.
struct ChoiceEntry {
    qint64 key = 0;
    QString text;
};

// Price-list items that are horse charges (bOwnerCharge not set), by
// description.
std::vector<ChoiceEntry> HorseChargeItems(Database& db);
// Price-list items that are owner charges (bOwnerCharge set), by description.
std::vector<ChoiceEntry> OwnerChargeItems(Database& db);
// Every horse, active or not, by name.
std::vector<ChoiceEntry> HorsesByName(Database& db);
// Every owner by surname, shown as "Surname, First name" (only the surname
// when the first name is empty).
std::vector<ChoiceEntry> OwnersBySurname(Database& db);

// The price-list item the stakes window charges.
inline constexpr qint64 kStakesItemKey = 2;
// tCompany.dblStakes of the first company row; 0 when there is none.
double StakesPercentage(Database& db);
// The commission on race winnings: winnings x percentage / 100 when the
// percentage is above 1, else winnings x percentage (10 and 0.1 both take a
// tenth).
double StakesAmount(double winnings, double stakesPercentage);

// The windows whose entries are checked before posting.
enum class EntryWindow {
    HorseChargeSingle,  // ChargeHorseSingle
    HorseChargeMany,    // ChargeHorseMany
    HorseStakes,        // ChargeHorseStakes
    OwnerCharge,        // ChargeOwnerSingle
    OwnerCredit,        // CreditOwnerSingle
    HorseCredit,        // CreditHorseSingle
    Receipt,            // ReceiptsOwner
};

// What the user entered, as far as the checks look at it.
struct EntryToCheck {
    qint64 itemKey = 0;     // the chosen price-list item (unused by stakes and receipts)
    qint64 subjectKey = 0;  // the horse or owner (unused by the many-horse window)
    QString description;
    QString amountText;  // the amount as typed
};

// The field a check refused.
enum class EntryField { None, Item, Subject, Description, Amount };

// Runs the window's checks in their order and returns the first failure's
// message, or empty text when the entry may be posted: the item is chosen,
// the horse or owner is chosen, the description is not blank, the amount is
// an amount (ParseMoneyCents; the message names "Amount" and the form
// expected) and more than 0.00 ("Amount must be more than 0.00."). *failed,
// when given, tells the field refused.
QString CheckEntry(EntryWindow window, const EntryToCheck& entry, EntryField* failed = nullptr);

// The amount of a charge raised with a health or training record, as typed:
// empty text when it may be posted, else the refusal (as CheckEntry's).
QString CheckChargeAmount(const QString& amountText);

// What a posting window's status line tells after "&Accept":
// "Posted 480.00 + VAT to DANCING SABRE: 3 owners." ("+ VAT" when the item
// bears VAT; "1 owner", "no owner charged"); a credit reads "Posted a credit
// of 90.00 to ...".
QString PostedHorseEntryStatus(bool credit, double amount, bool vat, const QString& horse,
                               int owners);
// "Posted 150.00 + VAT to Smith, John." / "Posted a credit of 150.00 to Smith, John."
QString PostedOwnerEntryStatus(bool credit, double amount, bool vat, const QString& owner);
// "Posted a receipt of 500.00 from Smith, John."
QString PostedReceiptStatus(double amount, const QString& owner);

// The question asked before charging a horse that is not active.
QString InactiveHorseQuestion(const QString& horseName);
inline QString InactiveHorseTitle() {
    return QStringLiteral("Warning");
}

// What the interest and recurring-charges runs report when they are done.
inline QString ProcessCompletedMessage() {
    return QStringLiteral("Process completed successfully.");
}

}  // namespace kelvo
