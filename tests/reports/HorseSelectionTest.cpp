// The horse selection report: the placement of the four columns, criteria
// combined (bound values, a quote or a wildcard typed by the user matched as
// itself, the year of birth as a prefix), the printed report and the window
// driven by object name.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ReportTestSupport.h"
#include "reports/HorseSelection.h"
#include "reports/ui/ReportConsoleHorseSelection.h"
#include "reports/ui/ReportViewer.h"
#include "reports/ui/zReport.h"

namespace kelvo::test {
namespace {

// Placement boxes in the order the placements are examined.
enum Place { Sire, Dam, DamSire, Location, Breeder, District, Status, Year, Colour, Gender };

// Builds one string per placement box, all empty except those typed, indexed by the Place value.
// {{Sire, "1"}} sets box 0 to "1".
QStringList places(std::initializer_list<std::pair<Place, const char*>> typed) {
    QStringList out(kHorseSelectionFieldCount);
    for (const auto& [place, text] : typed) {
        out[place] = QString::fromUtf8(text);
    }
    return out;
}

TEST(HorseSelectionPlacement, PlacesFieldsOrNamesTheFirstBadBox) {
    struct Case {
        QStringList typed;
        // Empty headings mark a refused placement, which the test checks by message.
        QStringList headings;  // empty: refused with message
        QString message;
    };
    // An unplaced column's heading is two spaces.
    const QString none = QStringLiteral("  ");
    // Orders run from 1 to 4: "5", "0", letters and "-" are refused. Columns get the headings of
    // the boxes placed in them, e.g. Sire 1, Dam 2, Status 4 gives Sire, Dam, blank, Status.
    const Case cases[] = {
        {places({}), {none, none, none, none}, {}},
        {places({{Dam, "2"}, {Sire, "1"}, {Status, "4"}}), {"Sire", "Dam", none, "Status"}, {}},
        {places({{Year, "1"}, {Colour, "2"}, {Gender, "3"}, {DamSire, "4"}}),
         {"Year of birth", "Colour", "Gender", "Sire Of Dam"},
         {}},
        {places({{Sire, "2"}, {Dam, "2"}}),
         {},
         "Field 'Dam' has been assigned an order which is duplicated in another field!"},
        // Examined in the table's order: Colour comes after Location.
        {places({{Colour, "3"}, {Location, "3"}}),
         {},
         "Field 'Colour' has been assigned an order which is duplicated in another field!"},
        {places({{Location, "5"}}), {}, "Unrecognised order for field 'Location'!"},
        {places({{Status, "0"}}), {}, "Unrecognised order for field 'Status'!"},
        {places({{Breeder, "a"}}), {}, "Unrecognised order for field 'Breeder'!"},
        {places({{Gender, "x"}, {District, "-"}}),
         {},
         "Unrecognised order for field 'District Of Foaling'!"},
    };
    // The refusal message comes back through the pointer, and a refused placement yields an empty
    // result.
    for (const Case& c : cases) {
        QString message;
        const auto columns = PlaceHorseSelectionFields(c.typed, &message);
        if (c.headings.isEmpty()) {
            EXPECT_FALSE(columns) << c.message.toStdString();
            EXPECT_EQ(message, c.message);
        } else {
            ASSERT_TRUE(columns) << message.toStdString();
            EXPECT_EQ(columns->headings(), c.headings);
        }
    }
}

TEST(HorseSelectionCriteriaCheck, AYearOfBirthMustBeDigits) {
    // Blank, any run of digits and digits with surrounding blanks such as " 19 " are accepted.
    for (const char* year : {"", "2", "20", "2001", " 19 "}) {
        HorseSelectionCriteria c;
        c.yearOfBirth = QString::fromUtf8(year);
        EXPECT_EQ(CheckHorseSelectionCriteria(c), QString()) << year;
    }
    // A letter, a percent sign or a quote is refused, and the message quotes the year exactly as
    // typed.
    for (const char* year : {"19a", "x", "20%", "'"}) {
        HorseSelectionCriteria c;
        c.yearOfBirth = QString::fromUtf8(year);
        EXPECT_EQ(CheckHorseSelectionCriteria(c),
                  QStringLiteral("Year of Birth must be digits, the start of a year (eg. 2000, or "
                                 "20 for every horse born in the 2000s), not \"%1\".")
                      .arg(QString::fromUtf8(year)))
            << year;
    }
}

// Fixture of four horses that differ on every criterion. Two names start with "Bay"; one name
// holds "%"; one location holds "_" next to "YardXB", which the underscore must not match; one
// name holds a quote and has nothing else filled in.
class HorseSelection : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        addCompany(QStringLiteral("Highveld Racing Stables"));
        // One colour and one gender for each of the two first horses; Black 100% and O'Reilly get
        // neither (key 0).
        bay = insertRow(db, "tColour", {{"strDescription", "Bay"}});
        chestnut = insertRow(db, "tColour", {{"strDescription", "Chestnut"}});
        mare = insertRow(db, "tGender", {{"strDescription", "Mare"}});
        colt = insertRow(db, "tGender", {{"strDescription", "Colt"}});
        lady = horse("Bay Lady", true, "Jet Master", "Lady's Gold", "2001/03/04", bay, mare,
                     "Smith & Co", "Yard A", "Cape");
        prince = horse("Bay Prince", false, "Jet Set", "Princess", "1999/10/01", chestnut, colt,
                       "Jones", "Yard_B", "Karoo");
        black = horse("Black 100%", true, "Silvano", "Dancer", "2010/01/01", 0, 0, "Naidoo",
                      "YardXB", "Natal");
        // No sire, so this horse gets no sire of dam either.
        reilly = horse("O'Reilly", true, "", "", "", 0, 0, "", "", "");
    }
    qint64 horse(const char* name, bool active, const char* sire, const char* dam, const char* dob,
                 qint64 colour, qint64 gender, const char* breeder, const char* location,
                 const char* district) {
        // Creates the horse, then fills the fields the selection filters on.
        const qint64 id = addHorse(QString::fromUtf8(name), active);
        updateRow(db, "tHorse", "HorseIR", id,
                  {{"strSire", sire},
                   {"strDam", dam},
                   {"strDamSire", *sire ? "Northern Dancer" : ""},
                   {"dteDOB", dob},
                   {"refColourID", colour},
                   {"refGenderID", gender},
                   {"strBreeder", breeder},
                   {"strLocation", location},
                   {"strDistrictFoaling", district}});
        return id;
    }
    // Runs the selection statement and returns the HorseIR of each row in the order the rows come
    // back.
    std::vector<qint64> keys(const HorseSelectionCriteria& c,
                             const HorseSelectionColumns& columns = {}) {
        const ReportData data = FetchReportData(db, HorseSelectionStatement(c, columns));
        std::vector<qint64> out;
        for (const QVariantList& row : data.rows) {
            out.push_back(row[data.column(QStringLiteral("HorseIR"))].toLongLong());
        }
        return out;
    }
    qint64 bay = 0, chestnut = 0, mare = 0, colt = 0;
    qint64 lady = 0, prince = 0, black = 0, reilly = 0;
};

TEST_F(HorseSelection, CriteriaCombineAsPrefixesOfWhatWasTyped) {
    using C = HorseSelectionCriteria;
    // Builds criteria from a default object changed by the given setter.
    auto with = [](auto set) {
        C c;
        set(c);
        return c;
    };
    struct Case {
        const char* what;
        C criteria;
        std::vector<qint64> expected;
    };
    // " Bay P " only finds Bay Prince if its outer blanks are dropped, since every name starts
    // with "B"; the inner blank stays. "Yard_" matches Yard_B but not YardXB, and a year of 20
    // matches 2001 and 2010.
    const Case cases[] = {
        {"no criteria: every horse by key", C{}, {lady, prince, black, reilly}},
        {"name prefix, any case", with([](C& c) { c.name = "bay"; }), {lady, prince}},
        {"name with its blank", with([](C& c) { c.name = " Bay P "; }), {prince}},
        {"quote in a name", with([](C& c) { c.name = "O'R"; }), {reilly}},
        {"quote in a dam", with([](C& c) { c.dam = "Lady's"; }), {lady}},
        {"percent typed is a percent", with([](C& c) { c.name = "Black 100%"; }), {black}},
        {"a lone percent matches no name", with([](C& c) { c.name = "%"; }), {}},
        {"underscore typed is an underscore", with([](C& c) { c.location = "Yard_"; }), {prince}},
        {"sire and active",
         with([](C& c) {
             c.sire = "Jet";
             c.status = HorseStatusFilter::Active;
         }),
         {lady}},
        {"sire and inactive",
         with([](C& c) {
             c.sire = "Jet";
             c.status = HorseStatusFilter::Inactive;
         }),
         {prince}},
        {"sire of dam", with([](C& c) { c.damSire = "Northern"; }), {lady, prince, black}},
        {"breeder with an ampersand", with([](C& c) { c.breeder = "Smith & Co"; }), {lady}},
        {"district", with([](C& c) { c.districtFoaling = "Ka"; }), {prince}},
        {"year 20: the 2000s", with([](C& c) { c.yearOfBirth = "20"; }), {lady, black}},
        {"whole year", with([](C& c) { c.yearOfBirth = "2001"; }), {lady}},
        {"date-of-birth range",
         with([](C& c) {
             c.dobRange = true;
             c.dobFrom = "2000/01/01";
             c.dobTo = "2005/12/31";
         }),
         {lady}},
        {"range bounds included",
         with([](C& c) {
             c.dobRange = true;
             c.dobFrom = "1999/10/01";
             c.dobTo = "2010/01/01";
         }),
         {lady, prince, black}},
        {"a year beats a ticked range",
         with([](C& c) {
             c.yearOfBirth = "19";
             c.dobRange = true;
             c.dobFrom = "2000/01/01";
             c.dobTo = "2005/12/31";
         }),
         {prince}},
        {"colour", with([&](C& c) { c.colourId = bay; }), {lady}},
        {"gender", with([&](C& c) { c.genderId = colt; }), {prince}},
        {"name and colour",
         with([&](C& c) {
             c.name = "Bay";
             c.colourId = chestnut;
         }),
         {prince}},
        {"everything of one horse",
         with([&](C& c) {
             c.name = "Bay";
             c.sire = "Jet M";
             c.dam = "Lady";
             c.breeder = "Smith";
             c.location = "Yard A";
             c.districtFoaling = "Cape";
             c.yearOfBirth = "2001";
             c.status = HorseStatusFilter::Active;
             c.colourId = bay;
             c.genderId = mare;
         }),
         {lady}},
    };
    // The case text names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(keys(c.criteria), c.expected) << c.what;
    }
}

TEST_F(HorseSelection, ColumnsShowThePlacedFieldsAndKeepHorsesWithoutColourOrGender) {
    QString message;
    // Year, Status, Colour and Gender are placed in columns 1 to 4.
    const auto columns = PlaceHorseSelectionFields(
        places({{Year, "1"}, {Status, "2"}, {Colour, "3"}, {Gender, "4"}}), &message);
    ASSERT_TRUE(columns);
    const ReportData data = FetchReportData(db, HorseSelectionStatement({}, *columns));
    // All four horses come back: no criteria are set, and horses without colour or gender are
    // kept.
    ASSERT_EQ(data.rows.size(), 4u);
    // Reads the name and the four placed columns of one row as text.
    auto cells = [&](size_t row) {
        QStringList out;
        for (const char* c : {"HorseName", "Field1", "Field2", "Field3", "Field4"}) {
            out << data.rows[row][data.column(QLatin1String(c))].toString();
        }
        return out;
    };
    EXPECT_EQ(cells(0), (QStringList{"Bay Lady", "2001", "Active", "Bay", "Mare"}));
    EXPECT_EQ(cells(1), (QStringList{"Bay Prince", "1999", "Inactive", "Chestnut", "Colt"}));
    // Black 100% has no colour or gender, so those cells are empty rather than the row being
    // dropped.
    EXPECT_EQ(cells(2), (QStringList{"Black 100%", "2010", "Active", "", ""}));
    // Nothing placed: four blank columns.
    const ReportData blank = FetchReportData(db, HorseSelectionStatement({}, {}));
    // With nothing placed, each column holds a single space.
    for (const char* c : {"Field1", "Field2", "Field3", "Field4"}) {
        EXPECT_EQ(blank.rows[0][blank.column(QLatin1String(c))].toString(), " ");
    }
}

TEST_F(HorseSelection, ThePrintedReportCarriesTheTypedHeadingAndColumnHeadings) {
    QString message;
    // Sire in column 1, Dam in column 2.
    const auto columns = PlaceHorseSelectionFields(places({{Sire, "1"}, {Dam, "2"}}), &message);
    ASSERT_TRUE(columns);
    HorseSelectionCriteria c;
    // The quote must survive into the query; only Bay Lady's dam starts with "Lady's".
    c.dam = "Lady's";
    const QString text =
        Simplified(render(QStringLiteral("crHorseSelection"), HorseSelectionStatement(c, *columns),
                          QStringList{"Mares for the sale"} + columns->headings()));
    EXPECT_TRUE(text.contains("Mares for the sale"));
    EXPECT_TRUE(text.contains("Code Horse Sire Dam"));
    // The horse code is its key padded to five digits.
    EXPECT_TRUE(text.contains("00001 Bay Lady Jet Master Lady's Gold"));
    EXPECT_TRUE(text.contains("Horses: 1"));
    EXPECT_FALSE(text.contains("Bay Prince"));
}

// Runs the selection window over the same four horses.
class HorseSelectionWindow : public HorseSelection {
  protected:
    // Finds a child button by object name and clicks it.
    static void click(QWidget& w, const char* name) {
        child<QPushButton>(&w, QLatin1String(name))->click();
    }
    static void type(QWidget& w, const char* name, const char* text) {
        child<QLineEdit>(&w, QLatin1String(name))->setText(QString::fromUtf8(text));
    }
    // Previews and returns the report's name and run-time texts (nothing
    // when no report was shown).
    QStringList preview(ReportConsoleHorseSelection& w) {
        // Cleared first, so a run that shows no report returns an empty list.
        m_shown.clear();
        if (prompts->pendingModals() == 0) {  // the last refused run left its handler
            // Queues a handler for the viewer dialog. It records the shown report's name and its
            // detail row count.
            prompts->queueModal([this](QDialog* dialog) {
                const ReportDocument& doc =
                    child<ReportViewer>(dialog, QStringLiteral("CRViewer1"))->reportSource();
                m_shown << doc.name << QString::number(doc.detailRows);
                return 0;
            });
        }
        // The preview click is what opens, or refuses to open, the report.
        click(w, "btnPreview");
        return m_shown;
    }
    QStringList m_shown;
};

TEST_F(HorseSelectionWindow, WalksTwoPagesAndRunsOrRefusesTheReport) {
    ReportConsoleHorseSelection w(db);
    w.show();
    // Making the window active lets the focus checks see its focused widget.
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.windowTitle(), "Horses");
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtstrName"));
    EXPECT_TRUE(child<QPushButton>(&w, "btnNext")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&w, "btnPreview")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(&w, "txtDOBFrom")->isEnabled());
    child<QCheckBox>(&w, "chkDateOfBirth")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDOBFrom")->isEnabled());
    // Ticking the date-of-birth box enables the From date and fills it with today.
    EXPECT_EQ(child<QLineEdit>(&w, "txtDOBFrom")->text(), DateText(Today()));
    child<QCheckBox>(&w, "chkDateOfBirth")->setChecked(false);
    QComboBox* colour = child<QComboBox>(&w, "cmbColour");
    EXPECT_EQ(colour->itemText(0), "Not specified");
    // Three entries: "Not specified" plus the fixture's Bay and Chestnut.
    EXPECT_EQ(colour->count(), 3);
    EXPECT_EQ(child<QComboBox>(&w, "cmbStatus")->currentText(), "All horses");

    type(w, "txtstrName", "Bay");
    click(w, "btnNext");
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_FALSE(child<QPushButton>(&w, "btnNext")->isVisible());
    EXPECT_TRUE(child<QPushButton>(&w, "btnBack")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtPlaceSire"));

    // Sire and Colour both typed 2. Colour is examined after Sire, so the refusal names Colour and
    // the window stays on page 1.
    type(w, "txtPlaceSire", "2");
    type(w, "txtPlaceColour", "2");
    EXPECT_EQ(preview(w), QStringList());
    EXPECT_EQ(prompts->lastText(),
              "Field 'Colour' has been assigned an order which is duplicated in another field!");
    EXPECT_EQ(w.currentPage(), 1);

    // Colour 1 and Sire 2 give headings Colour, Sire and a blank third. The name "Bay" finds two
    // horses, hence the detail count "2".
    type(w, "txtPlaceColour", "1");
    type(w, "txtReportHeading", "Bays");
    EXPECT_EQ(preview(w), (QStringList{"crHorseSelection", "2"}));
    EXPECT_EQ(w.Column1Heading, "Colour");
    EXPECT_EQ(w.Column2Heading, "Sire");
    EXPECT_EQ(w.Column3Heading, "  ");

    // Back keeps what was typed; a year that is no number stops the run.
    click(w, "btnBack");
    // Going back keeps the name typed on page 0.
    EXPECT_EQ(child<QLineEdit>(&w, "txtstrName")->text(), "Bay");
    type(w, "txtYearOfBirth", "19a");
    click(w, "btnNext");
    // The bad year leaves no report shown, the window on page 0 and focus in the year box.
    EXPECT_EQ(preview(w), QStringList());
    EXPECT_TRUE(prompts->lastText().startsWith("Year of Birth must be digits"));
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&w, "txtYearOfBirth"));
}

TEST_F(HorseSelectionWindow, EnterWalksTheCriteriaInScreenOrder) {
    ReportConsoleHorseSelection w(db);
    w.show();
    QApplication::setActiveWindow(&w);
    QStringList order;
    QWidget* at = QApplication::focusWidget();
    // Presses Enter at most 13 times, one for each expected stop, and stops early if no widget has
    // focus.
    for (int i = 0; i < 13 && at; ++i) {
        order << at->objectName();
        QTest::keyClick(at, Qt::Key_Return);
        at = QApplication::focusWidget();
    }
    EXPECT_EQ(order, (QStringList{"txtstrName", "txtstrSire", "txtstrDam", "txtstrDamSire",
                                  "txtYearOfBirth", "chkDateOfBirth", "txtstrDistrictFoaling",
                                  "txtstrBreeder", "txtstrLocation", "cmbColour", "cmbGender",
                                  "cmbStatus", "btnNext"}));
    // Escape closes the window.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace kelvo::test
