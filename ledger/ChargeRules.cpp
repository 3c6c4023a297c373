#include "ledger/ChargeRules.h"

#include "db/Database.h"

namespace kelvo {

namespace {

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
        out.push_back(
            {q.lng(0), firstName.isEmpty() ? surname : surname + QStringLiteral(", ") + firstName});
    }
    return out;
}

double StakesPercentage(Database& db) {
    Query q(db, QStringLiteral("SELECT dblStakes FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    q.exec();
    return q.next() ? q.dbl(0) : 0.0;
}

double StakesAmount(double winnings, double stakesPercentage) {
    return stakesPercentage > 1 ? winnings * stakesPercentage / 100 : winnings * stakesPercentage;
}

QString CheckEntry(EntryWindow window, const EntryToCheck& entry) {
    const bool horseCredit = window == EntryWindow::HorseCredit;
    const bool checksItem = window != EntryWindow::HorseStakes && window != EntryWindow::Receipt;
    const bool checksSubject = window != EntryWindow::HorseChargeMany;
    const bool ownerSubject = window == EntryWindow::OwnerCharge ||
                              window == EntryWindow::OwnerCredit || window == EntryWindow::Receipt;

    if (checksItem && entry.itemKey == 0) {
        return horseCredit ? QStringLiteral("Credit must be selected.")
                           : QStringLiteral("Charge must be selected.");
    }
    if (checksSubject && entry.subjectKey == 0) {
        return ownerSubject ? QStringLiteral("Owner must be selected.")
                            : QStringLiteral("Horse must be selected.");
    }
    if (entry.description.trimmed().isEmpty()) {
        if (horseCredit) {
            return QStringLiteral("Credit Description must be entered.");
        }
        if (window == EntryWindow::Receipt) {
            return QStringLiteral("Receipt Description must be entered.");
        }
        return QStringLiteral("Charge Description must be entered.");
    }
    if (entry.amount < 0) {
        return NegativeAmountMessage();
    }
    return {};
}

QString InactiveHorseQuestion(const QString& horseName) {
    return QStringLiteral("Horse: ") + horseName +
           QStringLiteral(" is currently inactive! Are you sure you want to proceed?");
}

}  // namespace kelvo
