// A new yard's particulars and the administrator's own password, stored
// together or not at all; the strength rule; the old default password found
// whether stored as clear text (older files) or as its hash.
#include <functional>
#include <stdexcept>
#include <vector>

#include "db/Seed.h"
#include "setup/FirstStart.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

class FirstStartTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        SetCheapPasswordHashingForTesting(true);
    }
    void TearDown() override {
        SetCheapPasswordHashingForTesting(false);
        DbTest::TearDown();
    }
    static NewYardDetails details() {
        NewYardDetails d;
        d.companyName = "Highfield Stables";
        d.address = {"PO Box 12", "Newmarket", "", "", ""};
        d.vatNo = "4123456789";
        d.vatRate = "15";
        d.interestRate = "2";
        d.adminPassword = d.adminPasswordConfirmation = "Paddock-Gate-42";
        return d;
    }
};

TEST(PasswordStrength, RatedByLengthAndKindsOfCharacters) {
    struct Case {
        const char* password;
        PasswordStrength strength;
    };
    const Case cases[] = {
        {"", PasswordStrength::Weak},
        {"Ab1-x", PasswordStrength::Weak},             // short
        {"Ab1-xyz", PasswordStrength::Weak},           // 7 characters
        {"paddockgate", PasswordStrength::Weak},       // one kind only
        {"12345678901234", PasswordStrength::Weak},    // one kind only
        {"  qupel  ", PasswordStrength::Weak},         // the old default, as the login trims it
        {"paddock1", PasswordStrength::Fair},          // 8 characters, two kinds
        {"Paddockgate1", PasswordStrength::Strong},    // 12, three kinds
        {"paddockgate1", PasswordStrength::Fair},      // 12, two kinds
        {"Paddock-Gate-42", PasswordStrength::Strong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RatePassword(QString::fromLatin1(c.password)), c.strength) << c.password;
    }
    EXPECT_EQ(CheckAdminPassword("paddock1", "paddock1"), AdminPasswordCheck::Ok);
    EXPECT_EQ(CheckAdminPassword("paddock1", "paddock2"), AdminPasswordCheck::Mismatch);
    EXPECT_EQ(CheckAdminPassword("paddock1 ", " paddock1"), AdminPasswordCheck::Ok);
    EXPECT_EQ(CheckAdminPassword("qupel", "qupel"), AdminPasswordCheck::Weak);
}

TEST_F(FirstStartTest, ANewYardIsStoredWholeWithTheChosenPassword) {
    StartNewYard(db, details());
    EXPECT_EQ(countRows(db, "tUser"), 1);
    EXPECT_EQ(CheckLogin(db, "admin", "Paddock-Gate-42").result, LoginResult::Succeeded);
    EXPECT_EQ(CheckLogin(db, "admin", "qupel").result, LoginResult::WrongPassword);
    EXPECT_EQ(AdministratorName(db), "admin");
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
    const auto company = ReadCompany(db);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->name, "Highfield Stables");
    EXPECT_EQ(company->postAddress[1], "Newmarket");
    EXPECT_EQ(company->vatNo, "4123456789");
    const auto rates = ReadSystemRates(db);
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->vat, 15.0);
    EXPECT_DOUBLE_EQ(rates->interestRate, 2.0);
}

TEST_F(FirstStartTest, RefusedDetailsNameTheFieldAndStoreNothing) {
    struct Case {
        std::function<void(NewYardDetails&)> change;
        QString message;
    };
    const std::vector<Case> cases = {
        {[](NewYardDetails& d) { d.companyName = "   "; },
         "Company Name must be entered. Nothing was saved."},
        {[](NewYardDetails& d) { d.companyName = QString(41, 'x'); },
         "Company Name must be at most 40 characters. Nothing was saved."},
        {[](NewYardDetails& d) { d.vatRate = "fifteen"; },
         RateNotANumberText("VAT Rate", "fifteen")},
        {[](NewYardDetails& d) { d.interestRate = "2 a month"; },
         RateNotANumberText("Interest Rate", "2 a month")},
        {[](NewYardDetails& d) { d.adminPassword = d.adminPasswordConfirmation = "stable"; },
         AdminPasswordWeakText()},
        {[](NewYardDetails& d) { d.adminPasswordConfirmation = "Paddock-Gate-24"; },
         AdminPasswordMismatchText()},
    };
    for (const Case& c : cases) {
        NewYardDetails d = details();
        c.change(d);
        EXPECT_EQ(NewYardProblem(d), c.message);
        EXPECT_THROW(StartNewYard(db, d), std::invalid_argument);
        EXPECT_EQ(countRows(db, "tUser") + countRows(db, "tCompany"), 0)
            << c.message.toStdString();
    }
    // Blank rates are none.
    NewYardDetails blank = details();
    blank.vatRate = blank.interestRate = " ";
    EXPECT_EQ(NewYardProblem(blank), "");
}

TEST_F(FirstStartTest, TheOldDefaultPasswordIsFoundAsClearTextOrHash) {
    EXPECT_EQ(AdministratorId(db), 0);
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
    seedDefaults();  // an older file: "qupel" as clear text
    EXPECT_TRUE(AdministratorHasOldDefaultPassword(db));
    HashClearTextPasswords(db);
    EXPECT_TRUE(AdministratorHasOldDefaultPassword(db));
    SetUserPassword(db, AdministratorId(db), "Paddock-Gate-42");
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
    // Another user with the old password does not count.
    execSql(db,
            "INSERT INTO tUser (strUserName, strPassword, blnDebtors, blnMonthEnd, blnTrainer, "
            "blnBreeder, blnCurrent, blnHistory, blnSetup, blnOrig) "
            "VALUES ('groom', 'qupel', 0, 0, 0, 0, 0, 0, 0, 0)");
    EXPECT_FALSE(AdministratorHasOldDefaultPassword(db));
}

}  // namespace
}  // namespace kelvo::test
