#pragma once
// A report fixture with ledger rows written straight into the tables, so that
// each journal and the VAT report can be checked against figures worked out
// by hand.

#include "ReportTestSupport.h"

namespace kelvo::test {

class LedgerReportTest : public ReportTest {
  protected:
    void SetUp() override;

  public:  // table-driven tests call them from their cases

    qint64 addAccount(const QString& name);
    void addPartner(qint64 horse, qint64 owner, double percentage, bool charged);
    // table: tGLOwnerCharge, tGLOwnerCredit, tMonthOwnerCharge ...
    void addOwnerRow(const QString& table, qint64 owner, qint64 account, double amount, bool vat,
                     const QString& date = QStringLiteral("2011/05/10"),
                     const QString& description = QStringLiteral("Entry"));
    void addHorseRow(const QString& table, qint64 horse, qint64 account, double amount, bool vat,
                     const QString& date = QStringLiteral("2011/05/10"),
                     const QString& description = QStringLiteral("Entry"));
    void setVatRate(double rate);

    // Reserved account names of the price list.
    static constexpr qint64 kInterest = 1;
    static constexpr qint64 kReceipts = 3;
};

}  // namespace kelvo::test
