/*
 * Checks and stores a new yard's first-start details, and rates administrator passwords.
 * NewYardProblem gathers every refusal reason, and StartNewYard runs it before opening its
 * transaction, so refused details write nothing. It then seeds the default records, fills in the
 * company row and the system rates, and sets the administrator's password, committing only at the
 * end. RatePassword feeds CheckAdminPassword, which feeds NewYardProblem. AdministratorId finds
 * the administrator for the name lookup, the old-password check and StartNewYard.
 */
#include "setup/FirstStart.h"

#include <stdexcept>

#include "db/Database.h"
#include "db/Seed.h"
#include "setup/Settings.h"
#include "setup/Users.h"

namespace kelvo {

PasswordStrength RatePassword(const QString& typed) {
    // The password is rated as trimmed, so surrounding blanks count neither toward length nor
    // kinds; for example, "  abc12345  " rates as 8 characters of two kinds.
    const QString password = typed.trimmed();
    bool lower = false, upper = false, digit = false, sign = false;
    for (const QChar c : password) {
        if (c.isLower()) {
            lower = true;
        } else if (c.isUpper()) {
            upper = true;
        } else if (c.isDigit()) {
            digit = true;
        } else {
            // Anything not a lower-case letter, capital or digit counts as a sign, spaces inside
            // the password included.
            sign = true;
        }
    }
    const int kinds = int(lower) + int(upper) + int(digit) + int(sign);
    // For example, "Summer2011" has 10 characters of three kinds, so it is not Weak but falls
    // short of Strong's 12 and is Fair; the old default password is Weak in any letter case.
    if (password.size() < 8 || kinds < 2 ||
        password.compare(OldDefaultAdminPassword(), Qt::CaseInsensitive) == 0) {
        return PasswordStrength::Weak;
    }
    if (password.size() >= 12 && kinds >= 3) {
        return PasswordStrength::Strong;
    }
    return PasswordStrength::Fair;
}

QString PasswordStrengthText(PasswordStrength strength) {
    switch (strength) {
        case PasswordStrength::Weak:
            return QStringLiteral("Strength: weak");
        case PasswordStrength::Fair:
            return QStringLiteral("Strength: fair");
        case PasswordStrength::Strong:
            // Strong falls through to the final return, which also serves any value outside the
            // three cases.
            break;
    }
    return QStringLiteral("Strength: strong");
}

AdminPasswordCheck CheckAdminPassword(const QString& password, const QString& confirmation) {
    // Strength is checked before the confirmation, so a weak password with a differing
    // confirmation reports Weak.
    if (RatePassword(password) == PasswordStrength::Weak) {
        return AdminPasswordCheck::Weak;
    }
    if (confirmation.trimmed() != password.trimmed()) {
        return AdminPasswordCheck::Mismatch;
    }
    return AdminPasswordCheck::Ok;
}

QString OldDefaultAdminPassword() {
    return QStringLiteral("qupel");
}

qint64 AdministratorId(Database& db) {
    const QVariant id = scalar(
        db, QStringLiteral("SELECT UserID FROM tUser WHERE blnOrig <> 0 ORDER BY UserID LIMIT 1"));
    return id.isValid() ? id.toLongLong() : 0;
}

QString AdministratorName(Database& db) {
    return scalar(db, QStringLiteral("SELECT strUserName FROM tUser WHERE UserID = ?"),
                  {AdministratorId(db)})
        .toString();
}

bool AdministratorHasOldDefaultPassword(Database& db) {
    const qint64 id = AdministratorId(db);
    // Without an administrator there is no password to warn about.
    if (id == 0) {
        return false;
    }
    const QString stored =
        scalar(db, QStringLiteral("SELECT strPassword FROM tUser WHERE UserID = ?"), {id})
            .toString();
    // A clear-text password of an older file is hashed at the login.
    return VerifyPassword(stored, OldDefaultAdminPassword()) ||
           stored == OldDefaultAdminPassword();
}

namespace {
std::optional<double> rate(const QString& typed) {
    // A blank entry means a rate of zero; otherwise ParseRate's result, which is empty for text
    // that is not a number.
    return typed.trimmed().isEmpty() ? std::optional<double>(0.0) : ParseRate(typed);
}
}  // namespace

QString NewYardProblem(const NewYardDetails& d) {
    if (d.companyName.trimmed().isEmpty()) {
        return QStringLiteral("Company Name must be entered. Nothing was saved.");
    }
    // The limit applies to the trimmed name, the form that StartNewYard stores.
    if (d.companyName.trimmed().size() > 40) {
        return QStringLiteral("Company Name must be at most 40 characters. Nothing was saved.");
    }
    if (!rate(d.vatRate)) {
        return RateNotANumberText(QStringLiteral("VAT Rate"), d.vatRate);
    }
    if (!rate(d.interestRate)) {
        return RateNotANumberText(QStringLiteral("Interest Rate"), d.interestRate);
    }
    switch (CheckAdminPassword(d.adminPassword, d.adminPasswordConfirmation)) {
        case AdminPasswordCheck::Weak:
            return AdminPasswordWeakText();
        case AdminPasswordCheck::Mismatch:
            return AdminPasswordMismatchText();
        case AdminPasswordCheck::Ok:
            break;
    }
    return {};
}

void StartNewYard(Database& db, const NewYardDetails& d) {
    const QString problem = NewYardProblem(d);
    if (!problem.isEmpty()) {
        throw std::invalid_argument(problem.toStdString());
    }
    Transaction tx(db);
    // The administrator is added here without a password, and given the
    // chosen one before anything is committed.
    SeedDefaultRecords(db, nullptr);
    const qint64 admin = AdministratorId(db);
    // This would throw if seeding produced no user with blnOrig set; the exception leaves tx
    // uncommitted.
    if (admin == 0) {
        throw std::logic_error("the yard has no administrator to set the password of");
    }
    CompanyRecord company;
    if (const std::optional<CompanyRecord> stored = ReadCompany(db)) {
        company = *stored;
    } else {
        // Without a stored row, noneStored tells SaveCompany that there is no existing row.
        company.noneStored = true;
    }
    company.name = d.companyName.trimmed();
    for (size_t i = 0; i < company.postAddress.size(); ++i) {
        company.postAddress[i] = d.address[i].trimmed();
    }
    company.vatNo = d.vatNo.trimmed();
    SaveCompany(db, company);
    SystemRates rates;
    if (const std::optional<SystemRates> stored = ReadSystemRates(db)) {
        rates = *stored;
    } else {
        rates.noneStored = true;
    }
    // These dereferences hold because NewYardProblem has already refused any rate that does not
    // parse.
    rates.vat = *rate(d.vatRate);
    rates.interestRate = *rate(d.interestRate);
    SaveSystemRates(db, rates);
    // The password is set last, inside the same transaction, so nothing is committed before the
    // administrator has it.
    SetUserPassword(db, admin, d.adminPassword);
    tx.commit();
}

QString NewYardReadyText(const QString& companyName) {
    return QStringLiteral("The yard %1 is ready: log in as admin with the password you chose.")
        .arg(companyName.trimmed());
}

}  // namespace kelvo
