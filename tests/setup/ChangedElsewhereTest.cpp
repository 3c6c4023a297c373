// The settings and user windows save only when nobody changed (or deleted)
// their record on another computer since they read it; the user list
// deletes or opens a user only while the user is as listed; a company
// another computer adds is never overwritten nor doubled.
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <thread>

#include "common/ui/Lists.h"
#include "db/RecordStamp.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "setup/ui/CompanyDetails.h"
#include "setup/ui/PasswordNew.h"
#include "setup/ui/SystemDetails.h"
#include "setup/ui/UserAccess.h"
#include "setup/ui/UserAccessDetails.h"
#include "support/RecordWindowTest.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

qint64 FirstRow(Database& db, const QString& table, const QString& key,
                const std::vector<std::pair<QString, QVariant>>& fields) {
    const QVariant first =
        scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table));
    return first.isValid() ? first.toLongLong() : insertRow(db, table, fields);
}

std::vector<RecordWindowCase> Cases() {
    return {
        {"CompanyDetails", "tCompany", "CompanyIR",
         [](Database& db) {
             return FirstRow(db, "tCompany", "CompanyIR", {{"strName", "Hill Yard"}});
         },
         [](Database& db, qint64) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<CompanyDetails>(db);
             d->InitForm();
             child<QLineEdit>(d.get(), "txtstrName")->setText("Hill Yard");
             return d;
         },
         "txtstrFax", "012 345", "strFax", "012 345", "strPhone1", "011 222"},
        {"SystemDetails", "tSystem", "SystemIR",
         [](Database& db) {
             return FirstRow(db, "tSystem", "SystemIR",
                             {{"dblInterestRate", 2.0}, {"dblVAT", 15.0}});
         },
         [](Database& db, qint64) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<SystemDetails>(db);
             d->InitForm();
             return d;
         },
         "txtdblVAT", "14", "dblVAT", "14", "dblInterestRate", 3.5},
        {"UserAccessDetails", "tUser", "UserID",
         [](Database& db) {
             UserRecord u;
             u.userName = "Clerk";
             SaveUser(db, u);
             SetUserPassword(db, u.id, "Clerk1");  // a user is saved only with one
             return u.id;
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<UserAccessDetails>(db);
             d->g_UserID = key;
             d->InitForm();
             return d;
         },
         "txtstrUserName", "Cashier", "strUserName", "Cashier", "blnDebtors", 1},
    };
}

std::vector<RecordListCase> ListCases() {
    return {
        {"UserAccess", "tUser", "UserID",
         [](Database& db) {
             UserRecord u;
             u.userName = "Clerk";
             SaveUser(db, u);
             return u.id;
         },
         [](Database& db, qint64 key) -> std::unique_ptr<QWidget> {
             auto w = std::make_unique<UserAccess>(db);
             w->fill();
             child<SortableList>(w.get(), "LVUser")->selectKey(key);
             return w;
         },
         "blnDebtors", 1},
    };
}

class SetupChangedElsewhereTest : public RecordWindowTest {
  protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        seedDefaults();
    }
    void elsewhere(const QString& sql, qint64 key) {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other, sql, {key});
    }
};

TEST_F(SetupChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    expectSavedWhenUnchanged(Cases());
}

TEST_F(SetupChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    expectRefusedWhenChanged(Cases());
}

TEST_F(SetupChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    expectRefusedWhenDeleted(Cases());
}

// The month end and invoices move tSystem's other fields all the time; the
// rates window writes only its two rates and checks only those.
TEST_F(SetupChangedElsewhereTest, RatesSaveOverOtherSystemFieldsChangedElsewhere) {
    SystemDetails d(db);
    d.InitForm();
    elsewhere("UPDATE tSystem SET lngNextInvoiceNo = lngNextInvoiceNo + 5 WHERE SystemIR = ?",
              scalar(db, "SELECT SystemIR FROM tSystem").toLongLong());
    child<QLineEdit>(&d, "txtdblVAT")->setText("14");
    child<QPushButton>(&d, "btnAccept")->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblVAT FROM tSystem").toDouble(), 14);
}

TEST_F(SetupChangedElsewhereTest, AListedUserIsDeletedAsBefore) {
    expectListDeleteWhenUnchanged(ListCases());
}

TEST_F(SetupChangedElsewhereTest, AListedUserChangedElsewhereIsNotDeleted) {
    expectListDeleteRefusedWhenChanged(ListCases());
}

TEST_F(SetupChangedElsewhereTest, AListedUserDeletedElsewhereSaysSo) {
    expectListDeleteSaysDeleted(ListCases());
}

TEST_F(SetupChangedElsewhereTest, AListedUserDeletedElsewhereDoesNotOpen) {
    expectListOpenRefusedWhenDeleted(ListCases());
}

// A user deleted on another computer after the list was filled gets no
// password window either.
TEST_F(SetupChangedElsewhereTest, NoPasswordForAUserDeletedElsewhere) {
    const std::vector<RecordListCase> cases = ListCases();
    RecordListCase password = cases.front();
    password.window = "UserAccess: Set Password";
    password.view = "btnSetPassword";
    expectListOpenRefusedWhenDeleted({password});
}

// A password typed for a user deleted on another computer meanwhile: the
// window says the user was deleted and stays open; nothing is stored.
TEST_F(SetupChangedElsewhereTest, APasswordForAUserDeletedElsewhereSaysSo) {
    UserRecord u;
    u.userName = "Clerk";
    SaveUser(db, u);
    PasswordNew d(db);
    d.g_UserID = u.id;
    child<QLineEdit>(&d, "txtNewPassword")->setText("oats");
    child<QLineEdit>(&d, "txtConfirmPassword")->setText("oats");
    elsewhere("DELETE FROM tUser WHERE UserID = ?", u.id);
    child<QPushButton>(&d, "btnAccept")->click();
    EXPECT_EQ(prompts->texts(), QStringList{RecordDeletedText()});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tUser", "UserID = " + QString::number(u.id)), 0);
}

// The company window opened on a yard without a company while another
// computer adds one: the save adds no second company and overwrites nothing.
TEST_F(SetupChangedElsewhereTest, ACompanyAddedElsewhereIsNotOverwritten) {
    execSql(db, "DELETE FROM tCompany");
    CompanyDetails d(db);
    d.InitForm();
    {
        std::unique_ptr<Database> other = otherComputer();
        insertRow(*other, "tCompany", {{"strName", "Hill Yard"}});
    }
    child<QLineEdit>(&d, "txtstrName")->setText("Vale Stud");
    child<QPushButton>(&d, "btnAccept")->click();
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tCompany"), 1);
    EXPECT_EQ(scalar(db, "SELECT strName FROM tCompany").toString(), "Hill Yard");

    // Opened again, the window shows the stored company and saves over it.
    prompts->clear();
    CompanyDetails again(db);
    again.InitForm();
    EXPECT_EQ(child<QLineEdit>(&again, "txtstrName")->text(), "Hill Yard");
    child<QLineEdit>(&again, "txtstrName")->setText("Vale Stud");
    child<QPushButton>(&again, "btnAccept")->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_EQ(countRows(db, "tCompany"), 1);
    EXPECT_EQ(scalar(db, "SELECT strName FROM tCompany").toString(), "Vale Stud");
}

// The rates window opened on a yard without rates while another computer is
// saving the first ones: the window's save waits for that save, then adds no
// second row and overwrites nothing; opened again it saves over them.
TEST_F(SetupChangedElsewhereTest, RatesAddedElsewhereMeanwhileAreNeitherDoubledNorOverwritten) {
    execSql(db, "DELETE FROM tSystem");
    SystemDetails d(db);
    d.InitForm();
    child<QLineEdit>(&d, "txtdblVAT")->setText("14");
    whileAnotherComputerWrites(
        [](Database& other) {
            SaveSystemRates(other, {2.0, 15.0});
        },
        [&] { child<QPushButton>(&d, "btnAccept")->click(); });
    EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tSystem"), 1);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblVAT FROM tSystem").toDouble(), 15);

    prompts->clear();
    SystemDetails again(db);
    again.InitForm();
    EXPECT_EQ(child<QLineEdit>(&again, "txtdblVAT")->text(), "15");
    child<QLineEdit>(&again, "txtdblVAT")->setText("14");
    child<QPushButton>(&again, "btnAccept")->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
    EXPECT_EQ(countRows(db, "tSystem"), 1);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblVAT FROM tSystem").toDouble(), 14);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT dblInterestRate FROM tSystem").toDouble(), 2);
}

// Two computers starting on a new yard at the same moment: one first user
// and one row of rates.
TEST_F(SetupChangedElsewhereTest, TwoComputersStartingOnANewYardSeedItOnce) {
    execSql(db, "DELETE FROM tUser");
    execSql(db, "DELETE FROM tSystem");
    const auto seed = [](Database& d) { SeedDefaultRecords(d, [] { return QString("x"); }); };
    whileAnotherComputerWrites(seed, [&] { seed(db); });
    EXPECT_EQ(countRows(db, "tUser"), 1);
    EXPECT_EQ(countRows(db, "tSystem"), 1);
}

// Two computers saving the first company at the same moment: one company.
TEST_F(SetupChangedElsewhereTest, TwoComputersAddingTheCompanyAtOnceMakeOne) {
    if (!OnServer()) {
        GTEST_SKIP() << "two computers share a database server only";
    }
    const QString dir = dataDir();
    for (int round = 0; round < 10; ++round) {
        execSql(db, "DELETE FROM tCompany");
        auto computer = [&dir](const QString& name) {
            return std::thread([dir, name] {
                Database other;
                QString error;
                if (!other.open(dir, &error)) {
                    ADD_FAILURE() << error.toStdString();
                    return;
                }
                CompanyRecord c;
                c.name = name;
                SaveCompany(other, c);
                other.close();
            });
        };
        std::thread a = computer("Hill Yard");
        std::thread b = computer("Vale Stud");
        a.join();
        b.join();
        EXPECT_EQ(countRows(db, "tCompany"), 1) << "round " << round;
    }
}

}  // namespace
}  // namespace kelvo::test
