// The breeder's report console, its selection dialog and the breeding
// activities dialog.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "breeding/ui/BreedingReportConsole.h"
#include "common/ui/Lists.h"
#include "common/ui/WindowRegistry.h"
#include "support/TestDb.h"

namespace kelvo::test {
namespace {

// Fixture with one active mare, her 2011 breeding record with a named stallion, and a single
// covering on 2011/09/05, so each report dialog has exactly one season and mare with data.
class BreedingReportDialogs : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        mare = insertRow(db, QStringLiteral("tHorse"),
                         {{QStringLiteral("strName"), QStringLiteral("Silver Bell")},
                          {QStringLiteral("bStatus"), 1}});
        record = insertRow(db, QStringLiteral("tBreeding"),
                           {{QStringLiteral("refMareID"), mare},
                            {QStringLiteral("strSeason"), QStringLiteral("2011")},
                            {QStringLiteral("strStallion"), QStringLiteral("Jet Master")}});
        const qint64 type =
            insertRow(db, QStringLiteral("tBreedingActivityType"),
                      {{QStringLiteral("strDescription"), QStringLiteral("Covering")},
                       {QStringLiteral("strAbbreviation"), QStringLiteral("C")}});
        insertRow(db, QStringLiteral("tBreedingActivity"),
                  {{QStringLiteral("refBreedingID"), record},
                   {QStringLiteral("refBreedingActivityTypeID"), type},
                   {QStringLiteral("dteDate"), QStringLiteral("2011/09/05")}});
    }
    // Ticks the report option, presses Next and hands whatever modal dialog opens to check. The
    // handler always rejects, so the console stays open for the next option. shown turns a Next
    // that opened no dialog into a failure for that option.
    void openOption(BreedingReportConsole& console, const char* option,
                    const std::function<void(QDialog*)>& check) {
        child<QRadioButton>(&console, QLatin1String(option))->setChecked(true);
        bool shown = false;
        prompts->queueModal([&](QDialog* dialog) {
            shown = true;
            check(dialog);
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&console, QStringLiteral("btnNext"))->click();
        EXPECT_TRUE(shown) << option;
    }
    // Keys of the inserted mare and breeding record, compared with what the dialogs list and
    // select.
    qint64 mare = 0, record = 0;
};

TEST_F(BreedingReportDialogs, SelectionDialogOffersTheSeasonAndNeedsAChoice) {
    AppContext ctx{db, nullptr, nullptr, {}};
    BreedingReportConsole console(ctx);
    openOption(console, "optMareStatus", [&](QDialog* dialog) {
        auto* d = qobject_cast<BreedingReportConsoleSelection*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Mares for the Mare Status Report"));
        // The season starts at 2011, the only season stored, and the list holds that season's
        // single mare.
        EXPECT_EQ(d->seasonField()->text(), QStringLiteral("2011"));
        EXPECT_EQ(d->list()->columnTexts(1), QStringList{QStringLiteral("00001")});
        EXPECT_EQ(d->list()->columnTexts(2), QStringList{QStringLiteral("Silver Bell")});
        // Preview with no horse ticked is refused instead of producing an empty report.
        child<QPushButton>(d, QStringLiteral("btnPreview"))->click();
        EXPECT_EQ(prompts->lastText(), QStringLiteral("At least one horse must be selected."));
        // Another season without records empties the list.
        d->seasonField()->setText(QStringLiteral("2012"));
        child<QPushButton>(d, QStringLiteral("btnRefresh"))->click();
        EXPECT_EQ(d->list()->count(), 0);
    });
    openOption(console, "optStudRecord", [&](QDialog* dialog) {
        auto* d = qobject_cast<BreedingReportConsoleSelection*>(dialog);
        ASSERT_NE(d, nullptr);
        // The stud record option hides the season field yet still lists the mare.
        EXPECT_TRUE(d->seasonField()->isHidden());
        EXPECT_EQ(d->list()->count(), 1);
    });
}

TEST_F(BreedingReportDialogs, ActivitiesDialogNeedsASeasonWithData) {
    AppContext ctx{db, nullptr, nullptr, {}};
    BreedingReportConsole console(ctx);
    openOption(console, "optBreedingActivities", [&](QDialog* dialog) {
        auto* d = qobject_cast<BreedingReportConsoleOestrus*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Breeding Activities Report Details"));
        // 2010 has no records, so the mare page comes up empty and the chart is refused with the
        // season/mare message.
        d->seasonField()->setText(QStringLiteral("2010"));
        d->next();
        EXPECT_EQ(d->page(), 1);
        EXPECT_EQ(d->mareList()->count(), 0);
        d->acceptChart();
        EXPECT_EQ(
            prompts->lastText(),
            QStringLiteral(
                "You must select a season/mare combination for which there is data available"));
        // Back returns to the season page. With 2011, the mare list selects the mare and resolves
        // her breeding record.
        d->back();
        d->seasonField()->setText(QStringLiteral("2011"));
        d->next();
        EXPECT_EQ(d->mareList()->currentText(), QStringLiteral("Silver Bell"));
        EXPECT_EQ(d->chosenRecord(), record);
        bool chart = false;
        // Accepting the chart here lets acceptChart go on; by then it has filled tmpOestrusReport,
        // which is counted afterwards.
        prompts->queueModal([&](QDialog*) {
            chart = true;
            return int(QDialog::Accepted);
        });
        d->acceptChart();
        EXPECT_TRUE(chart);
        EXPECT_EQ(countRows(db, QStringLiteral("tmpOestrusReport")), 6);
    });
}

}  // namespace
}  // namespace kelvo::test
