#pragma once
// A new yard's first start: the administrator's own password (no built-in
// one), the company's particulars and rates, all stored together; and the
// check that an older yard's administrator still has the old default
// password, which is then to be changed.

#include <QString>
#include <array>

namespace kelvo {

class Database;

// --- The administrator's password ------------------------------------------

enum class PasswordStrength { Weak, Fair, Strong };
// Weak: fewer than 8 characters, only one kind of character (small letters,
// capitals, digits, signs), or the old default password. Strong: 12 or more
// characters of three kinds or more. Fair: the rest.
PasswordStrength RatePassword(const QString& password);
// "Strength: weak", "Strength: fair", "Strength: strong".
QString PasswordStrengthText(PasswordStrength strength);

enum class AdminPasswordCheck { Ok, Weak, Mismatch };
// The typed password is trimmed, as the login trims it.
AdminPasswordCheck CheckAdminPassword(const QString& password, const QString& confirmation);
inline QString AdminPasswordWeakText() {
    return QStringLiteral(
        "Password is too weak: use at least 8 characters that mix letters with digits or "
        "signs. Nothing was saved.");
}
inline QString AdminPasswordMismatchText() {
    return QStringLiteral(
        "Confirm Password differs from Password: type the same password twice. Nothing was "
        "saved.");
}

// The password every yard's administrator had before each yard chose its own.
QString OldDefaultAdminPassword();
// The key of the administrator (the first user start-up made); 0 when none.
qint64 AdministratorId(Database& db);
// The administrator's user name; empty text when there is none.
QString AdministratorName(Database& db);
// Whether the administrator's stored password is still the old default one.
bool AdministratorHasOldDefaultPassword(Database& db);
inline QString ChangeDefaultPasswordText() {
    return QStringLiteral(
        "The administrator still has the password every Kelvo yard once started with, which "
        "anyone can look up. Choose the administrator's own password now.");
}

// --- A new yard --------------------------------------------------------------

struct NewYardDetails {
    QString companyName;               // required
    std::array<QString, 5> address;    // postal address lines
    QString vatNo;
    QString vatRate;       // as typed: 15 or 0.15, blank for none
    QString interestRate;  // as typed, blank for none
    QString adminPassword;
    QString adminPasswordConfirmation;
};

// What is wrong with the details, naming the field and the expected form;
// empty text when they may be stored.
QString NewYardProblem(const NewYardDetails& details);
// Stores the company row, the two rates and the administrator's password in
// one transaction (the default records must be seeded already). Throws
// std::invalid_argument with NewYardProblem's text when the details are
// refused (nothing is stored) and DbError on a database failure.
void StartNewYard(Database& db, const NewYardDetails& details);
// "The yard NAME is ready: log in as admin with the password you chose."
QString NewYardReadyText(const QString& companyName);

}  // namespace kelvo
