/*
 * Implements the ledger report fixture. SetUp adds the seeded defaults, one company and a 15 % VAT
 * rate on top of the report fixture. The helpers insert accounts, partnerships and ledger rows
 * straight into the tables, bypassing any posting code. The row helpers take the target table as
 * an argument, so one column set can fill any open-month or closed-month table that has those
 * columns: owner or horse, account, description, amount, date and VAT flag.
 */
#include "LedgerReportSupport.h"

namespace kelvo::test {

void LedgerReportTest::SetUp() {
    ReportTest::SetUp();
    seedDefaults();
    addCompany(QStringLiteral("Highveld Racing Stables"));
    setVatRate(15);
}

// Returns the id insertRow gives the new account name, for use as refGLAccountNameID in the row
// helpers.
qint64 LedgerReportTest::addAccount(const QString& name) {
    return insertRow(db, QStringLiteral("tGLAccountName"),
                     {{QStringLiteral("strDescription"), name}});
}

// charged becomes the bCharge flag through yesNo, and the percentage is stored as given, without
// rounding.
void LedgerReportTest::addPartner(qint64 horse, qint64 owner, double percentage, bool charged) {
    insertRow(db, QStringLiteral("tHorseOwner"),
              {{QStringLiteral("refHorseID"), horse},
               {QStringLiteral("refOwnerID"), owner},
               {QStringLiteral("dblPercentage"), percentage},
               {QStringLiteral("bCharge"), yesNo(charged)}});
}

void LedgerReportTest::addOwnerRow(const QString& table, qint64 owner, qint64 account,
                                   double amount, bool vat, const QString& date,
                                   const QString& description) {
    insertRow(db, table,
              {{QStringLiteral("refOwnerID"), owner},
               {QStringLiteral("refGLAccountNameID"), account},
               {QStringLiteral("strDescription"), description},
               {QStringLiteral("dblAmount"), amount},
               {QStringLiteral("dteDate"), date},
               {QStringLiteral("bVATCharge"), yesNo(vat)}});
}

void LedgerReportTest::addHorseRow(const QString& table, qint64 horse, qint64 account,
                                   double amount, bool vat, const QString& date,
                                   const QString& description) {
    insertRow(db, table,
              {{QStringLiteral("refHorseID"), horse},
               {QStringLiteral("refGLAccountNameID"), account},
               {QStringLiteral("strDescription"), description},
               {QStringLiteral("dblAmount"), amount},
               {QStringLiteral("dteDate"), date},
               {QStringLiteral("bVATCharge"), yesNo(vat)}});
}

// Changes the rate used for every later VAT figure; SetUp uses it to set 15.
void LedgerReportTest::setVatRate(double rate) {
    execSql(db, QStringLiteral("UPDATE tSystem SET dblVAT = ?"), {rate});
}

}  // namespace kelvo::test
