// The trainer's, horse and breeding reports: their statements over a small
// fixture, rendered to PDF and read back; the breeding activities grid; and
// every report of the catalogue over a generated yard.
#include <QDir>

#include <algorithm>
#include "ReportTestSupport.h"

#include "db/Database.h"
#include "ledger/Invoices.h"
#include "ledger/YardGenerator.h"
#include "reports/BreedingReports.h"
#include "reports/HorseReports.h"
#include "reports/HorseSelection.h"
#include "reports/InvoiceStatements.h"
#include "reports/SelectionStatements.h"

namespace kelvo::test {
namespace {

// Fixture for the trainer's and horse reports: one company and three horses, of which only the
// first two are ever handed to a statement, plus two tracks. Only the sand track's key is kept for
// training rows. The grass track exists so the blank sheet has two track columns.
class HorseReports : public ReportTest {
  protected:
    void SetUp() override {
        // The base setup runs first so that db exists before any row is inserted into it.
        ReportTest::SetUp();
        addCompany(QStringLiteral("Highveld Racing Stables"));
        // The third argument is what the passport report prints after the name. The passport test
        // expects "Bay Lady P-100 Yes" for this active horse and "Storm Cat 0 No" for the inactive
        // one.
        bay = addHorse(QStringLiteral("Bay Lady"), true, QStringLiteral("P-100"));
        storm = addHorse(QStringLiteral("Storm Cat"), false, QStringLiteral("0"));
        // Active and given training, health and yard rows like the others, but left out of
        // chosen(), so any report that shows it ignores the chosen keys.
        other = addHorse(QStringLiteral("Not Chosen"), true);
        // Inserted before the grass track, yet the blank sheet's columns come out as "| GT | ST
        // |", so those columns are not in insertion order.
        sand = insertRow(db, QStringLiteral("tTrack"),
                         {{QStringLiteral("strDescription"), QStringLiteral("Sand Track")},
                          {QStringLiteral("strCode"), QStringLiteral("ST")}});
        insertRow(db, QStringLiteral("tTrack"),
                  {{QStringLiteral("strDescription"), QStringLiteral("Grass Track")},
                   {QStringLiteral("strCode"), QStringLiteral("GT")}});
    }
    // Writes a row to either the done-activities or the forecast table, which share these columns.
    // A track key of 0 stands for no track: the daily report then prints only the date and the
    // text, as in "2011/05/01 Walk, no track".
    void addTraining(const QString& table, qint64 horse, const QString& date, qint64 track,
                     const QString& text) {
        insertRow(db, table,
                  {{QStringLiteral("refHorseID"), horse},
                   {QStringLiteral("refTrackID"), track},
                   {QStringLiteral("dteDate"), date},
                   {QStringLiteral("strDescription"), text}});
    }
    // The horse keys every statement in this fixture receives, in the order the blank sheet is
    // expected to list them.
    std::vector<qint64> chosen() const { return {bay, storm}; }
    // Keys stay 0 until SetUp has inserted the rows.
    qint64 bay = 0, storm = 0, other = 0, sand = 0;
};

TEST_F(HorseReports, TrainingReportsListTheChosenHorsesInThePeriod) {
    const QString activities = QStringLiteral("tTrainingHorseActivities");
    // Bay Lady on 05/02, inserted before her 05/01 row, so the order check below shows the report
    // sorts by date and not by insertion.
    addTraining(activities, bay, QStringLiteral("2011/05/02"), sand, QStringLiteral("Half speed"));
    addTraining(activities, bay, QStringLiteral("2011/05/01"), 0, QStringLiteral("Walk, no track"));
    // Storm Cat's only done activity is on 04/30, one day before the period, so it must not print.
    addTraining(activities, storm, QStringLiteral("2011/04/30"), sand, QStringLiteral("Too early"));
    // Inside the period but for the unchosen horse, so it must not print either.
    addTraining(activities, other, QStringLiteral("2011/05/02"), sand,
                QStringLiteral("Other horse"));
    // The forecast lives in its own table, so the daily report must not pick it up; only the
    // forecast report below shows it.
    addTraining(QStringLiteral("tTrainingHorseForecast"), storm, QStringLiteral("2011/05/20"), sand,
                QStringLiteral("Planned gallop"));
    // The string list passed after the statement carries the heading text, which the first check
    // expects back in the rendered text.
    const QString daily = Simplified(
        render(QStringLiteral("crDailyTraining"),
               HorseReportStatement(HorseReport::DailyTraining, chosen(),
                                    QStringLiteral("2011/05/01"), QStringLiteral("2011/05/31")),
               {QStringLiteral("Daily Training Report - 2011/05/01 to 2011/05/31")}));
    EXPECT_TRUE(daily.contains(QStringLiteral("Daily Training Report - 2011/05/01 to 2011/05/31")));
    // Streams the whole rendered text on failure so the printed layout can be inspected.
    EXPECT_TRUE(daily.contains(QStringLiteral("2011/05/01 Walk, no track"))) << daily.toStdString();
    EXPECT_TRUE(daily.contains(QStringLiteral("2011/05/02 Sand Track Half speed")));
    // 05/01 sorts before 05/02 although its row was written later.
    EXPECT_LT(daily.indexOf(QStringLiteral("Walk, no track")),
              daily.indexOf(QStringLiteral("Half speed")));
    EXPECT_FALSE(daily.contains(QStringLiteral("Too early")));
    EXPECT_FALSE(daily.contains(QStringLiteral("Other horse")));

    // The forecast period 05/15 to 07/14 holds the 05/20 gallop.
    const QString forecast = Simplified(
        render(QStringLiteral("crDailyTrainingForecast"),
               HorseReportStatement(HorseReport::TrainingForecast, chosen(),
                                    QStringLiteral("2011/05/15"), QStringLiteral("2011/07/14"))));
    EXPECT_TRUE(forecast.contains(QStringLiteral("2011/05/20 Sand Track Planned gallop")));

    // From after To: a report without rows, but with its header.
    const QString none = Simplified(
        render(QStringLiteral("crDailyTraining"),
               HorseReportStatement(HorseReport::DailyTraining, chosen(),
                                    QStringLiteral("2011/06/01"), QStringLiteral("2011/05/01"))));
    // Even without rows the company name from SetUp still heads the report.
    EXPECT_TRUE(none.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_FALSE(none.contains(QStringLiteral("Half speed")));
}

TEST_F(HorseReports, BlankSheetPassportMovementsAndLeavings) {
    // The period runs from 2099 back to 2000, which would select nothing if it were applied. The
    // blank sheet still lists both chosen horses, so this report does not filter on the dates.
    const QString sheet = Simplified(
        render(QStringLiteral("crBlankDailyTraining"),
               HorseReportStatement(HorseReport::BlankDailyTraining, chosen(),
                                    QStringLiteral("2099/01/01"), QStringLiteral("2000/01/01")),
               {QStringLiteral("| GT | ST | ")}));
    EXPECT_TRUE(sheet.contains(QStringLiteral("| GT | ST |")));
    EXPECT_LT(sheet.indexOf(QStringLiteral("Bay Lady")),
              sheet.indexOf(QStringLiteral("Storm Cat")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Not Chosen")));
    // Two is the size of chosen(); the unchosen horse does not add to the count.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Number of horses: 2")));

    // Only Bay Lady gets a sire, so the passport shows it once.
    execSql(db, QStringLiteral("UPDATE tHorse SET strSire = 'Jet Master' WHERE HorseIR = ?"),
            {bay});
    const QString passport = Simplified(
        render(QStringLiteral("crHorsePassport"),
               HorseReportStatement(HorseReport::Passport, chosen(), QString(), QString())));
    EXPECT_TRUE(passport.contains(QStringLiteral("Bay Lady P-100 Yes")));
    EXPECT_TRUE(passport.contains(QStringLiteral("Jet Master")));
    EXPECT_TRUE(passport.contains(QStringLiteral("Storm Cat 0 No"))) << passport.toStdString();

    // The last flag picks the movement's kind: true prints "Arrival" and false prints "Departure".
    // The Active/Inactive word follows the horse's own flag from SetUp.
    addMovement(bay, QStringLiteral("2011/05/03"), true);
    // Dated January, outside the 04/15 to 05/15 period, so only Storm Cat's May departure is
    // reported.
    addMovement(storm, QStringLiteral("2011/01/03"), false);
    addMovement(storm, QStringLiteral("2011/05/04"), false);
    const QString moves = Simplified(
        render(QStringLiteral("crHorseArrivalDeparture"),
               HorseReportStatement(HorseReport::ArrivalDeparture, chosen(),
                                    QStringLiteral("2011/04/15"), QStringLiteral("2011/05/15"))));
    EXPECT_TRUE(moves.contains(QStringLiteral("Bay Lady Active 2011/05/03 Arrival")));
    EXPECT_TRUE(moves.contains(QStringLiteral("Storm Cat Inactive 2011/05/04 Departure")));
    EXPECT_FALSE(moves.contains(QStringLiteral("2011/01/03")));
    // Two is Bay Lady's May arrival plus Storm Cat's May departure; the January row is not
    // counted.
    EXPECT_TRUE(moves.contains(QStringLiteral("Number of movements: 2")));

    // A leavings row has a free-text quantity next to its description, and both print after the
    // date.
    insertRow(db, QStringLiteral("tTrainingHorseLeavings"),
              {{QStringLiteral("refHorseID"), storm},
               {QStringLiteral("dteDate"), QStringLiteral("2011/05/10")},
               {QStringLiteral("strQty"), QStringLiteral("1/2 scoop")},
               {QStringLiteral("strDescription"), QStringLiteral("Left the oats")}});
    const QString leavings = Simplified(
        render(QStringLiteral("crLeavings"),
               HorseReportStatement(HorseReport::Leavings, chosen(), QStringLiteral("2011/04/15"),
                                    QStringLiteral("2011/05/15"))));
    EXPECT_TRUE(leavings.contains(QStringLiteral("2011/05/10 1/2 scoop Left the oats")));
}

TEST_F(HorseReports, HealthReminderTakesTheDueDateAndHistoryTheDateGiven) {
    // An immunisation list item that recurs every 30 days. The reminder adds this frequency to the
    // date it was given.
    const qint64 flu = insertRow(db, QStringLiteral("tHealthImmunisation"),
                                 {{QStringLiteral("strDescription"), QStringLiteral("Tetanus")},
                                  {QStringLiteral("lngDaysFrequency"), 30}});
    // A farrier list item that recurs every 42 days.
    const qint64 shoes = insertRow(db, QStringLiteral("tHealthFarrier"),
                                   {{QStringLiteral("strDescription"), QStringLiteral("Shoeing")},
                                    {QStringLiteral("lngDaysFrequency"), 42}});
    // Links a horse to a list item of the given health table on the date it was given.
    auto give = [&](const QString& table, qint64 horse, qint64 item, const QString& date) {
        insertRow(db, table,
                  {{QStringLiteral("refHorseID"), horse},
                   {QStringLiteral("refListID"), item},
                   {QStringLiteral("dteDate"), date}});
    };
    give(QStringLiteral("tHorseHealthImmunisation"), bay, flu, QStringLiteral("2011/04/20"));
    give(QStringLiteral("tHorseHealthFarrier"), storm, shoes, QStringLiteral("2011/04/05"));
    // Same item and date for the unchosen horse, so a reminder naming it would show the chosen
    // keys are ignored.
    give(QStringLiteral("tHorseHealthFarrier"), other, shoes, QStringLiteral("2011/04/05"));
    // Due 2011/05/20 and 2011/05/17: both inside the week from the 15th.
    const QString reminder = Simplified(
        render(QStringLiteral("crHealthReminder"),
               HorseReportStatement(HorseReport::HealthReminder, chosen(),
                                    QStringLiteral("2011/05/15"), QStringLiteral("2011/05/22"))));
    // 2011/04/20 plus 30 days is 2011/05/20 (10 days to 04/30, 20 more into May). The line reads:
    // due date, kind, item, date given, frequency.
    EXPECT_TRUE(reminder.contains(QStringLiteral("2011/05/20 Immunisation Tetanus 2011/04/20 30")))
        << reminder.toStdString();
    // 2011/04/05 plus 42 days: 25 days reach 04/30, and 17 more give 2011/05/17.
    EXPECT_TRUE(reminder.contains(QStringLiteral("2011/05/17 Farrier Shoeing 2011/04/05 42")));
    EXPECT_FALSE(reminder.contains(QStringLiteral("Not Chosen")));

    // History filters on the date given, not the due date. Only the 04/20 Tetanus falls in 04/15
    // to 05/15, and Storm Cat's 04/05 shoeing is before it.
    const QString history = Simplified(
        render(QStringLiteral("crHealthHistory"),
               HorseReportStatement(HorseReport::HealthHistory, chosen(),
                                    QStringLiteral("2011/04/15"), QStringLiteral("2011/05/15"))));
    EXPECT_TRUE(history.contains(QStringLiteral("2011/04/20 Immunisation Tetanus 30")));
    EXPECT_FALSE(history.contains(QStringLiteral("Shoeing")));
}

// Fixture for the breeding reports: one stud company and one mare with a 2010 breeding record,
// plus a teasing activity type.
class BreedingReports : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        addCompany(QStringLiteral("Summerhill Stud"));
        // The grid expects this type's abbreviation to print as "C".
        covering = 1;  // the covering the data file comes with
        teasing = addType(QStringLiteral("Teasing"), QStringLiteral("T"));
        mare = addHorse(QStringLiteral("Silver Bell"), true);
        // Its due date comes out as 2010/11/20 through addRecord.
        record = addRecord(mare, QStringLiteral("2010"), QStringLiteral("Jet Master"));
    }
    qint64 addType(const QString& name, const QString& abbreviation) {
        return insertRow(db, QStringLiteral("tBreedingActivityType"),
                         {{QStringLiteral("strDescription"), name},
                          {QStringLiteral("strAbbreviation"), abbreviation}});
    }
    // The due date is built from the season text: "2010" becomes "2010/11/20".
    qint64 addRecord(qint64 mareId, const QString& season, const QString& stallion) {
        return insertRow(db, QStringLiteral("tBreeding"),
                         {{QStringLiteral("refMareID"), mareId},
                          {QStringLiteral("strSeason"), season},
                          {QStringLiteral("strStallion"), stallion},
                          {QStringLiteral("dteDueDate"), season + QStringLiteral("/11/20")}});
    }
    // Every activity goes onto the fixture's own record, never onto one made later in a test.
    void addActivity(qint64 type, const QString& date) {
        insertRow(db, QStringLiteral("tBreedingActivity"),
                  {{QStringLiteral("refBreedingID"), record},
                   {QStringLiteral("refBreedingActivityTypeID"), type},
                   {QStringLiteral("dteDate"), date}});
    }
    // The grid as "Month: day=abbreviation ..." lines in table order.
    QStringList grid() {
        // Reads the table that FillOestrusReport fills. Ordering by its key gives the order the
        // rows were written, which the test treats as month order.
        Query q(db, QStringLiteral("SELECT * FROM tmpOestrusReport ORDER BY OestrusReportIR"));
        q.exec();
        QStringList lines;
        while (q.next()) {
            QString line = q.str("strMonth") + QLatin1Char(':');
            // Day columns are strDay01 to strDay31: the day is padded to two digits with zeros, so
            // 5 gives strDay05.
            for (int d = 1; d <= 31; ++d) {
                const QString cell =
                    q.str(QStringLiteral("strDay%1").arg(d, 2, 10, QLatin1Char('0')));
                // Empty cells are skipped, so a month without activity reads "October:".
                if (!cell.isEmpty()) {
                    line += QStringLiteral(" %1=%2").arg(d).arg(cell);
                }
            }
            // Every grid row repeats the mare's name and the season it was filled for.
            EXPECT_EQ(q.str("strMareName"), QStringLiteral("Silver Bell"));
            EXPECT_EQ(q.str("strSeason"), QStringLiteral("2010"));
            lines << line;
        }
        return lines;
    }
    qint64 covering = 0, teasing = 0, mare = 0, record = 0;
};

TEST_F(BreedingReports, OestrusGridPlacesEachActivityInItsMonthAndDay) {
    // The grid covers August of the season through January of the next year, six months in all.
    addActivity(teasing, QStringLiteral("2010/08/03"));
    addActivity(covering, QStringLiteral("2010/09/05"));
    addActivity(teasing, QStringLiteral("2010/12/31"));
    addActivity(covering, QStringLiteral("2011/01/01"));
    // Each expected month line shows day=abbreviation, e.g. the teasing on 2010/08/03 gives
    // "August: 3=T".
    addActivity(covering, QStringLiteral("2011/02/10"));  // after January: not charted
    addActivity(covering, QStringLiteral("2010/07/30"));  // before August: not charted
    FillOestrusReport(db, record, QStringLiteral("2010"));
    // October and November have no activity but still get a row, so the grid always has its six
    // months when the season has activities.
    EXPECT_EQ(grid(),
              (QStringList{QStringLiteral("August: 3=T"), QStringLiteral("September: 5=C"),
                           QStringLiteral("October:"), QStringLiteral("November:"),
                           QStringLiteral("December: 31=T"), QStringLiteral("January: 1=C")}));

    // Two activities on one day: the second starts a second set of months,
    // and a new computation replaces the last one.
    addActivity(covering, QStringLiteral("2010/08/03"));
    // After this fill the previous six rows are gone, which is why the count below is 12 and not
    // 18.
    FillOestrusReport(db, record, QStringLiteral("2010"));
    const QStringList twice = grid();
    // Twelve rows are two sets of six months, one set for each activity on 08/03.
    ASSERT_EQ(twice.size(), 12);
    // The new covering on 08/03 appears in the first set and the older teasing in the second,
    // whose September also holds the 09/05 covering.
    EXPECT_EQ(twice[0], QStringLiteral("August: 3=C"));
    EXPECT_EQ(twice[6], QStringLiteral("August: 3=T"));
    EXPECT_EQ(twice[7], QStringLiteral("September: 5=C"));

    // The statement takes no arguments: it prints whatever grid the last FillOestrusReport left.
    const QString chart =
        Simplified(render(QStringLiteral("crBrdOestrus"), OestrusReportStatement()));
    EXPECT_TRUE(chart.contains(QStringLiteral("Mare: Silver Bell Season: 2010")));
    EXPECT_TRUE(chart.contains(QStringLiteral("Month 1 2 3 4 5")));
    // One August line for each of the two sets of months.
    EXPECT_EQ(LinesWith(chart, QStringLiteral("August")).size(), 2);
    EXPECT_TRUE(chart.contains(QStringLiteral("January C"))) << chart.toStdString();

    // A season without activities leaves an empty grid.
    FillOestrusReport(db, record, QStringLiteral("2012"));
    // The 2012 fill also clears the 2010 rows, so nothing is left.
    EXPECT_TRUE(grid().isEmpty());
}

TEST_F(BreedingReports, SelectionListsAndReportsOfASeason) {
    // A 2009 record with a foal, used by the foal, weaning, weight and stud record checks below.
    const qint64 older = addRecord(mare, QStringLiteral("2009"), QStringLiteral("Old Stallion"));
    execSql(db,
            QStringLiteral("UPDATE tBreeding SET strFoalName = 'Little Bell', blnFoal = 1, "
                           "dteWeaningDate = '2010/06/01' WHERE BreedingIR = ?"),
            {older});
    // Two owners get shares in the mare; the third gets none and must not be offered.
    const qint64 smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"));
    const qint64 jones = addOwner(QStringLiteral("Jones"), QStringLiteral("A"));
    addOwner(QStringLiteral("Nobody"), QStringLiteral("N"));
    // Shares of 60 and 40 percent, printed with two decimals in the by-owner report.
    for (const auto& [owner, share] : {std::pair{smith, 60.0}, std::pair{jones, 40.0}}) {
        insertRow(db, QStringLiteral("tHorseOwner"),
                  {{QStringLiteral("refHorseID"), mare},
                   {QStringLiteral("refOwnerID"), owner},
                   {QStringLiteral("dblPercentage"), share}});
    }
    addActivity(covering, QStringLiteral("2010/09/05"));

    // Only the fixture's 2010 record matches that season. The 2009 record is not counted, and 2015
    // has none.
    EXPECT_EQ(BreedingChoices(db, BreedingListKind::SeasonRecords, QStringLiteral("2010")).size(),
              1u);
    EXPECT_TRUE(
        BreedingChoices(db, BreedingListKind::SeasonRecords, QStringLiteral("2015")).empty());
    const auto owners = BreedingChoices(db, BreedingListKind::Owners, QStringLiteral("2010"));
    ASSERT_EQ(owners.size(), 2u);  // the owner without a share is not offered
    // Jones comes first although inserted after Smith. The name reads surname, comma, initials,
    // without a title, and is simplified before comparing.
    EXPECT_EQ(owners[0].name.simplified(), QStringLiteral("Jones, A"));  // no title
    // The 2009 season offers the foal named on the older record.
    const auto foals = BreedingChoices(db, BreedingListKind::Foals, QStringLiteral("2009"));
    ASSERT_EQ(foals.size(), 1u);
    EXPECT_EQ(foals[0].name, QStringLiteral("Little Bell"));
    // Every mare once, whatever the season; the stallions with shares in it.
    const auto mares = BreedingChoices(db, BreedingListKind::Mares, QStringLiteral("2015"));
    ASSERT_EQ(mares.size(), 1u);
    // The code is the mare's key zero-padded to five digits, so key 7 would read "00007".
    EXPECT_EQ(mares[0].code, QStringLiteral("%1").arg(mare, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(mares[0].name, QStringLiteral("Silver Bell"));
    // The stallion is a horse named like the record's stallion. Both share rows for 2010 point at
    // it, yet it is offered only once.
    const qint64 stallion = addHorse(QStringLiteral("Jet Master"), true);
    for (const char* holder : {"Smith", "Jones"}) {
        insertRow(db, QStringLiteral("tBreedingStallion"),
                  {{QStringLiteral("refHorseID"), stallion},
                   {QStringLiteral("strSeason"), QStringLiteral("2010")},
                   {QStringLiteral("strShareHolder"), QString::fromLatin1(holder)}});
    }
    const auto stallions = BreedingChoices(db, BreedingListKind::Stallions, QStringLiteral("2010"));
    ASSERT_EQ(stallions.size(), 1u);
    EXPECT_EQ(stallions[0].name, QStringLiteral("Jet Master"));
    // No share rows exist for 2011, so that season offers no stallion.
    EXPECT_TRUE(BreedingChoices(db, BreedingListKind::Stallions, QStringLiteral("2011")).empty());

    const QString detailed =
        Simplified(render(QStringLiteral("crBrdDetailedBreeding"),
                          BreedingReportStatement(BreedingReport::DetailedBreeding, {record},
                                                  QStringLiteral("2010"))));
    EXPECT_TRUE(detailed.contains(QStringLiteral("Silver Bell Jet Master")));
    // The 09/05 covering on the record appears among its details.
    EXPECT_TRUE(detailed.contains(QStringLiteral("2010/09/05"))) << detailed.toStdString();
    // A foal's weight prints as typed; a record without one prints none.
    execSql(db, QStringLiteral("UPDATE tBreeding SET dblWeight = 48.5 WHERE BreedingIR = ?"),
            {older});
    // Rendering both records puts one with a weight next to one without.
    const QString weights =
        Simplified(render(QStringLiteral("crBrdDetailedBreeding"),
                          BreedingReportStatement(BreedingReport::DetailedBreeding, {record, older},
                                                  QStringLiteral("2010"))));
    // Exactly one " kg": the older record's 48.5, and nothing for the fixture record, which has no
    // weight.
    EXPECT_EQ(weights.count(QStringLiteral(" kg")), 1) << weights.toStdString();
    EXPECT_TRUE(weights.contains(QStringLiteral("48.5 kg")));

    // The stud record is chosen by mare key, not record key. With season 2099 it still lists both
    // the 2009 and 2010 records of the mare.
    const QString stud = Simplified(render(
        QStringLiteral("crBrdStudRecord"),
        BreedingReportStatement(BreedingReport::StudRecord, {mare}, QStringLiteral("2099"))));
    EXPECT_TRUE(stud.contains(QStringLiteral("2009 Old Stallion")));
    EXPECT_TRUE(stud.contains(QStringLiteral("2010 Jet Master 2010/09/05")));

    const QString byOwner =
        Simplified(render(QStringLiteral("crBrdMareStatusByOwner"),
                          BreedingReportStatement(BreedingReport::MareStatusByOwner, {smith, jones},
                                                  QStringLiteral("2010"))));
    // One line per owner share of the mare, so two lines for the 60 and 40 percent holders.
    EXPECT_EQ(LinesWith(byOwner, QStringLiteral("Silver Bell")).size(), 2);
    EXPECT_TRUE(byOwner.contains(QStringLiteral("Silver Bell 60.00 Jet Master")));
    EXPECT_TRUE(byOwner.contains(QStringLiteral("Silver Bell 40.00 Jet Master")));

    // Weaning for the 2009 season shows the older record's foal and its weaning date.
    const QString weaning = Simplified(
        render(QStringLiteral("crBrdWeaning"),
               BreedingReportStatement(BreedingReport::Weaning, {older}, QStringLiteral("2009"))));
    EXPECT_TRUE(weaning.contains(QStringLiteral("Little Bell")));
    EXPECT_TRUE(weaning.contains(QStringLiteral("2010/06/01")));
}

// Every report of the catalogue renders over a generated yard with a few
// training and breeding rows: those that run on their own with their own
// statement, the others with the statement their dialog makes for a chosen
// set of owners, horses or accounts.
class GeneratedYard : public ReportTest {
  protected:
    // Returns the first n keys of a table in ascending order. key fills both %1 places and table
    // fills %2; n then fills %3.
    std::vector<qint64> firstKeys(const QString& key, const QString& table, int n) {
        std::vector<qint64> keys;
        Query q(db,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT %3").arg(key, table).arg(n));
        q.exec();
        while (q.next()) {
            // Reads the first column as a 64-bit integer.
            keys.push_back(q.lng(0));
        }
        return keys;
    }
};

TEST_F(GeneratedYard, EveryCatalogueReportRenders) {
    YardOptions options;
    options.size = YardSize::Small;
    // A small generated yard; the test then relies on horse key 1 existing as mare and training
    // horse.
    GenerateYard(db, options);
    // A 2010 record on horse 1 with one activity of type 1, the key the breeding fixture uses as
    // covering, so the oestrus and breeding reports have rows.
    const qint64 record =
        insertRow(db, QStringLiteral("tBreeding"),
                  {{QStringLiteral("refMareID"), 1},
                   {QStringLiteral("strSeason"), QStringLiteral("2010")},
                   {QStringLiteral("strStallion"), QStringLiteral("Jet Master")}});
    insertRow(db, QStringLiteral("tBreedingActivity"),
              {{QStringLiteral("refBreedingID"), record},
               {QStringLiteral("refBreedingActivityTypeID"), 1},
               {QStringLiteral("dteDate"), QStringLiteral("2010/09/05")}});
    // Fills the grid before the loop, so crBrdOestrus renders the mare read below.
    FillOestrusReport(db, record, QStringLiteral("2010"));
    insertRow(db, QStringLiteral("tTrainingHorseActivities"),
              {{QStringLiteral("refHorseID"), 1},
               {QStringLiteral("dteDate"), QStringLiteral("2011/05/01")},
               {QStringLiteral("strDescription"), QStringLiteral("Canter")}});
    // Horse 1's name, later looked for in the oestrus PDF.
    const QString mare =
        scalar(db, QStringLiteral("SELECT strName FROM tHorse WHERE HorseIR = 1")).toString();
    int rendered = 0;
    // Only entries with a standalone runner are exported here; the rest are built in the dialog
    // loop below.
    for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
        if (!entry.standalone) {
            continue;
        }
        const QString name = QLatin1String(entry.definition);
        try {
            // Each report writes its own PDF over 2010/01/01 to 2011/05/31 with the fixed test
            // print time.
            ExportCatalogueReport(db, name,
                                  {QStringLiteral("2010/01/01"), QStringLiteral("2011/05/31")},
                                  pdfPath(name), TestPrintedAt());
            ++rendered;
        } catch (const std::exception& e) {
            // The failure is recorded and the loop goes on, so one broken report does not hide the
            // others.
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
        }
    }
    // The trainer's, horse and breeding reports are among them.
    for (const char* name :
         {"crBlankDailyTraining", "crDailyTraining", "crDailyTrainingForecast", "crLeavings",
          "crHorseArrivalDeparture", "crHorsePassport", "crHealthReminder", "crHealthHistory",
          "crBrdDetailedBreeding", "crBrdMareStatus", "crBrdMareStatusByOwner", "crBrdStudRecord",
          "crBrdExpectedFoalingDates", "crBrdWeaning", "crBrdStudShareReport", "crBrdOestrus"}) {
        // Each of these sixteen names must exist in the catalogue and have a standalone runner.
        const ReportCatalogueEntry* entry = FindCatalogueReport(QLatin1String(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_NE(entry->standalone, nullptr) << name;
    }
    // Sixteen is the count of the names just listed. rendered also counts any other standalone
    // reports.
    EXPECT_GE(rendered, 16);
    // Reads the oestrus PDF back and expects horse 1's name from the grid filled above.
    EXPECT_TRUE(PdfText(pdfPath(QStringLiteral("crBrdOestrus"))).contains(mare));

    // The reports made from a dialog's choice: the first owners, horses and
    // every charge account of the kind; the invoices of the open month, of a
    // month end and as stored.
    const std::vector<qint64> owners =
        firstKeys(QStringLiteral("OwnerIR"), QStringLiteral("tOwner"), 5);
    // Like owners, at most five keys in ascending order, from tHorse.
    const std::vector<qint64> horseKeys =
        firstKeys(QStringLiteral("HorseIR"), QStringLiteral("tHorse"), 5);
    const QString from = QStringLiteral("2010/01/01");
    const QString to = QStringLiteral("2011/05/31");
    std::vector<qint64> ownerAccounts, horseAccounts;
    // Only the account keys are kept; the names are dropped.
    for (const auto& [key, name] : ChargeAccounts(db, ChargeKind::Owner)) {
        ownerAccounts.push_back(key);
    }
    for (const auto& [key, name] : ChargeAccounts(db, ChargeKind::Horse)) {
        horseAccounts.push_back(key);
    }
    // Month-end invoices are stored first: the month-end statements below need a first invoice
    // key, and the assert stops the test if none was made.
    const InvoiceBuildResult stored = BuildInvoices(db, MonthEndInvoiceBuild(to));
    ASSERT_GT(stored.invoices, 0);
    // Fills the working invoice data for the first owners up to the period's end. The dialog array
    // below is built only after this call.
    BuildInvoiceScratch(db, owners, to);
    // Pairs a catalogue definition with the statement its dialog would make.
    struct DialogReport {
        const char* definition;
        ReportQuery statement;
    };
    // Thirteen reports. Each heading and no-heading pair shares one statement, and
    // crHorseSelection runs with no criteria and no placed columns.
    const DialogReport dialogReports[] = {
        {"crInvoice", CurrentInvoiceStatement()},
        {"crNoHeadingInvoice", CurrentInvoiceStatement()},
        {"crInvoiceMonthEnd", MonthEndInvoiceStatement(stored.firstInvoiceIR)},
        {"crNoHeadingInvoiceMonthEnd", MonthEndInvoiceStatement(stored.firstInvoiceIR)},
        {"HisInvoice", HistoryInvoiceStatement(from, to, owners)},
        {"HisNoHeadingInvoice", HistoryInvoiceStatement(from, to, owners)},
        {"crHorseInvoice", HorseInvoiceStatement(horseKeys.front())},
        {"crSelectedOwnerCharges",
         SelectedChargesStatement(ChargeKind::Owner, ownerAccounts, from, to)},
        {"crSelectedHorseCharges",
         SelectedChargesStatement(ChargeKind::Horse, horseAccounts, from, to)},
        {"crOwnerMailingList", OwnerMailingListStatement(owners)},
        {"crPartnershipOwner", PartnershipOwnerStatement(owners, PartnershipHorses::All)},
        {"crPartnershipHorse", PartnershipHorseStatement(horseKeys)},
        {"crHorseSelection", HorseSelectionStatement({}, {})},
    };
    for (const DialogReport& r : dialogReports) {
        const QString name = QLatin1String(r.definition);
        const ReportCatalogueEntry* entry = FindCatalogueReport(name);
        ASSERT_NE(entry, nullptr) << r.definition;
        try {
            // Builds the document with the entry's formulas for the same period, then writes it.
            // Requiring detail rows makes an empty report count as a failure.
            const ReportDocument doc = BuildReport(
                db, name, r.statement, CatalogueFormulas(db, *entry, {from, to}), TestPrintedAt());
            EXPECT_GT(doc.detailRows, 0) << r.definition;
            QString error;
            // The writer reports failure through its return value and fills error with the reason.
            EXPECT_TRUE(WriteReportPdf(doc, pdfPath(name), &error)) << error.toStdString();
            ++rendered;
        } catch (const std::exception& e) {
            ADD_FAILURE() << r.definition << ": " << e.what();
        }
    }
    // Every report of the catalogue is made by one of the two.
    for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
        // Fails for any catalogue entry that is neither standalone nor one of the dialog reports.
        const QString name = QLatin1String(entry.definition);
        const bool covered =
            entry.standalone ||
            std::any_of(std::begin(dialogReports), std::end(dialogReports),
                        [&](const DialogReport& r) { return name == QLatin1String(r.definition); });
        EXPECT_TRUE(covered) << entry.definition << " is rendered by no statement";
    }
    // Holds when each catalogue entry was rendered at least once by one of the two loops.
    EXPECT_GE(rendered, int(ReportCatalogue().size()));
}

}  // namespace
}  // namespace kelvo::test
