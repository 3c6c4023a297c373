// The reports run for chosen owners, horses or charge accounts, rendered to
// PDF and read back.
#include <QFile>

#include "LedgerReportSupport.h"
#include "reports/SelectionStatements.h"

namespace kelvo::test {
namespace {

// Fixture for the reports run straight from their statements. Adams (loner) has no partnership,
// Bay Lady is active with two partners, and Dancing "Queen" is inactive with O'Brien alone.
class SelectionReports : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        obrien = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"), QStringLiteral("Patrick"),
                          QStringLiteral("Dr"));
        smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"), QStringLiteral("John"),
                         QStringLiteral("Mr"));
        loner = addOwner(QStringLiteral("Adams"), QStringLiteral("T"), QStringLiteral("Thandi"),
                         QStringLiteral("Ms"));
        bay = addHorse(QStringLiteral("Bay Lady"), true);
        queen = addHorse(QStringLiteral("Dancing \"Queen\""), false);
        addPartner(bay, obrien, 60, true);
        addPartner(bay, smith, 40, false);
        addPartner(queen, obrien, 12.5, true);
        training = addAccount(QStringLiteral("Training"));
        farrier = addAccount(QStringLiteral("Farrier"));
    }
    qint64 obrien = 0, smith = 0, loner = 0, bay = 0, queen = 0, training = 0, farrier = 0;
};

TEST_F(SelectionReports, SelectedChargesMergeClosedAndOpenMonthsWithinTheDates) {
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), obrien, training, 100, true,
                QStringLiteral("2011/03/01"), QStringLiteral("March gallops"));
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), obrien, training, 999, true,
                QStringLiteral("1989/12/31"), QStringLiteral("Too early"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, training, 50.5, true,
                QStringLiteral("2011/05/02"), QStringLiteral("May gallops"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, farrier, 70, false,
                QStringLiteral("2011/05/03"), QStringLiteral("Shoes"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, addAccount(QStringLiteral("Vet")), 5,
                false, QStringLiteral("2011/05/03"), QStringLiteral("Not chosen"));
    // Training 100 + 50.50 = 150.50 and Farrier 70.00 make 3 entries and 220.50. The 999 row dated
    // 1989/12/31 falls before 1990/01/01, and the Vet account is not in the list. The period text
    // passed here is what the first check finds.
    const QString t = Simplified(
        render(QStringLiteral("crSelectedOwnerCharges"),
               SelectedChargesStatement(ChargeKind::Owner, {training, farrier},
                                        QStringLiteral("1990/01/01"), QStringLiteral("2011/05/31")),
               {QStringLiteral("01 January 1990 - 31 May 2011")}));
    EXPECT_TRUE(t.contains(QStringLiteral("01 January 1990 - 31 May 2011")));
    EXPECT_TRUE(t.contains(QStringLiteral("2011/03/01 O'Brien, Dr P March gallops 100.00")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("2011/05/02 Smith, Mr J May gallops 50.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total for Training 150.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total for Farrier 70.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Report total (entries: 3) 220.50")));
    EXPECT_FALSE(t.contains(QStringLiteral("Too early")));
    EXPECT_FALSE(t.contains(QStringLiteral("Not chosen")));

    addHorseRow(QStringLiteral("tMonthHorseCharge"), queen, farrier, 30, false,
                QStringLiteral("2011/04/01"), QStringLiteral("April shoes"));
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, farrier, 40, false,
                QStringLiteral("2011/05/01"), QStringLiteral("May shoes"));
    // Both ends of the period count: the 2011/04/01 and 2011/05/01 rows sit on From and To, giving
    // 2 entries and 30 + 40 = 70.00.
    const QString h = Simplified(
        render(QStringLiteral("crSelectedHorseCharges"),
               SelectedChargesStatement(ChargeKind::Horse, {farrier}, QStringLiteral("2011/04/01"),
                                        QStringLiteral("2011/05/01"))));
    EXPECT_TRUE(h.contains(QStringLiteral("2011/04/01 Dancing \"Queen\" April shoes 30.00")))
        << h.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("Report total (entries: 2) 70.00")));
}

TEST_F(SelectionReports, PartnershipsByOwnerKeepToTheChosenHorses) {
    struct Case {
        PartnershipHorses horses;
        QStringList contains;
        QStringList absent;
    };
    // Active lists only Bay Lady with both partners. Inactive lists only Queen with O'Brien's 12.5
    // %. All lists both horses plus Adams, who has no horse: four lines, two for Bay Lady, one for
    // Queen and one for Adams.
    const Case cases[] = {
        {PartnershipHorses::Active,
         {QStringLiteral("O'Brien, Dr Patrick"), QStringLiteral("Bay Lady 60% Yes"),
          QStringLiteral("Bay Lady 40% No")},
         {QStringLiteral("Dancing"), QStringLiteral("Adams")}},
        {PartnershipHorses::Inactive,
         {QStringLiteral("Dancing \"Queen\" 12.5% Yes")},
         {QStringLiteral("Bay Lady"), QStringLiteral("Smith")}},
        {PartnershipHorses::All,
         {QStringLiteral("Bay Lady 60% Yes"), QStringLiteral("Dancing \"Queen\" 12.5% Yes"),
          QStringLiteral("Adams, Ms Thandi"), QStringLiteral("Number of lines: 4")},
         {}},
    };
    for (const Case& c : cases) {
        const QString t =
            Simplified(render(QStringLiteral("crPartnershipOwner"),
                              PartnershipOwnerStatement({obrien, smith, loner}, c.horses)));
        for (const QString& s : c.contains) {
            EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
        }
        for (const QString& s : c.absent) {
            EXPECT_FALSE(t.contains(s)) << s.toStdString();
        }
    }
}

TEST_F(SelectionReports, PartnershipsByHorseAndTheMailingList) {
    const QString t =
        Simplified(render(QStringLiteral("crPartnershipHorse"), PartnershipHorseStatement({bay})));
    // Bay Lady's partners are listed under her with full names, percentages and Yes/No; Queen is
    // not asked for, so she is absent.
    EXPECT_TRUE(t.contains(QStringLiteral("Bay Lady\nO'Brien, Dr Patrick 60% Yes")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Smith, Mr John 40% No")));
    EXPECT_FALSE(t.contains(QStringLiteral("Dancing")));

    // Gives O'Brien a postal address so that the mailing list shows it after his name.
    updateRow(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"), obrien,
              {{QStringLiteral("strPostAddress1"), QStringLiteral("P.O. Box 12")},
               {QStringLiteral("strPostAddress2"), QStringLiteral("Kenilworth")}});
    const QString m = Simplified(
        render(QStringLiteral("crOwnerMailingList"), OwnerMailingListStatement({obrien, loner})));
    EXPECT_TRUE(m.contains(QStringLiteral("00001 Dr Patrick O'Brien P.O. Box 12")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Kenilworth")));
    EXPECT_TRUE(m.contains(QStringLiteral("Number of owners: 2")));
    EXPECT_FALSE(m.contains(QStringLiteral("Smith")));
}

// Run on their own (the command line), the same reports take every owner,
// horse or account of the kind.
TEST_F(SelectionReports, OnTheirOwnTheyTakeEveryOwnerHorseOrAccount) {
    // These dates are checked against the period passed below, 2011/01/01 to 2011/05/31.
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), obrien, training, 100, true,
                QStringLiteral("2011/03/01"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, farrier, 70, false,
                QStringLiteral("2011/05/03"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, farrier, 5, false,
                QStringLiteral("2011/06/01"));  // after the period
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, farrier, 40, false,
                QStringLiteral("2011/05/01"));
    struct Case {
        const char* report;
        int rows;
        QStringList contains;
    };
    // The expected rows are three owners; four partnership lines, Queen included; three horse
    // partner lines, Bay Lady twice and Queen once; two owner charges, since the June row is
    // outside the period; and one horse charge. The CSV doubles the quotes in Dancing "Queen", as
    // CSV writes a quote inside a quoted field.
    const Case cases[] = {
        {"crOwnerMailingList", 3, {"Adams", "O'Brien", "Smith"}},
        {"crPartnershipOwner", 4, {"Adams, Ms Thandi", "Dancing \"\"Queen\"\""}},
        {"crPartnershipHorse", 3, {"Bay Lady", "Dancing \"\"Queen\"\"", "Smith, Mr John"}},
        {"crSelectedOwnerCharges", 2, {"100", "70"}},
        {"crSelectedHorseCharges", 1, {"Bay Lady"}},
    };
    for (const Case& c : cases) {
        // Each report writes its own file in dataDir, named after the report, which is then read
        // back as UTF-8.
        const QString path =
            dataDir() + QLatin1Char('/') + QLatin1String(c.report) + QStringLiteral(".csv");
        const ReportDocument doc =
            ExportCatalogueReport(db, QLatin1String(c.report),
                                  {QStringLiteral("2011/01/01"), QStringLiteral("2011/05/31")},
                                  path, TestPrintedAt(), ReportFileFormat::Csv);
        // The document's detail row count must equal the rows expected for that report.
        EXPECT_EQ(doc.detailRows, c.rows) << c.report;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.report;
        const QString csv = QString::fromUtf8(file.readAll());
        for (const QString& text : c.contains) {
            EXPECT_TRUE(csv.contains(text)) << c.report << ": " << text.toStdString() << "\n"
                                            << csv.toStdString();
        }
    }
}

}  // namespace
}  // namespace kelvo::test
