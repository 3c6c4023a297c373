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
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

struct WindowCase {
    const char* window;
    QString table;
    QString keyColumn;
    std::function<qint64(Database&)> store;  // the record's key
    std::function<std::unique_ptr<QDialog>(Database&, qint64)> open;
    const char* field;  // the user's edit
    QString typed;
    QString column;
    QString stored;
    QString otherColumn;  // the other computer's change
    QVariant otherValue;
};

qint64 FirstRow(Database& db, const QString& table, const QString& key,
                const std::vector<std::pair<QString, QVariant>>& fields) {
    const QVariant first =
        scalar(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table));
    return first.isValid() ? first.toLongLong() : insertRow(db, table, fields);
}

std::vector<WindowCase> Cases() {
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

class SetupChangedElsewhereTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }
    QVariant stored(const WindowCase& c, qint64 key, const QString& column) {
        return scalar(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, c.table, c.keyColumn),
            {key});
    }
    void elsewhere(const QString& sql, qint64 key) {
        std::unique_ptr<Database> other = otherComputer();
        execSql(*other, sql, {key});
    }
    void typeAndAccept(QDialog* d, const WindowCase& c) {
        child<QLineEdit>(d, c.field)->setText(c.typed);
        child<QPushButton>(d, "btnAccept")->click();
    }
};

TEST_F(SetupChangedElsewhereTest, AnUnchangedRecordSavesAsBefore) {
    for (const WindowCase& c : Cases()) {
        SCOPED_TRACE(c.window);
        const qint64 key = c.store(db);
        std::unique_ptr<QDialog> d = c.open(db, key);
        typeAndAccept(d.get(), c);
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(stored(c, key, c.column).toString(), c.stored);
        prompts->clear();
    }
}

TEST_F(SetupChangedElsewhereTest, ARecordChangedOnAnotherComputerIsNotOverwritten) {
    for (const WindowCase& c : Cases()) {
        SCOPED_TRACE(c.window);
        const qint64 key = c.store(db);
        std::unique_ptr<QDialog> d = c.open(db, key);
        const QVariant before = stored(c, key, c.column);
        {
            std::unique_ptr<Database> other = otherComputer();
            execSql(*other,
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                        .arg(c.table, c.otherColumn, c.keyColumn),
                    {c.otherValue, key});
        }
        typeAndAccept(d.get(), c);
        EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(stored(c, key, c.otherColumn).toString(), c.otherValue.toString());
        EXPECT_EQ(stored(c, key, c.column), before);
        prompts->clear();
    }
}

TEST_F(SetupChangedElsewhereTest, ARecordDeletedOnAnotherComputerIsNotWrittenBack) {
    for (const WindowCase& c : Cases()) {
        SCOPED_TRACE(c.window);
        const qint64 key = c.store(db);
        std::unique_ptr<QDialog> d = c.open(db, key);
        elsewhere(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), key);
        typeAndAccept(d.get(), c);
        EXPECT_EQ(prompts->texts(), QStringList{RecordDeletedText()});
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(countRows(db, c.table, c.keyColumn + " = " + QString::number(key)), 0);
        prompts->clear();
    }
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
