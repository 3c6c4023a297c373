// Every change of the money writes one row to the audit trail in the same
// transaction, with its figures before and after; nothing changes or deletes
// a row of the trail.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>

#include "common/Audit.h"
#include "common/Session.h"
#include "ledger/Interest.h"
#include "ledger/Invoices.h"
#include "ledger/LedgerFixture.h"
#include "ledger/ui/AuditTrailWindow.h"
#include "masterdata/Owners.h"
#include "reports/AuditTrail.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "support/TestServer.h"

namespace kelvo::test {
namespace {

// Fixture for the audit trail tests: each test starts with one owner who holds a 100 partner share
// in one horse. The rates are set so that the rates test's before text is "Interest rate 2.00; VAT
// rate 15.00".
class AuditTrailTest : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        // VAT 15 and interest 2, as the rates row shows later. The interest run then charges 20 on
        // a thirty-day balance of 1000.
        setRates(15.0, 2.0);
        // The true flag leaves this owner's terms row reading "VAT Yes" before the VAT test clears
        // it.
        owner = addOwner(true);
        horse = addHorse();
        addPartner(horse, owner, 100);
    }
    // With the default empty filter this returns every row. The tests take the last element as the
    // newest row, so they depend on ReadAudit keeping insertion order.
    std::vector<AuditRow> trail(const AuditFilter& filter = {}) { return ReadAudit(db, filter); }
    qint64 owner = 0;
    qint64 horse = 0;
};

// An empty kind does not narrow by kind: kindOf("", other) still finds the other owner's credit.
// The default ownerId of 0 is used with a kind alone.
AuditFilter kindOf(const char* kind, qint64 ownerId = 0) {
    AuditFilter f;
    f.kind = QLatin1String(kind);
    f.ownerId = ownerId;
    return f;
}

// One case of the table-driven test. An empty before means a posting and an empty after means a
// deletion. The emptiness of before also decides whether one or two new rows are expected.
struct Audited {
    const char* what;
    std::function<void()> act;
    const char* kind;
    const char* table;
    bool ofOwner;  // concerns the owner (else the horse)
    double amount;
    const char* before;
    const char* after;
};

TEST_F(AuditTrailTest, EveryPostingAndDeletionWritesOneRowWithItsFigures) {
    const Audited cases[] = {  // NOLINT
        {"horse charge", [this] { PostHorseCharge(db, horseEntry(horse, 120, true)); },
         audit::kHorseChargePosted, "tGLHorseCharge", false, 120, "",
         "Amount 120.00; VAT Yes; Date 2011/05/15"},
        {"horse credit", [this] { PostHorseCredit(db, horseEntry(horse, 20.5)); },
         audit::kHorseCreditPosted, "tGLHorseCredit", false, 20.5, "",
         "Amount 20.50; VAT No; Date 2011/05/15"},
        {"owner charge",
         [this] { PostOwnerCharge(db, ownerEntry(owner, 50, Bucket::Thirty)); },
         audit::kOwnerChargePosted, "tGLOwnerCharge", true, 50, "",
         "Amount 50.00; VAT No; Date 2011/05/15; Balance 30 days"},
        {"receipt", [this] { PostOwnerCredit(db, ownerEntry(owner, 99.99)); },
         audit::kOwnerCreditPosted, "tGLOwnerCredit", true, 99.99, "",
         "Amount 99.99; VAT No; Date 2011/05/15; Balance Current"},
        {"horse charge deleted",
         [this] {
             // The posting's return value names the row to delete. The case therefore writes a
             // posted row and then a deleted row, and the deleted one is checked as the last.
             DeleteHorseChargeRow(db, PostHorseCharge(db, horseEntry(horse, 75)));
         },
         audit::kHorseChargeDeleted, "tGLHorseCharge", false, 75,
         "Amount 75.00; VAT No; Date 2011/05/15", ""},
        {"horse credit deleted",
         [this] {
             DeleteHorseCreditRow(db, PostHorseCredit(db, horseEntry(horse, 10)));
         },
         audit::kHorseCreditDeleted, "tGLHorseCredit", false, 10,
         "Amount 10.00; VAT No; Date 2011/05/15", ""},
        {"owner charge deleted",
         [this] {
             DeleteOwnerChargeRow(db, PostOwnerCharge(db, ownerEntry(owner, 30)));
         },
         audit::kOwnerChargeDeleted, "tGLOwnerCharge", true, 30,
         "Amount 30.00; VAT No; Date 2011/05/15; Balance Current", ""},
        {"receipt deleted",
         [this] {
             // Unlike the other postings, PostOwnerCredit returns a result whose rowId names the
             // row.
             DeleteOwnerCreditRow(db, PostOwnerCredit(db, ownerEntry(owner, 40)).rowId);
         },
         audit::kOwnerCreditDeleted, "tGLOwnerCredit", true, 40,
         "Amount 40.00; VAT No; Date 2011/05/15; Balance Current", ""},
    };
    for (const Audited& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the action so that the number of new rows can be checked at the end.
        const size_t before = trail().size();
        c.act();
        const std::vector<AuditRow> rows = trail();
        ASSERT_FALSE(rows.empty());
        const AuditRow& r = rows.back();
        EXPECT_EQ(r.kind, QLatin1String(c.kind));
        EXPECT_EQ(r.table, QLatin1String(c.table));
        EXPECT_GT(r.record, 0);
        // A row belongs either to the owner or to the horse; the other id must be 0.
        EXPECT_EQ(r.ownerId, c.ofOwner ? owner : 0);
        EXPECT_EQ(r.horseId, c.ofOwner ? 0 : horse);
        EXPECT_DOUBLE_EQ(r.amount, c.amount);
        EXPECT_EQ(r.before, QLatin1String(c.before));
        EXPECT_EQ(r.after, QLatin1String(c.after));
        EXPECT_EQ(r.user, SessionUser());
        // Only the stamp's length of 19 characters is checked, not its value.
        EXPECT_EQ(r.stamp.size(), 19);
        // A deletion writes one row more than its posting did.
        EXPECT_EQ(rows.size(), before + (QLatin1String(c.before).isEmpty() ? 1 : 2));
    }
}

TEST_F(AuditTrailTest, AChangeThatIsRolledBackOrRefusedLeavesNoRow) {
    {
        // The transaction is never committed, so leaving the block rolls back both the charge and
        // its audit row.
        Transaction tx(db);
        PostHorseCharge(db, horseEntry(horse, 120));
        // Inside the open transaction the audit row is already visible to this connection.
        EXPECT_EQ(trail().size(), 1u);
        // Not committed: the posting and its row go together.
    }
    EXPECT_EQ(countRows(db, "tGLHorseCharge"), 0);
    EXPECT_TRUE(trail().empty());
    // A charge of 0.001 is refused with DbError, and the refusal must not leave an audit row.
    EXPECT_THROW(PostOwnerCharge(db, ownerEntry(owner, 0.001)), DbError);
    EXPECT_TRUE(trail().empty());
}

TEST_F(AuditTrailTest, TheTrailCannotBeChangedOrDeleted) {
    PostHorseCharge(db, horseEntry(horse, 120));
    const QStringList attempts = {
        "UPDATE tAuditLog SET dblAmount = 1",
        "UPDATE tAuditLog SET strUser = 'someone else'",
        "DELETE FROM tAuditLog",
    };
    for (const QString& sql : attempts) {
        SCOPED_TRACE(sql.toStdString());
        // Each statement must throw. If it does not, ADD_FAILURE marks the case, and the loop goes
        // on to the next statement.
        try {
            execSql(db, sql);
            ADD_FAILURE() << "the trail was changed";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.description().contains("The audit trail cannot be changed."))
                << e.description().toStdString();
        }
    }
    // TRUNCATE is tried only when OnServer() reports a server database.
    if (OnServer()) {
        EXPECT_THROW(execSql(db, "TRUNCATE tAuditLog"), DbError);
    }
    // After every attempt the single row is still there, with its amount of 120 unchanged.
    const std::vector<AuditRow> rows = trail();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 120);
}

TEST_F(AuditTrailTest, RunsRatesUsersAndOwnersTermsAreTraced) {
    // The interest run: one row for the run.
    execSql(db, "UPDATE tOwner SET bChargeInterest = 1, lngDaysCredit = 30, dblThirty = 1000, "
                "dblPrevThirty = 1000, dblClosingBalance = 1000 WHERE OwnerIR = ?",
            {owner});
    // Marking the owner for interest with 1000 in thirty days produces one run row. The run row
    // carries the total, 2% of 1000 = 20, and its after text starts with the month, date and
    // counts.
    RaiseInterestCharges(db, QDate(2011, 5, 15));
    std::vector<AuditRow> rows = trail(kindOf(audit::kInterestRun));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 20);
    EXPECT_TRUE(rows[0].after.startsWith("Month 2011/05; Date 2011/05/15; Rows 1; Owners 1"))
        << rows[0].after.toStdString();

    // The rates: before and after; a save that changes nothing writes nothing.
    std::optional<SystemRates> rates = ReadSystemRates(db);
    ASSERT_TRUE(rates);
    rates->vat = 20.0;
    SaveSystemRates(db, *rates);
    rates = ReadSystemRates(db);
    // The rates are read back and saved unchanged, so this second save must add no row; only the
    // VAT change from 15 to 20 is traced.
    SaveSystemRates(db, *rates);
    rows = trail(kindOf(audit::kRates));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].before, "Interest rate 2.00; VAT rate 15.00");
    EXPECT_EQ(rows[0].after, "Interest rate 2.00; VAT rate 20.00");

    // A user's rights and password: the password never shows.
    UserRecord user;
    user.userName = "clerk";
    user.rights.debtors = true;
    SaveUser(db, user);
    // The second user row carries only the description "Password changed". The loop below checks
    // that no before or after text holds any part of the phrase.
    SetUserPassword(db, user.id, "a long secret phrase");
    rows = trail(kindOf(audit::kUser));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].after, "User clerk; Rights Debtors");
    EXPECT_EQ(rows[1].description, "Password changed");
    for (const AuditRow& r : rows) {
        EXPECT_FALSE(r.before.contains("secret") || r.after.contains("secret"));
    }

    // An owner's VAT flag.
    std::optional<OwnerRecord> o = LoadOwner(db, owner);
    ASSERT_TRUE(o);
    o->chargeVAT = false;
    // Clearing chargeVAT writes one owner-terms row whose before and after differ only in the VAT
    // field.
    UpdateOwner(db, *o);
    rows = trail(kindOf(audit::kOwnerTerms, owner));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].before, "VAT Yes; Interest Yes; Days credit 30; Discount 0.00");
    EXPECT_EQ(rows[0].after, "VAT No; Interest Yes; Days credit 30; Discount 0.00");
}

TEST_F(AuditTrailTest, TheFilterAndTheCsvShowTheSameRows) {
    const qint64 other = addOwner(false);
    // In SQL the doubled quotes store single quotes. The surname read back is =cmd|' /C calc'!A0,
    // which starts with "=" like a spreadsheet formula.
    execSql(db, "UPDATE tOwner SET strSurname = '=cmd|'' /C calc''!A0' WHERE OwnerIR = ?", {other});
    PostOwnerCharge(db, ownerEntry(owner, 10));
    PostOwnerCredit(db, ownerEntry(other, 12.34));
    const std::vector<AuditRow> mine = trail(kindOf("", other));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].owner, "=cmd|' /C calc'!A0");
    AuditFilter later;
    // A from date far ahead excludes every row.
    later.from = "2999/01/01";
    EXPECT_TRUE(trail(later).empty());
    AuditFilter none;
    // February 31 is not a real date. AuditFilterProblem names the field and the format expected.
    none.from = "2011/02/31";
    EXPECT_EQ(AuditFilterProblem(none),
              "From: 2011/02/31 is not a date. Enter yyyy/mm/dd.");
    const QString csv = QString::fromUtf8(AuditCsv(mine));
    // Lines end in CRLF. The header plus the one row for the other owner gives two lines.
    const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Time,User,Computer,What,Owner,Horse,Amount,Before,After,Description,Record");
    // In the CSV the surname gains a leading apostrophe, so a spreadsheet reads it as text rather
    // than a formula.
    EXPECT_TRUE(lines[1].contains(",Owner credit posted,'=cmd|' /C calc'!A0,,12.34,"))
        << lines[1].toStdString();
}

TEST_F(AuditTrailTest, TheWindowFiltersByOwnerRefusesABadDateAndExports) {
    const qint64 other = addOwner(false);
    PostOwnerCharge(db, ownerEntry(owner, 10));
    PostOwnerCharge(db, ownerEntry(other, 20));
    // Opened with the other owner chosen, the list shows only that owner's charge of 20. Column 3
    // is What and column 6 is Amount, in the same order as the CSV header.
    AuditTrailWindow w(db, nullptr, other);
    auto* table = child<QTableWidget>(&w, "tblAudit");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 3)->text(), "Owner charge posted");
    EXPECT_EQ(table->item(0, 6)->text(), "20.00");
    // Every owner.
    child<QComboBox>(&w, "cboOwner")->setCurrentIndex(0);
    child<QPushButton>(&w, "btnShow")->click();
    EXPECT_EQ(table->rowCount(), 2);
    // A date that is none.
    child<QLineEdit>(&w, "txtFrom")->setText("2011/13/01");
    child<QPushButton>(&w, "btnShow")->click();
    EXPECT_EQ(prompts->texts(), QStringList{"From: 2011/13/01 is not a date. Enter yyyy/mm/dd."});
    EXPECT_EQ(table->rowCount(), 2);
    // The CSV holds what the list shows.
    prompts->clear();
    child<QLineEdit>(&w, "txtFrom")->clear();
    QTemporaryDir out;
    const QString path = out.filePath("audit.csv");
    // The queued path answers the save-file prompt that btnExport opens.
    prompts->queueFile(path);
    child<QPushButton>(&w, "btnExport")->click();
    EXPECT_EQ(prompts->texts(), QStringList{QStringLiteral("Wrote the audit trail (2 lines) to %1.")
                                                .arg(QDir::toNativeSeparators(path))});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three CRLFs mean the header plus two data rows; the prompt counts only the 2 data lines.
    EXPECT_EQ(f.readAll().count("\r\n"), 3);
}

}  // namespace
}  // namespace kelvo::test
