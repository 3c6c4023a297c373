/*
 * Base fixture for GUI tests of the debtor entry windows. SetUp prepares the database through
 * DbTest and then seeds its defaults. The add helpers insert owners, horses, partnerships,
 * price-list items and movements straight into their tables. The widget helpers find controls by
 * object name and drive them the way a user would. Results are read back with owner and balances,
 * one tOwner column per query. The window makers capture this, so they may only be called while
 * the fixture's db is alive.
 */
#pragma once
// Owners, horses, partnerships and price-list items for the tests of the
// charge, credit, receipt, interest and recurring-charge windows.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "common/ui/Fields.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeHorseStakes.h"
#include "ledger/ui/ChargeOwnerSingle.h"
#include "ledger/ui/CreditHorseSingle.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/ReceiptsOwner.h"
#include "support/TestDb.h"

namespace kelvo::test {

// One owner's account. Fields are set by position, so {"Adams", "Ann", true, 10, 20} means VAT
// charged, current 10 and thirty 20, with the other buckets left at zero.
struct OwnerSpec {
    QString surname;
    QString firstName;
    bool chargeVat = false;
    // These are the aged buckets. addOwner adds them up to get the closing and opening balances.
    double current = 0, thirty = 0, sixty = 0, ninety = 0;
    bool chargeInterest = false;
    QVariant daysCredit = 0;  // a null QVariant stores no credit term
};

// One row of tGL. A braced initialiser fills the fields in the order description, amount, vat,
// discountable, monthly, ownerCharge, account.
struct ItemSpec {
    QString description;
    double amount = 0;
    bool vat = false;
    bool discountable = false;
    bool monthly = false;
    bool ownerCharge = false;
    // Stored as refGLAccountNameID. Tests that need another account, such as the receipts-account
    // test, pass it as the seventh value.
    qint64 account = 4;
};

class DebtorsTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        seedDefaults();
    }

    // Returns the key from insertRow. Closing and opening are both the sum of the four buckets, so
    // {current 10, thirty 20} gives 30. The Prev columns repeat the buckets.
    qint64 addOwner(const OwnerSpec& o) {
        const double closing = o.current + o.thirty + o.sixty + o.ninety;
        return insertRow(db, "tOwner",
                         {{"strSurname", o.surname},
                          {"strFName", o.firstName},
                          {"bChargeVAT", yesNo(o.chargeVat)},
                          {"bChargeInterest", yesNo(o.chargeInterest)},
                          {"lngDaysCredit", o.daysCredit},
                          {"dblCurrent", o.current},
                          {"dblThirty", o.thirty},
                          {"dblSixty", o.sixty},
                          {"dblNinety", o.ninety},
                          {"dblClosingBalance", closing},
                          {"dblOpeningBalance", closing},
                          {"dblPrevCurrent", o.current},
                          {"dblPrevThirty", o.thirty},
                          {"dblPrevSixty", o.sixty},
                          {"dblPrevNinety", o.ninety}});
    }
    // Passing active as false gives a horse whose bStatus is stored through yesNo(false).
    qint64 addHorse(const QString& name, bool active = true) {
        return insertRow(db, "tHorse", {{"strName", name}, {"bStatus", yesNo(active)}});
    }
    // Adds one partnership row, holding the owner's percentage of the horse and the bCharge flag.
    void addPartner(qint64 horse, qint64 owner, double percentage, bool charge = true) {
        insertRow(db, "tHorseOwner",
                  {{"refHorseID", horse},
                   {"refOwnerID", owner},
                   {"dblPercentage", percentage},
                   {"bCharge", yesNo(charge)}});
    }
    qint64 addItem(const ItemSpec& i) {
        return insertRow(db, "tGL",
                         {{"refGLAccountNameID", i.account},
                          {"strDescription", i.description},
                          {"dblAmount", i.amount},
                          {"bVATCharge", yesNo(i.vat)},
                          {"bDiscountable", yesNo(i.discountable)},
                          {"bMonthly", yesNo(i.monthly)},
                          {"bOwnerCharge", yesNo(i.ownerCharge)}});
    }
    void addMovement(qint64 horse, const QString& date, bool arrival) {
        insertRow(db, "tHorseArrival",
                  {{"refHorseID", horse}, {"dteDate", date}, {"bArrival", yesNo(arrival)}});
    }
    // The column name is pasted into the SQL and only the value is bound. The update has no WHERE,
    // so it changes every row of tSystem.
    void setSystem(const QString& column, double value) {
        execSql(db, "UPDATE tSystem SET " + column + " = ?", {value});
    }

    // Looks the owner up by the OwnerIR key and converts the single column to a double.
    double owner(qint64 id, const QString& column) {
        return scalar(db, "SELECT " + column + " FROM tOwner WHERE OwnerIR = ?", {id}).toDouble();
    }
    // The four buckets and the closing balance, oldest first.
    std::vector<double> balances(qint64 id) {
        return {owner(id, "dblNinety"), owner(id, "dblSixty"), owner(id, "dblThirty"),
                owner(id, "dblCurrent"), owner(id, "dblClosingBalance")};
    }

    // Shows a window as the user meets it, active so that leaving a field
    // behaves as it does on screen.
    static void open(QDialog& w) {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // Picks the entry by its item data, not its text. If the key is missing, ASSERT_GE fails and
    // returns from choose only, so the calling test keeps running.
    static void choose(QDialog& w, const QString& combo, qint64 key) {
        QComboBox* box = child<QComboBox>(&w, combo);
        const int index = box->findData(key);
        ASSERT_GE(index, 0) << combo.toStdString() << " has no key " << key;
        box->setCurrentIndex(index);
    }
    // QLineEdit::setText emits no editingFinished. Any reformatting done when a field is left
    // therefore does not happen here; use typeAndLeave for that.
    static void setText(QDialog& w, const QString& field, const QString& text) {
        child<QLineEdit>(&w, field)->setText(text);
    }
    static QString text(QDialog& w, const QString& field) {
        return child<QLineEdit>(&w, field)->text();
    }
    // Types into a field and leaves it with Enter, as the user does.
    static void typeAndLeave(QDialog& w, const QString& field, const QString& value) {
        // The field gets focus first so the Return key goes to it. Return makes QLineEdit emit
        // editingFinished, which is the point where the windows reformat or recalculate.
        QLineEdit* edit = child<QLineEdit>(&w, field);
        edit->setFocus();
        edit->setText(value);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void click(QDialog& w, const QString& button) {
        // QAbstractButton::click does nothing on a disabled button, so a test clicking one sees no
        // effect.
        child<QPushButton>(&w, button)->click();
    }
    // Makers of every window that posts one entry to one owner or horse.
    std::vector<std::function<std::unique_ptr<QDialog>()>> singleEntryWindows() {
        // Each lambda builds a fresh window on the fixture's db. Callers can therefore open every
        // kind of window without reusing state.
        return {
            [this] { return std::make_unique<ChargeHorseSingle>(db); },
            [this] { return std::make_unique<ChargeHorseStakes>(db); },
            [this] { return std::make_unique<ChargeOwnerSingle>(db); },
            [this] { return std::make_unique<CreditOwnerSingle>(db); },
            [this] { return std::make_unique<CreditHorseSingle>(db); },
            [this] { return std::make_unique<ReceiptsOwner>(db); },
        };
    }
};

}  // namespace kelvo::test
