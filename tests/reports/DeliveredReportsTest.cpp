// The list reports and the age analysis, rendered to PDF from a small yard
// and read back as text.
#include <QFile>
#include <QImage>

#include "ReportTestSupport.h"
#include "common/Money.h"
#include "reports/ReportStatements.h"
#include "reports/SelectionStatements.h"

namespace kelvo::test {
namespace {

// Each test starts from one company, three horses and three owners, with their row ids kept in the
// fields below. The later expectations show codes follow insertion order: Bay Lady 00001, Dancing
// "Queen" 00002 and arrow's Flight 00003; Smith 00001, O'Brien 00002 and Adams 00003.
class DeliveredReports : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        addCompany(QStringLiteral("Highveld Racing Stables"));
        // A double quote in one name, and an apostrophe with a lower-case first letter in another,
        // test how the rendered text carries quotes. They also test that sorting ignores case.
        bay = addHorse(QStringLiteral("Bay Lady"), true, QStringLiteral("ZA-1234"));
        queen = addHorse(QStringLiteral("Dancing \"Queen\""), false, QStringLiteral("ZA-0007"));
        // arrow's Flight is given no passport number and no movements, so its list row holds only
        // its code and name.
        arrow = addHorse(QStringLiteral("arrow's Flight"), true);
        // Entered out of date order: the latest movement is not the last typed.
        addMovement(bay, QStringLiteral("2011/04/10"), true);
        // This arrival is typed after the 2011/04/10 one but is older, so the list must pick the
        // latest date and not the last row typed.
        addMovement(bay, QStringLiteral("2011/01/05"), true);
        // Bay Lady's only departure, 2011/03/01, comes before its latest arrival. The list still
        // prints it, so arrivals and departures are looked up separately.
        addMovement(bay, QStringLiteral("2011/03/01"), false);
        addMovement(queen, QStringLiteral("2010/11/20"), true);
        addMovement(queen, QStringLiteral("2011/02/14"), false);
        smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"), QStringLiteral("John"),
                         QStringLiteral("Mr"));
        obrien = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"), QStringLiteral("Patrick"),
                          QStringLiteral("Dr"));
        adams = addOwner(QStringLiteral("Adams"), QStringLiteral("T"), QStringLiteral("Thandi"),
                         QStringLiteral("Ms"));
    }
    // Row ids filled by SetUp; they stay zero only if SetUp has not run.
    qint64 bay = 0, queen = 0, arrow = 0, smith = 0, obrien = 0, adams = 0;
};

TEST_F(DeliveredReports, HorseListShowsEveryHorseWithItsLatestMovements) {
    const QString t =
        Simplified(render(QStringLiteral("crHorseList"), HorseListStatement(HorseStatus::All)));
    EXPECT_TRUE(t.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_TRUE(t.contains(QStringLiteral("Horse List")));
    EXPECT_TRUE(t.contains(QStringLiteral("Printed 2011/05/15 at 14:30")));
    EXPECT_TRUE(
        t.contains(QStringLiteral("Code Horse Name Passport Number Last Arrival Last Departure")));
    // The Last Arrival column shows 2011/04/10, the latest of Bay Lady's three movement dates, and
    // not the 2011/03/01 typed last.
    EXPECT_TRUE(t.contains(QStringLiteral("00001 Bay Lady ZA-1234 2011/04/10 2011/03/01")))
        << t.toStdString();
    EXPECT_TRUE(
        t.contains(QStringLiteral("00002 Dancing \"Queen\" ZA-0007 2010/11/20 2011/02/14")));
    // The line break straight after the name shows the row has no passport or movement cells. This
    // relies on Simplified keeping line breaks.
    EXPECT_TRUE(t.contains(QStringLiteral("00003 arrow's Flight\n")));
    // By name, ignoring case.
    EXPECT_LT(t.indexOf(QStringLiteral("arrow's Flight")), t.indexOf(QStringLiteral("Bay Lady")));
    EXPECT_LT(t.indexOf(QStringLiteral("Bay Lady")), t.indexOf(QStringLiteral("Dancing")));
    // The plain horse list counts inactive horses too: 3, and not the 2 active ones.
    EXPECT_TRUE(t.contains(QStringLiteral("Number of horses: 3")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1")));
}

// The active and inactive lists share one statement builder, and only the HorseStatus value picks
// which horses appear. Bay Lady and arrow's Flight were added as active and Dancing "Queen" as
// inactive.
TEST_F(DeliveredReports, ActiveAndInactiveListsKeepToTheirHorses) {
    const QString active = Simplified(
        render(QStringLiteral("crHorseListActive"), HorseListStatement(HorseStatus::Active)));
    EXPECT_TRUE(active.contains(QStringLiteral("Horse List - Active Horses")));
    EXPECT_TRUE(active.contains(QStringLiteral("Bay Lady")));
    EXPECT_TRUE(active.contains(QStringLiteral("arrow's Flight")));
    EXPECT_FALSE(active.contains(QStringLiteral("Dancing")));
    EXPECT_TRUE(active.contains(QStringLiteral("Number of active horses: 2")));

    const QString inactive = Simplified(
        render(QStringLiteral("crHorseListInactive"), HorseListStatement(HorseStatus::Inactive)));
    EXPECT_TRUE(inactive.contains(QStringLiteral("Horse List - Inactive Horses")));
    EXPECT_TRUE(inactive.contains(QStringLiteral("Dancing \"Queen\"")));
    EXPECT_FALSE(inactive.contains(QStringLiteral("Bay Lady")));
    EXPECT_TRUE(inactive.contains(QStringLiteral("Number of inactive horses: 1")));
}

TEST_F(DeliveredReports, OwnerListAndWorksheets) {
    const QString owners = Simplified(render(QStringLiteral("crOwnerList"), OwnerListStatement()));
    EXPECT_TRUE(owners.contains(QStringLiteral("Owner List")));
    EXPECT_TRUE(owners.contains(
        QStringLiteral("Code Surname Title Initials First Name Telephone Cell Fax E-mail")));
    // The telephone and e-mail are not passed to addOwner in SetUp, so these cells show whatever
    // the test support's addOwner stores for every owner.
    EXPECT_TRUE(owners.contains(
        QStringLiteral("00002 O'Brien Dr P Patrick 021 555 0101 o'brien@example.com")))
        << owners.toStdString();
    // Owners print in surname order (Adams, O'Brien, Smith) even though their codes run the other
    // way.
    EXPECT_LT(owners.indexOf(QStringLiteral("Adams")), owners.indexOf(QStringLiteral("O'Brien")));
    EXPECT_LT(owners.indexOf(QStringLiteral("O'Brien")), owners.indexOf(QStringLiteral("Smith")));
    EXPECT_TRUE(owners.contains(QStringLiteral("Number of owners: 3")));

    const QString ownerSheet =
        Simplified(render(QStringLiteral("crOwnerWorksheet"), OwnerWorksheetStatement()));
    EXPECT_TRUE(ownerSheet.contains(QStringLiteral("Owner Worksheet")));
    EXPECT_TRUE(ownerSheet.contains(QStringLiteral("Code Owner Notes")));
    // Each worksheet row prints the code, surname and initials. The Notes column is left blank for
    // hand writing.
    EXPECT_TRUE(ownerSheet.contains(QStringLiteral("00003 Adams T")));
    EXPECT_TRUE(ownerSheet.contains(QStringLiteral("00002 O'Brien P")));
    EXPECT_TRUE(ownerSheet.contains(QStringLiteral("00001 Smith J")));

    // The horse worksheet lists active horses only.
    const QString horseSheet =
        Simplified(render(QStringLiteral("crHorseWorksheet"), HorseWorksheetStatement()));
    EXPECT_TRUE(horseSheet.contains(QStringLiteral("Horse Worksheet")));
    EXPECT_TRUE(horseSheet.contains(QStringLiteral("00003 arrow's Flight")));
    EXPECT_TRUE(horseSheet.contains(QStringLiteral("00001 Bay Lady")));
    EXPECT_FALSE(horseSheet.contains(QStringLiteral("Dancing")));
    EXPECT_TRUE(horseSheet.contains(QStringLiteral("Number of active horses: 2")));
}

// Ages are given as current, 30, 60 and 90 days. Smith's row adds up to 1500.00 + 250.50 + 0 +
// 100.25 = 1,850.75.
TEST_F(DeliveredReports, AgeAnalysisLeavesOutSettledOwnersAndAddsUp) {
    setAges(smith, 1500.00, 250.50, 0, 100.25);
    setAges(obrien, -320.10, 0, 0, 0);  // in credit
    // Adams's ages are not zero, but their sum is, so the filter is on the balance and not on each
    // age.
    setAges(adams, 500, -500, 0, 0);    // ages cancel out: left out
    const qint64 zero = addOwner(QStringLiteral("Zero"), QStringLiteral("Z"));
    setAges(zero, 0, 0, 0, 0);
    // An owner whose older ages were never written still shows his balance.
    const qint64 fresh = addOwner(QStringLiteral("Fresh"), QStringLiteral("F"));
    // NULL ages must count as zero, giving Fresh a balance of 99.99. They must also not drop the
    // owner from the report.
    execSql(
        db,
        QStringLiteral("UPDATE tOwner SET dblCurrent = 99.99, dblThirty = NULL, dblSixty = NULL, "
                       "dblNinety = NULL WHERE OwnerIR = ?"),
        {fresh});
    const QString t = Simplified(render(QStringLiteral("crAgeAnalysis"), AgeAnalysisStatement()));
    EXPECT_TRUE(t.contains(QStringLiteral("Age Analysis (Owner Balances)")));
    EXPECT_TRUE(
        t.contains(QStringLiteral("Code Owner Telephone Current 30 Days 60 Days 90 Days Balance")));
    EXPECT_TRUE(t.contains(
        QStringLiteral("00001 Smith J 021 555 0101 1,500.00 250.50 0.00 100.25 1,850.75")))
        << t.toStdString();
    EXPECT_TRUE(
        t.contains(QStringLiteral("00002 O'Brien P 021 555 0101 -320.10 0.00 0.00 0.00 -320.10")));
    // Fresh's code is left out of the expected text because it depends on how many owners were
    // added before it.
    EXPECT_TRUE(t.contains(QStringLiteral("Fresh F 021 555 0101 99.99 0.00 0.00 0.00 99.99")));
    EXPECT_FALSE(t.contains(QStringLiteral("Adams")));
    EXPECT_FALSE(t.contains(QStringLiteral("Zero Z")));
    // Only Smith, O'Brien and Fresh print. Current is 1500.00 - 320.10 + 99.99 = 1,279.89, and
    // balance is 1850.75 - 320.10 + 99.99 = 1,630.64.
    EXPECT_TRUE(
        t.contains(QStringLiteral("Totals (owners: 3) 1,279.89 250.50 0.00 100.25 1,630.64")));
}

TEST_F(DeliveredReports, ALongListRunsOverSeveralNumberedPages) {
    // One transaction around the 150 inserts keeps the setup fast. The rows become visible to the
    // report only after commit.
    Transaction batch(db);
    for (int i = 0; i < 150; ++i) {
        addHorse(QStringLiteral("Runner %1").arg(i, 3, 10, QLatin1Char('0')), true);
    }
    batch.commit();
    ReportDocument doc;
    const QString t =
        render(QStringLiteral("crHorseList"), HorseListStatement(HorseStatus::All), {}, &doc);
    // The fixture's 3 horses plus 150 runners give 153 rows. The rendered document and the PDF
    // must both come to three pages.
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(PdfPages(t), 3);
    // Pages in the PDF text are separated by form feeds. SkipEmptyParts drops the empty piece
    // after the last one.
    const QStringList pages = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString page = Simplified(pages[p]);
        EXPECT_TRUE(page.contains(
            QStringLiteral("Code Horse Name Passport Number Last Arrival Last Departure")));
        EXPECT_TRUE(page.contains(QStringLiteral("Highveld Racing Stables")));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of 3").arg(p + 1)));
    }
    // Each runner must appear exactly once in the whole text, so no row is lost or repeated at a
    // page break.
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(t.count(QStringLiteral("Runner %1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    }
    // The count footer is checked on the last page. It counts all 153 horses, not just that page's
    // rows.
    EXPECT_TRUE(Simplified(pages[2]).contains(QStringLiteral("Number of horses: 153")));
}

TEST_F(DeliveredReports, NoRowsGiveTheHeadingsOnly) {
    // With every horse set inactive, the active list has no detail rows at all.
    execSql(db, QStringLiteral("UPDATE tHorse SET bStatus = 0"));
    ReportDocument doc;
    const QString t = Simplified(render(QStringLiteral("crHorseListActive"),
                                        HorseListStatement(HorseStatus::Active), {}, &doc));
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.detailRows, 0);
    EXPECT_TRUE(t.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_TRUE(t.contains(QStringLiteral("Horse List - Active Horses")));
    EXPECT_TRUE(
        t.contains(QStringLiteral("Code Horse Name Passport Number Last Arrival Last Departure")));
    // No "0000" prefix means no horse code was printed, so not even an empty detail row was drawn.
    EXPECT_FALSE(t.contains(QStringLiteral("0000")));
    EXPECT_TRUE(t.contains(QStringLiteral("Number of active horses: 0")));
}

class LogoRule : public DeliveredReports {
  protected:
    // Renders the horse list with the company logo path set; returns whether
    // the pages carry a picture.
    bool rendersWithLogo(const QString& path,
                         const QString& report = QStringLiteral("crHorseList")) {
        execSql(db, QStringLiteral("UPDATE tCompany SET strLogoPath = ?"), {path});
        ReportDocument doc;
        // Only the horse list uses the horse statement. Any other report name is run with the
        // every-owner mailing list statement.
        const bool horses = report == QStringLiteral("crHorseList");
        const QString t =
            render(report,
                   horses ? HorseListStatement(HorseStatus::All) : EveryOwnerMailingListStatement(),
                   {}, &doc);
        EXPECT_TRUE(t.contains(QStringLiteral("Highveld Racing Stables")));
        if (horses) {
            EXPECT_TRUE(t.contains(QStringLiteral("Bay Lady")));
        }
        bool picture = false;
        // The result comes from the rendered document: true if any page holds an Image primitive.
        for (const ReportPage& page : doc.pages) {
            for (const ReportPrimitive& p : page.items) {
                picture = picture || p.kind == ReportPrimitive::Kind::Image;
            }
        }
        QFile pdf(pdfPath(report));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The written PDF is cross-checked: it has an image object exactly when the document has
        // an Image primitive.
        EXPECT_EQ(pdf.readAll().contains("/Subtype /Image"), picture);
        return picture;
    }
};

TEST_F(LogoRule, APictureIsPrintedInThePageHeader) {
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 140));
    const QString path = dataDir() + QStringLiteral("/logo.png");
    ASSERT_TRUE(logo.save(path));
    EXPECT_TRUE(rendersWithLogo(path));
}

TEST_F(LogoRule, TheMailingListPrintsNoLogo) {
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 140));
    const QString path = dataDir() + QStringLiteral("/logo.png");
    ASSERT_TRUE(logo.save(path));
    // The mailing list ignores the logo even when the file is a valid picture.
    EXPECT_FALSE(rendersWithLogo(path, QStringLiteral("crOwnerMailingList")));
}

// Covers an empty path, a blank path, a missing file, a text file with a picture extension, and a
// folder. Each renders without a picture, and the company name is still checked inside
// rendersWithLogo.
TEST_F(LogoRule, NoPictureAndNoFailureForAnEmptyMissingOrBrokenLogo) {
    EXPECT_FALSE(rendersWithLogo(QString()));
    EXPECT_FALSE(rendersWithLogo(QStringLiteral("   ")));
    EXPECT_FALSE(rendersWithLogo(dataDir() + QStringLiteral("/no-such-logo.jpg")));
    QFile text(dataDir() + QStringLiteral("/logo.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is not a picture.\n");
    text.close();
    EXPECT_FALSE(rendersWithLogo(text.fileName()));
    EXPECT_FALSE(rendersWithLogo(dataDir()));  // a folder
}

TEST_F(DeliveredReports, WithoutACompanyRecordTheReportStillPrints) {
    // With no company row the header has no company name, but the report body must still print.
    execSql(db, QStringLiteral("DELETE FROM tCompany"));
    const QString t = Simplified(render(QStringLiteral("crOwnerList"), OwnerListStatement()));
    EXPECT_TRUE(t.contains(QStringLiteral("Owner List")));
    EXPECT_TRUE(t.contains(QStringLiteral("Smith")));
}

// The age analysis prints each owner's stored ages, with their sum as his
// balance: its total is the sum of the stored balances, and each printed
// balance the sum of its printed ages even for ages an older version stored
// with fractions of a cent.
TEST_F(DeliveredReports, AgeAnalysisTotalsAreTheSumsOfTheStoredBalances) {
    // Zeroing the fixture owners' ages keeps them off the report. That leaves only the 30 owners
    // added below.
    execSql(db, QStringLiteral("UPDATE tOwner SET dblCurrent = 0, dblThirty = 0, dblSixty = 0, "
                               "dblNinety = 0"));
    // Amounts that binary fractions do not hold exactly.
    for (int i = 0; i < 30; ++i) {
        const qint64 o = addOwner(QStringLiteral("Owner %1").arg(i, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("O"));
        // Current ages total 30 * 0.1 + 1000.07 * (0 + ... + 29) = 3 + 435,030.45 = 435,033.45.
        // The other ages total 30 * 0.2 = 6.00, 0.3 * 435 = 130.50 and 30 * 1.01 = 30.30.
        setAges(o, 0.1 + i * 1000.07, 0.2, 0.3 * i, 1.01);
        execSql(db,
                QStringLiteral("UPDATE tOwner SET dblClosingBalance = dblCurrent + dblThirty + "
                               "dblSixty + dblNinety WHERE OwnerIR = ?"),
                {o});
    }
    // The stored balances are added as whole cents through ToCents, so the expected total is
    // compared as an integer and not as a sum of doubles.
    qint64 stored = 0;
    {
        Query q(db, QStringLiteral("SELECT dblClosingBalance FROM tOwner"));
        q.exec();
        while (q.next()) {
            stored += ToCents(q.dbl(0));
        }
    }
    const QString t = Simplified(render(QStringLiteral("crAgeAnalysis"), AgeAnalysisStatement()));
    // 43,520,025 cents is 435,200.25, the sum of the four age totals above. The printed grand
    // balance must match it.
    EXPECT_EQ(stored, 43520025);
    EXPECT_TRUE(
        t.contains(QStringLiteral("Totals (owners: 30) 435,033.45 6.00 130.50 30.30 435,200.25")))
        << t.toStdString();

    // Ages stored with fractions of a cent: 33.33 three times is 99.99.
    execSql(db, QStringLiteral("UPDATE tOwner SET dblCurrent = 0, dblThirty = 0, dblSixty = 0, "
                               "dblNinety = 0"));
    // Unrounded, these ages sum to 100.000. Each prints as 33.33, so the balance must print as
    // 99.99, the sum of the printed ages, and not 100.00.
    setAges(smith, 33.333, 33.333, 33.334, 0);
    const QString odd = Simplified(render(QStringLiteral("crAgeAnalysis"), AgeAnalysisStatement()));
    EXPECT_TRUE(odd.contains(QStringLiteral("Smith J 021 555 0101 33.33 33.33 33.33 0.00 99.99")))
        << odd.toStdString();
    EXPECT_TRUE(odd.contains(QStringLiteral("Totals (owners: 1) 33.33 33.33 33.33 0.00 99.99")));
}

}  // namespace
}  // namespace kelvo::test
