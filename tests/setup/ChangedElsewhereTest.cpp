// The settings and user windows save only when nobody changed (or deleted)
// their record on another computer since they read it.
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "db/RecordStamp.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "setup/ui/CompanyDetails.h"
#include "setup/ui/SystemDetails.h"
#include "setup/ui/UserAccessDetails.h"
#include "support/RecordWindowTest.h"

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

}  // namespace
}  // namespace kelvo::test
