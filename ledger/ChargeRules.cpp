/*
 * Supplies what the debtors' charge, credit and receipt windows need without widgets: drop-down
 * lists read from tGL, tHorse and tOwner, the stakes percentage and commission, the checks an
 * entry must pass, and the status and warning texts. Each list function runs one query and copies
 * key and text in the query's order. CheckEntry picks the checks that apply to the window and
 * stops at the first failure. It hands the amount to CheckChargeAmount, which the health and
 * training records also call directly.
 */
#include "ledger/ChargeRules.h"

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

// Splits the price list by bOwnerCharge. Equal descriptions fall back to key order, so the list
// keeps the same order from one load to the next.
std::vector<ChoiceEntry> itemsOfKind(Database& db, bool ownerCharge) {
    std::vector<ChoiceEntry> out;
    Query q(db,
            QStringLiteral("SELECT GLIR, strDescription FROM tGL WHERE bOwnerCharge = ? "
                           "ORDER BY strDescription, GLIR"),
            {yesNo(ownerCharge)});
    q.exec();
    while (q.next()) {
        out.push_back({q.lng(0), q.str(1)});
    }
    return out;
}

}  // namespace

std::vector<ChoiceEntry> HorseChargeItems(Database& db) {
    return itemsOfKind(db, false);
}

std::vector<ChoiceEntry> OwnerChargeItems(Database& db) {
    return itemsOfKind(db, true);
}

std::vector<ChoiceEntry> HorsesByName(Database& db) {
    std::vector<ChoiceEntry> out;
    // Inactive horses are listed too. Horses with the same name keep key order.
    Query q(db, QStringLiteral("SELECT HorseIR, strName FROM tHorse ORDER BY strName, HorseIR"));
    q.exec();
    while (q.next()) {
        out.push_back({q.lng(0), q.str(1)});
    }
    return out;
}

std::vector<ChoiceEntry> OwnersBySurname(Database& db) {
    std::vector<ChoiceEntry> out;
    Query q(db, QStringLiteral("SELECT OwnerIR, strSurname, strFName FROM tOwner "
                               "ORDER BY strSurname, OwnerIR"));
    q.exec();
    while (q.next()) {
        const QString surname = q.str(1);
        const QString firstName = q.str(2);
        // Only the first name's emptiness is tested. An empty first name gives "Smith"; otherwise
        // the entry reads "Smith, John".
        out.push_back(
            {q.lng(0), firstName.isEmpty() ? surname : surname + QStringLiteral(", ") + firstName});
    }
    return out;
}

double StakesPercentage(Database& db) {
    // Only the lowest-keyed company row counts. With no row the result is 0, so StakesAmount then
    // charges nothing.
    Query q(db, QStringLiteral("SELECT dblStakes FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    q.exec();
    return q.next() ? q.dbl(0) : 0.0;
}

double StakesAmount(double winnings, double stakesPercentage) {
    // A percentage of exactly 1 is taken as a fraction and charges the whole winnings. Winnings
    // 2000 at 5 give 100; at 0.05 they also give 100.
    return stakesPercentage > 1 ? winnings * stakesPercentage / 100 : winnings * stakesPercentage;
}

QString CheckEntry(EntryWindow window, const EntryToCheck& entry, EntryField* failed) {
    const bool horseCredit = window == EntryWindow::HorseCredit;
    // Stakes and receipt entries have no price-list item, and the many-horse window has no single
    // horse, so these checks are skipped for them.
    const bool checksItem = window != EntryWindow::HorseStakes && window != EntryWindow::Receipt;
    const bool checksSubject = window != EntryWindow::HorseChargeMany;
    const bool ownerSubject = window == EntryWindow::OwnerCharge ||
                              window == EntryWindow::OwnerCredit || window == EntryWindow::Receipt;
    auto refuse = [failed](EntryField field, const QString& message) {
        if (failed) {
            *failed = field;
        }
        return message;
    };
    // Reset first, so a caller reusing one variable sees None when the entry passes.
    if (failed) {
        *failed = EntryField::None;
    }

    if (checksItem && entry.itemKey == 0) {
        return refuse(EntryField::Item, horseCredit ? QStringLiteral("Credit must be selected.")
                                                    : QStringLiteral("Charge must be selected."));
    }
    if (checksSubject && entry.subjectKey == 0) {
        return refuse(EntryField::Subject, ownerSubject
                                               ? QStringLiteral("Owner must be selected.")
                                               : QStringLiteral("Horse must be selected."));
    }
    // Text made only of spaces counts as blank.
    if (entry.description.trimmed().isEmpty()) {
        if (horseCredit) {
            return refuse(EntryField::Description,
                          QStringLiteral("Credit Description must be entered."));
        }
        if (window == EntryWindow::Receipt) {
            return refuse(EntryField::Description,
                          QStringLiteral("Receipt Description must be entered."));
        }
        return refuse(EntryField::Description,
                      QStringLiteral("Charge Description must be entered."));
    }
    // The amount check's message already names the field, so it is passed on unchanged.
    const QString amount = CheckChargeAmount(entry.amountText);
    if (!amount.isEmpty()) {
        return refuse(EntryField::Amount, amount);
    }
    return {};
}

QString CheckChargeAmount(const QString& amountText) {
    MoneyError error = MoneyError::None;
    // An empty optional means the text is not an amount. The error then picks the message that
    // names the form expected.
    const std::optional<qint64> cents = ParseMoneyCents(amountText, &error);
    if (!cents) {
        return MoneyErrorMessage(QStringLiteral("Amount"), error);
    }
    // Zero is refused as well as negatives, so "0.00" fails here even though it parses.
    if (*cents <= 0) {
        return AmountNotPositiveMessage();
    }
    return {};
}

namespace {
QString vatMark(bool vat) {
    return vat ? QStringLiteral(" + VAT") : QString();
}
}  // namespace

QString PostedHorseEntryStatus(bool credit, double amount, bool vat, const QString& horse,
                               int owners) {
    // A count of 0 reads "no owner charged", 1 reads "1 owner" and 3 reads "3 owners".
    const QString who = owners == 0   ? QStringLiteral("no owner charged")
                        : owners == 1 ? QStringLiteral("1 owner")
                                      : QString::number(owners) + QStringLiteral(" owners");
    // The credit wording goes before the amount and the VAT mark after it, e.g. "Posted a credit
    // of 90.00 + VAT to X: 1 owner."
    return QStringLiteral("Posted ") + (credit ? QStringLiteral("a credit of ") : QString()) +
           FormatAmount(amount) + vatMark(vat) + QStringLiteral(" to ") + horse +
           QStringLiteral(": ") + who + QLatin1Char('.');
}

QString PostedOwnerEntryStatus(bool credit, double amount, bool vat, const QString& owner) {
    return QStringLiteral("Posted ") + (credit ? QStringLiteral("a credit of ") : QString()) +
           FormatAmount(amount) + vatMark(vat) + QStringLiteral(" to ") + owner + QLatin1Char('.');
}

QString PostedReceiptStatus(double amount, const QString& owner) {
    return QStringLiteral("Posted a receipt of ") + FormatAmount(amount) +
           QStringLiteral(" from ") + owner + QLatin1Char('.');
}

QString InactiveHorseQuestion(const QString& horseName) {
    return QStringLiteral("Horse: ") + horseName +
           QStringLiteral(" is currently inactive! Are you sure you want to proceed?");
}

}  // namespace kelvo
