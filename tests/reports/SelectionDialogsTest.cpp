// The selection dialogs of the Report Console driven as a user drives them:
// the charge accounts with their period, the owner and horse lists, the
// Yes/No list's buttons, the refusals, and the report each makes (its
// definition, the keys of its statement and its rows).
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "LedgerReportSupport.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "db/Database.h"
#include "reports/ui/ReportConsoleCharge.h"
#include "reports/ui/ReportConsoleLists.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

// What a Preview showed.
struct Shown {
    // The report definition's name, taken from the document, so a test can tell which report of
    // the catalogue a Preview chose.
    QString definition;
    // The statement as the report ran it: the tests search its SQL text for a key list such as "IN
    // (4, 6)" and compare its bound values.
    ReportQuery statement;
    // The rows the statement returned, read one column at a time through columnValues.
    ReportData rows;
    // The whole document, kept so that its rendered text can be searched for the period line and
    // the totals.
    ReportDocument document;
};

// Gathers one column of the report rows as strings, in row order. A missing column fails the test
// but still gives one empty string per row, so the comparison that follows also reports the row
// count.
QStringList columnValues(const ReportData& data, const QString& column) {
    QStringList values;
    const int c = data.column(column);
    EXPECT_GE(c, 0) << column.toStdString();
    for (const QVariantList& row : data.rows) {
        values << (c >= 0 ? row.value(c).toString() : QString());
    }
    return values;
}

// Reads the list's headings left to right from its header item, e.g. Code, Charge, Selected for
// the charges list.
QStringList headings(SelectionList* list) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c) {
        out << list->headerItem()->text(c);
    }
    return out;
}

// Three owners, three horses with their partnerships, and price-list items on three accounts. The
// keys kept here are what the tests match against list codes and statement key lists.
class SelectionDialogs : public LedgerReportTest {
  protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        // Owners are added in this order, and the lists show their codes as 00001 O'Brien, 00002
        // Smith and 00003 Adams, which are the keys 1, 2 and 3 that appear in the statements.
        obrien = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"), QStringLiteral("Patrick"),
                          QStringLiteral("Dr"));
        smith = addOwner(QStringLiteral("Smith"), QStringLiteral("J"), QStringLiteral("John"),
                         QStringLiteral("Mr"));
        adams = addOwner(QStringLiteral("Adams"), QStringLiteral("T"), QStringLiteral("Thandi"),
                         QStringLiteral("Ms"));
        // Bay Lady and Storm Cat are active and Dancing "Queen" is inactive; the quotes in the
        // name check that such text reaches lists, rows and reports as typed.
        bay = addHorse(QStringLiteral("Bay Lady"), true);
        queen = addHorse(QStringLiteral("Dancing \"Queen\""), false);
        storm = addHorse(QStringLiteral("Storm Cat"), true);
        // O'Brien holds 60 % of Bay Lady and 12.5 % of Queen, Smith 40 % of Bay Lady, Adams all of
        // Storm Cat; the last argument prints as Yes or No in the partnership reports.
        addPartner(bay, obrien, 60, true);
        addPartner(bay, smith, 40, false);
        addPartner(queen, obrien, 12.5, true);
        addPartner(storm, adams, 100, true);
        // Price-list items: Training for owners and horses, Vet for owners,
        // Farrier twice for horses.
        training = addAccount(QStringLiteral("Training"));
        farrier = addAccount(QStringLiteral("Farrier"));
        vet = addAccount(QStringLiteral("Vet"));
        addItem(QStringLiteral("Training fee"), training, true);
        addItem(QStringLiteral("Full training"), training, false);
        addItem(QStringLiteral("Vet visit"), vet, true);
        addItem(QStringLiteral("Shoeing"), farrier, false);
        addItem(QStringLiteral("Trim"), farrier, false);
    }
    // Inserts a price-list row in tGL. bOwnerCharge decides whether its account is listed under
    // Owner Charges or Horse Charges, and two items on one account still give one list row, as
    // Farrier shows.
    void addItem(const QString& name, qint64 account, bool ownerCharge) {
        insertRow(db, QStringLiteral("tGL"),
                  {{QStringLiteral("strDescription"), name},
                   {QStringLiteral("refGLAccountNameID"), account},
                   {QStringLiteral("bOwnerCharge"), ownerCharge ? 1 : 0}});
    }
    // Shows a dialog as the user meets it, active, so that the focus and
    // leaving a field behave as on screen.
    static void open(QDialog& dialog) {
        // Made the active window as well as shown; the focus checks read
        // QApplication::focusWidget(), which follows the active window.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    // Expects the next Preview to show a report and keeps what it showed.
    void expectReport(Shown& shown) {
        // Queues a handler for the next modal dialog that checks it is a zReport, copies what it
        // showed into shown and closes it as Accepted. A handler still pending after Preview is
        // how the tests see that no report was made; shown is captured by reference and must
        // outlive the click.
        prompts->queueModal([&shown](QDialog* dialog) {
            auto* rpt = qobject_cast<zReport*>(dialog);
            EXPECT_NE(rpt, nullptr);
            if (rpt) {
                shown.definition = rpt->report().name;
                shown.statement = rpt->g_strSQL;
                shown.rows = rpt->rows();
                shown.document = rpt->report();
            }
            return int(QDialog::Accepted);
        });
    }
    static void click(QDialog& dialog, const char* button) {
        child<QPushButton>(&dialog, QLatin1String(button))->click();
    }
    // A click on a row, as the mouse makes it.
    static void clickRow(SelectionList* list, int row) {
        // Clicks the centre of the row's rectangle in the viewport, so the list's own mouse
        // handling does the toggling.
        const QRect rect = list->visualItemRect(list->row(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A click on a column heading, as the mouse makes it.
    static void clickHeading(SelectionList* list, int column) {
        QHeaderView* header = list->header();
        // Horizontally the middle of the section, from its viewport position plus half its width;
        // vertically half the header's height.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The row whose text in that column equals text, or -1 when none does, as indexOf returns.
    static int rowWith(SelectionList* list, int column, const QString& text) {
        return int(list->columnTexts(column).indexOf(text));
    }

    // Keys returned by the add helpers, set again in SetUp before each test.
    qint64 obrien = 0, smith = 0, adams = 0, bay = 0, queen = 0, storm = 0;
    qint64 training = 0, farrier = 0, vet = 0;
};

TEST_F(SelectionDialogs, ChargesOpenOnOwnerChargesFromNineteenNinetyToToday) {
    ReportConsoleCharge dialog(db);
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Charges for Report"));
    EXPECT_TRUE(child<QRadioButton>(&dialog, QStringLiteral("optOwnerCharges"))->isChecked());
    EXPECT_EQ(child<QRadioButton>(&dialog, QStringLiteral("optHorseCharges"))->text(),
              QStringLiteral("Horse Charges"));
    EXPECT_EQ(dialog.fromField()->text(), QStringLiteral("1990/01/01"));
    EXPECT_EQ(dialog.toField()->text(), QStringLiteral("2011/05/15"));  // today in the tests
    // The focus opens on the owner charges option, the first field in screen order.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("optOwnerCharges"));
    SelectionList* list = dialog.list();
    EXPECT_EQ(headings(list), (QStringList{"Code", "Charge", "Selected"}));
    // The account names of the price list's owner charges, each once, by name.
    EXPECT_EQ(list->columnTexts(0), (QStringList{"00001", "00003", "00004", "00006"}));
    EXPECT_EQ(list->columnTexts(1), (QStringList{"Int", "Receipts", "Training", "Vet"}));
    EXPECT_EQ(list->columnTexts(2), (QStringList{"No", "No", "No", "No"}));

    // Row 2 is Training. One click marks it Yes and colours its charge name blue.
    clickRow(list, 2);
    EXPECT_EQ(list->row(2)->text(2), QStringLiteral("Yes"));
    EXPECT_EQ(list->row(2)->foreground(1).color(), QColor(Qt::blue));
    // Another kind fills the list again, nothing chosen.
    child<QRadioButton>(&dialog, QStringLiteral("optHorseCharges"))->click();
    // Training appears under both kinds because it has an owner item and a horse item; Vet, with
    // only an owner item, is gone.
    EXPECT_EQ(list->columnTexts(0), (QStringList{"00002", "00005", "00004"}));
    EXPECT_EQ(list->columnTexts(1), (QStringList{"Comm", "Farrier", "Training"}));
    EXPECT_EQ(list->selectedCount(), 0);
}

TEST_F(SelectionDialogs, ChargesRefuseNoAccountABadDateAndAPeriodBackToFront) {
    ReportConsoleCharge dialog(db);
    open(dialog);
    // One handler is queued for the whole test. Each refusal must leave it pending, and only the
    // one-day period at the end uses it.
    Shown shown;
    expectReport(shown);
    // The dates typed, whether every row is chosen, the message expected, and the field that
    // should then hold the focus.
    struct Refusal {
        const char* from;
        const char* to;
        bool choose;
        const char* message;
        const char* focus;  // where the focus goes, or nullptr
    };
    const Refusal refusals[] = {
        {"1990/01/01", "2011/05/15", false, "At least one Charge must be selected.", nullptr},
        {"2011/06/01", "2011/05/31", true, "The From date must not be after the To date.",
         "txtFrom"},
        {"2011/13/01", "2011/05/31", true, "From: 2011/13/01 is not a date. Enter yyyy/mm/dd.",
         "txtFrom"},
        {"2011/05/01", "31/31/2011", true, "To: 31/31/2011 is not a date. Enter yyyy/mm/dd.",
         "txtTo"},
    };
    // Each pass starts with no prompts and no chosen rows, so one refusal's state does not carry
    // into the next.
    for (const Refusal& r : refusals) {
        prompts->clear();
        dialog.list()->deselectAllRows();
        if (r.choose) {
            dialog.list()->selectAllRows();
        }
        dialog.fromField()->setText(QLatin1String(r.from));
        dialog.toField()->setText(QLatin1String(r.to));
        click(dialog, "btnPreview");
        // Exactly one prompt per refusal; the ASSERT ends the test if there were none or several.
        ASSERT_EQ(prompts->records().size(), 1u) << r.message;
        EXPECT_EQ(prompts->lastText(), QLatin1String(r.message));
        // The handler still pending means Preview stopped before any report was shown.
        EXPECT_EQ(prompts->pendingModals(), 1u) << r.message << ": a report was made";
        if (r.focus) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(r.focus));
        }
    }
    // From on the To date is a period of one day.
    prompts->clear();
    // From equal to To is accepted: only From after To is refused. Every row is still chosen from
    // the last refusal and owner charges is still the kind, hence crSelectedOwnerCharges.
    dialog.fromField()->setText(QStringLiteral("2011/05/31"));
    dialog.toField()->setText(QStringLiteral("2011/05/31"));
    click(dialog, "btnPreview");
    EXPECT_TRUE(prompts->records().empty()) << prompts->lastText().toStdString();
    EXPECT_EQ(shown.definition, QStringLiteral("crSelectedOwnerCharges"));
}

TEST_F(SelectionDialogs, ChargesReportTheChosenAccountsOfClosedAndOpenMonths) {
    // Closed-month (tMonth) and open-month (tGL) rows both count; rows dated before 2011/01/01, or
    // on accounts not chosen, must drop out.
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), obrien, training, 100, true,
                QStringLiteral("2011/03/01"), QStringLiteral("March gallops"));
    addOwnerRow(QStringLiteral("tMonthOwnerCharge"), obrien, training, 999, true,
                QStringLiteral("2010/12/31"), QStringLiteral("Too early"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, training, 50.5, true,
                QStringLiteral("2011/05/02"), QStringLiteral("May gallops"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, vet, 70, false,
                QStringLiteral("2011/05/03"), QStringLiteral("Colic"));
    addOwnerRow(QStringLiteral("tGLOwnerCharge"), smith, kInterest, 5, false,
                QStringLiteral("2011/05/03"), QStringLiteral("Not chosen"));
    addHorseRow(QStringLiteral("tMonthHorseCharge"), queen, farrier, 30, false,
                QStringLiteral("2011/04/01"), QStringLiteral("April shoes"));
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, farrier, 40, false,
                QStringLiteral("2011/05/01"), QStringLiteral("May shoes"));
    addHorseRow(QStringLiteral("tGLHorseCharge"), bay, training, 300, false,
                QStringLiteral("2011/05/01"), QStringLiteral("Not chosen"));
    struct Case {
        const char* option;
        QStringList chosen;
        const char* definition;
        const char* keys;
        const char* who;  // the owner or horse column
        QStringList whoValues;
        QStringList descriptions;
        const char* total;
    };
    // Owners: 100 + 50.50 + 70 = 220.50, without the 999 row dated 2010/12/31 or the interest row;
    // 4 and 6 are the codes of Training and Vet. Horses: 30 + 40 = 70.00, without Bay Lady's 300
    // on Training; 5 is Farrier's code.
    const Case cases[] = {
        {"optOwnerCharges",
         {"Training", "Vet"},
         "crSelectedOwnerCharges",
         "IN (4, 6)",
         "Owner",
         {"O'Brien, Dr P", "Smith, Mr J", "Smith, Mr J"},
         {"March gallops", "May gallops", "Colic"},
         "220.50"},
        {"optHorseCharges",
         {"Farrier"},
         "crSelectedHorseCharges",
         "IN (5)",
         "Horse",
         {"Dancing \"Queen\"", "Bay Lady"},
         {"April shoes", "May shoes"},
         "70.00"},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, never shown; toggle marks the rows directly, with no mouse
        // or focus involved.
        ReportConsoleCharge dialog(db);
        child<QRadioButton>(&dialog, QLatin1String(c.option))->click();
        for (const QString& name : c.chosen) {
            dialog.list()->toggle(dialog.list()->row(rowWith(dialog.list(), 1, name)));
        }
        dialog.fromField()->setText(QStringLiteral("2011/01/01"));
        dialog.toField()->setText(QStringLiteral("2011/05/31"));
        Shown shown;
        expectReport(shown);
        click(dialog, "btnPreview");
        EXPECT_EQ(shown.definition, QLatin1String(c.definition));
        EXPECT_TRUE(shown.statement.sql.contains(QLatin1String(c.keys))) << c.option;
        // The period's two dates are bound twice, From then To each time.
        EXPECT_EQ(shown.statement.values,
                  (QVariantList{"2011/01/01", "2011/05/31", "2011/01/01", "2011/05/31"}));
        EXPECT_EQ(columnValues(shown.rows, QLatin1String(c.who)), c.whoValues) << c.option;
        EXPECT_EQ(columnValues(shown.rows, QStringLiteral("strDescription")), c.descriptions)
            << c.option;
        const QString text =
            Simplified(DocumentText(shown.document, dataDir(), QLatin1String(c.option)));
        EXPECT_TRUE(text.contains(QStringLiteral("01 January 2011 - 31 May 2011"))) << c.option;
        EXPECT_TRUE(text.contains(QLatin1String(c.total))) << text.toStdString();
        // The dialog stays open for the next report.
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    }
}

// The three list dialogs: caption, columns, refusal and the report of the
// chosen rows.
TEST_F(SelectionDialogs, OwnerAndHorseListsMakeTheirReportsOfTheChosenRows) {
    struct Case {
        // Builds the dialog behind the common ReportSelectionDialog type, so one loop drives all
        // three.
        std::function<std::unique_ptr<ReportSelectionDialog>()> make;
        const char* caption;
        QStringList headings;
        QStringList names;  // column 1 as filled, in table order
        const char* none;
        QStringList chosen;  // by column 1
        const char* definition;
        const char* keys;
        const char* column;
        QStringList values;
    };
    // O'Brien and Adams are keys 1 and 3, and the mailing list returns them by surname, Adams
    // first. The owner partnership lists only Bay Lady, because active horses is its default
    // option and Queen is inactive. Bay Lady's report lists both partners with their full names.
    const Case cases[] = {
        {[this] { return std::make_unique<ReportConsoleOwnerList>(db); },
         "Select Owners for Mailing List",
         {"Code", "Surname", "First Name", "Selected"},
         {"O'Brien", "Smith", "Adams"},
         "At least one owner must be selected.",
         {"O'Brien", "Adams"},
         "crOwnerMailingList",
         "IN (1, 3)",
         "strSurname",
         {"Adams", "O'Brien"}},
        {[this] { return std::make_unique<ReportConsoleOwnerPartnership>(db); },
         "Select Owners for Partnership Listings",
         {"Code", "Surname", "First Name", "Selected"},
         {"O'Brien", "Smith", "Adams"},
         "At least one owner must be selected.",
         {"O'Brien", "Smith"},
         "crPartnershipOwner",
         "IN (1, 2)",
         "HorseName",
         {"Bay Lady", "Bay Lady"}},
        {[this] { return std::make_unique<ReportConsoleHorse>(db); },
         "Select Horses for Partnership Listings",
         {"Code", "Name", "Status", "Selected"},
         {"Bay Lady", "Dancing \"Queen\"", "Storm Cat"},
         "At least one horse must be selected.",
         {"Bay Lady"},
         "crPartnershipHorse",
         "IN (1)",
         "OwnerName",
         {"O'Brien, Dr Patrick", "Smith, Mr John"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ReportSelectionDialog> dialog = c.make();
        open(*dialog);
        SelectionList* list = dialog->list();
        EXPECT_EQ(dialog->windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(headings(list), c.headings);
        EXPECT_EQ(list->columnTexts(0), (QStringList{"00001", "00002", "00003"}));
        EXPECT_EQ(list->columnTexts(1), c.names);
        EXPECT_EQ(list->selectedCount(), 0);
        // The focus opens on the list, the first thing a user fills.
        EXPECT_EQ(QApplication::focusWidget(), list) << c.caption;

        Shown shown;
        expectReport(shown);
        prompts->clear();
        // Preview with nothing chosen must show the case's refusal and leave the handler pending.
        click(*dialog, "btnPreview");
        EXPECT_EQ(prompts->lastText(), QLatin1String(c.none));
        EXPECT_EQ(prompts->pendingModals(), 1u);
        for (const QString& name : c.chosen) {
            clickRow(list, rowWith(list, 1, name));
        }
        // With rows now chosen, this Preview uses the handler.
        click(*dialog, "btnPreview");
        EXPECT_EQ(prompts->pendingModals(), 0u);
        EXPECT_EQ(shown.definition, QLatin1String(c.definition));
        EXPECT_TRUE(shown.statement.sql.contains(QLatin1String(c.keys)))
            << shown.statement.sql.toStdString();
        EXPECT_EQ(columnValues(shown.rows, QLatin1String(c.column)), c.values) << c.caption;
        // Hidden so that the next case's dialog becomes the active window.
        dialog->hide();
    }
}

TEST_F(SelectionDialogs, PartnershipsByOwnerFollowTheHorseStatusOption) {
    struct Case {
        const char* option;
        QStringList horses;
    };
    const Case cases[] = {
        {"optActiveHorses", {"Bay Lady"}},
        {"optInactiveHorses", {"Dancing \"Queen\""}},
        {"optAllHorses", {"Bay Lady", "Dancing \"Queen\""}},
    };
    ReportConsoleOwnerPartnership dialog(db);
    EXPECT_TRUE(child<QRadioButton>(&dialog, QStringLiteral("optActiveHorses"))->isChecked());
    EXPECT_EQ(child<QRadioButton>(&dialog, QStringLiteral("optInactiveHorses"))->text(),
              QStringLiteral("Inactive Horses Only"));
    // O'Brien is chosen once and stays chosen through each option click, so the cases differ only
    // in the horse status. He partners Bay Lady (active) and Queen (inactive).
    dialog.list()->toggle(dialog.list()->row(rowWith(dialog.list(), 1, QStringLiteral("O'Brien"))));
    for (const Case& c : cases) {
        child<QRadioButton>(&dialog, QLatin1String(c.option))->click();
        Shown shown;
        expectReport(shown);
        click(dialog, "btnPreview");
        EXPECT_EQ(columnValues(shown.rows, QStringLiteral("HorseName")), c.horses) << c.option;
        // Every row belongs to O'Brien: one owner name per horse listed.
        EXPECT_EQ(columnValues(shown.rows, QStringLiteral("OwnerName")),
                  QStringList(c.horses.size(), QStringLiteral("O'Brien, Dr Patrick")))
            << c.option;
    }
}

TEST_F(SelectionDialogs, HorseListButtonsAddByStatusAndHeadingsSort) {
    ReportConsoleHorse dialog(db);
    open(dialog);
    SelectionList* list = dialog.list();
    // Column 2 is Status: Bay Lady, Queen and Storm Cat in key order.
    EXPECT_EQ(list->columnTexts(2), (QStringList{"Active", "Inactive", "Active"}));
    // Select All Active keeps an inactive horse already chosen.
    clickRow(list, 1);
    click(dialog, "btnSelectActive");
    EXPECT_EQ(list->columnTexts(3), (QStringList{"Yes", "Yes", "Yes"}));
    click(dialog, "btnDeselectAll");
    EXPECT_EQ(list->columnTexts(3), (QStringList{"No", "No", "No"}));
    click(dialog, "btnSelectInactive");
    EXPECT_EQ(list->columnTexts(3), (QStringList{"No", "Yes", "No"}));
    // A chosen row's text is blue and an unchosen row's black.
    EXPECT_EQ(list->row(1)->foreground(0).color(), QColor(Qt::blue));
    EXPECT_EQ(list->row(0)->foreground(0).color(), QColor(Qt::black));
    // Space toggles the row the keyboard is on.
    list->setCurrentItem(list->row(2));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->selectedKeys(), (QList<qint64>{queen, storm}));
    click(dialog, "btnSelectAll");
    EXPECT_EQ(list->selectedCount(), 3);

    // A heading sorts by its column, ascending and descending by turns.
    clickHeading(list, 1);
    EXPECT_EQ(list->columnTexts(1), (QStringList{"Bay Lady", "Dancing \"Queen\"", "Storm Cat"}));
    clickHeading(list, 1);
    EXPECT_EQ(list->columnTexts(0), (QStringList{"00003", "00002", "00001"}));
    // The statement takes the keys in list order.
    click(dialog, "btnDeselectAll");
    // After the descending sort, row 0 is Storm Cat (key 3) and row 2 is Bay Lady (key 1), so the
    // statement reads IN (3, 1) and not in key order.
    clickRow(list, 0);
    clickRow(list, 2);
    Shown shown;
    expectReport(shown);
    click(dialog, "btnPreview");
    EXPECT_TRUE(shown.statement.sql.contains(QStringLiteral("IN (3, 1)")))
        << shown.statement.sql.toStdString();
}

TEST_F(SelectionDialogs, EnterWalksTheFieldsInScreenOrder) {
    ReportConsoleCharge charges(db);
    open(charges);
    QStringList order;
    // Records where the focus is before each of four Returns; the focus after the last one is
    // checked below.
    for (int i = 0; i < 4; ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        order << at->objectName();
        QTest::keyClick(at, Qt::Key_Return);
    }
    EXPECT_EQ(order, (QStringList{"optOwnerCharges", "txtFrom", "txtTo", "LVCharges"}));
    // The list is the last field: Enter goes on to Preview, past the select buttons.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnPreview"));
    charges.hide();

    // Below the list: Enter in the list goes on to the chosen horse option
    // and from there to Preview.
    ReportConsoleOwnerPartnership partners(db);
    open(partners);
    // The all-horses option is chosen first because Return in the list moves to the chosen horse
    // option, and from that option on to Preview.
    child<QRadioButton>(&partners, QStringLiteral("optAllHorses"))->click();
    partners.list()->setFocus();
    QTest::keyClick(partners.list(), Qt::Key_Return);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("optAllHorses"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnPreview"));
}

}  // namespace
}  // namespace kelvo::test
