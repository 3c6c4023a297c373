/*
 * Tests the company and system settings: the one-row record functions and rate getters, the
 * leading-number and rate parsers, the CompanyDetails and SystemDetails dialogs, and the Setup
 * menu commands that open them. The dialogs are driven through their named child widgets via the
 * fixture helpers type, text and press. Every message box goes through the prompts recorder, which
 * logs each text and supplies the queued answers, files and modal handlers. tCompany and tSystem
 * start with no rows unless seedDefaults() is called, as the first checks of several tests show.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/ui/PictureBox.h"
#include "common/ui/WindowRegistry.h"
#include "ledger/Ledger.h"
#include "setup/Settings.h"
#include "setup/ui/CompanyDetails.h"
#include "setup/ui/SystemDetails.h"
#include "support/TestDb.h"

namespace kelvo {
// Declared locally; the menu test calls it to fill a WindowRegistry with the mnuCompanyDetails and
// mnuSystemDetails commands.
void RegisterSettingsWindows(WindowRegistry& registry);
}

namespace kelvo::test {
namespace {

class SettingsTest : public DbTest {
  protected:
    // Saves an 8×6 solid dark green image under dataDir(); QImage picks the format from the name's
    // extension (png, bmp, jpg), so one helper serves all three tests.
    QString picture(const QString& name) {
        const QString path = dataDir() + QLatin1Char('/') + name;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // setText emits textChanged but not editingFinished, so tests that depend on the field being
    // finished emit that signal by hand.
    static void type(QWidget* dialog, const char* name, const QString& text) {
        child<QLineEdit>(dialog, QString::fromLatin1(name))->setText(text);
    }
    static QString text(QWidget* dialog, const char* name) {
        return child<QLineEdit>(dialog, QString::fromLatin1(name))->text();
    }
    // click() runs the button's handlers at once, so dialog.result() and the database can be
    // checked on the next line.
    static void press(QWidget* dialog, const char* name) {
        child<QPushButton>(dialog, QString::fromLatin1(name))->click();
    }
};

// ---- The first row, created when the table is empty ----

TEST_F(SettingsTest, CompanyIsTheFirstRowAndIsCreatedWhenMissing) {
    // With no row, ReadCompany has no value; the first SaveCompany inserts the row and the second
    // updates it, leaving one row.
    EXPECT_FALSE(ReadCompany(db).has_value());
    CompanyRecord c;
    c.name = "Oak Tree Stables";
    c.postAddress[4] = "7550";
    c.stakes = 12.5;
    SaveCompany(db, c);
    c.name = "Oak Tree Racing";
    SaveCompany(db, c);
    EXPECT_EQ(countRows(db, "tCompany"), 1);
    // A second row is added directly; the later save and read must still address the first row and
    // leave "Second row" as it is.
    insertRow(db, "tCompany", {{"strName", "Second row"}});
    c.phone1 = "021 555";
    SaveCompany(db, c);
    const std::optional<CompanyRecord> read = ReadCompany(db);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->name, "Oak Tree Racing");
    EXPECT_EQ(read->phone1, "021 555");
    EXPECT_EQ(read->postAddress[4], "7550");
    EXPECT_EQ(read->stakes, 12.5);
    // stakesIsNull is false because a stakes value was saved.
    EXPECT_FALSE(read->stakesIsNull);
    EXPECT_EQ(countRows(db, "tCompany", "strName = 'Second row'"), 1);
}

// SaveSystemRates changes only the interest and VAT columns; the invoice number and message set
// beforehand must survive.
TEST_F(SettingsTest, RatesTouchOnlyTheirTwoFields) {
    seedDefaults();
    execSql(db, "UPDATE tSystem SET lngNextInvoiceNo = 77, strInvoiceMessage = 'Thanks'");
    SaveSystemRates(db, {2, 15});
    EXPECT_EQ(countRows(db, "tSystem"), 1);
    EXPECT_EQ(countRows(db, "tSystem",
                        "dblInterestRate = 2 AND dblVAT = 15 AND lngNextInvoiceNo = 77 "
                        "AND strInvoiceMessage = 'Thanks'"),
              1);
    // The row holds 2 and 15, but the getters return fractions: a rate above 1 is taken as a
    // percentage and divided by 100 (15 gives 0.15), while 0.15 at the second save is already a
    // fraction.
    EXPECT_NEAR(GetVatRate(db), 0.15, 1e-15);
    EXPECT_NEAR(GetInterestRate(db), 0.02, 1e-15);

    // With the row gone, ReadSystemRates has no value and SaveSystemRates creates the row,
    // starting lngNextInvoiceNo at 1.
    execSql(db, "DELETE FROM tSystem");
    EXPECT_FALSE(ReadSystemRates(db).has_value());
    SaveSystemRates(db, {0.02, 0.15});
    EXPECT_EQ(countRows(db, "tSystem",
                        "dblInterestRate = 0.02 AND dblVAT = 0.15 AND lngNextInvoiceNo = 1"),
              1);
    EXPECT_NEAR(GetVatRate(db), 0.15, 1e-15);
}

TEST(SettingsLeadingNumber, KeepsTheLeadingNumberOnly) {
    struct Row {
        const char* text;
        double value;
    };
    // LeadingNumericValue reads the longest number at the start after spaces (sign, decimal point
    // and exponent allowed) and ignores what follows. "1e2x" gives 100 but "2e" gives 2, as an
    // exponent without digits is dropped. "1,5" gives 1, since a comma is not a decimal point; no
    // number or an overflow such as "1e999" gives 0.
    const Row rows[] = {{"15", 15}, {"0.15", 0.15}, {" 15%", 15}, {"12.5abc", 12.5}, {"abc", 0},
                        {"", 0},    {"-2", -2},     {"+3.", 3},   {".5", 0.5},       {"1e2x", 100},
                        {"2e", 2},  {"1,5", 1},     {"1 000", 1}, {"-", 0},          {"1e999", 0}};
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(LeadingNumericValue(QString::fromLatin1(r.text)), r.value) << r.text;
    }
}

// ---- CompanyDetails ----

TEST_F(SettingsTest, NewDatabaseOpensEmptyAndAcceptCreatesTheOneRow) {
    // With no company row every text field starts empty except stakes, which shows "0", and the
    // first tab is selected.
    CompanyDetails dialog(db);
    dialog.InitForm();
    EXPECT_EQ(text(&dialog, "txtstrName"), "");
    EXPECT_EQ(text(&dialog, "txtstrPhysAddress5"), "");
    EXPECT_EQ(text(&dialog, "txtdblStakes"), "0");
    EXPECT_EQ(text(&dialog, "txtstrLogoPath"), "");
    EXPECT_EQ(child<QTabWidget>(&dialog, "tabCompany")->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtstrName")->maxLength(), 40);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtstrVATNo")->maxLength(), 10);
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtstrLogoPath")->maxLength(), 150);

    // A name of spaces counts as blank: the refusal offers only Ok, the dialog stays open and no
    // row is written.
    type(&dialog, "txtstrName", "   ");
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Company name must be entered.");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::Ok);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tCompany"), 0);

    // The logo path must name an existing picture file for Accept to pass, as the deleted-logo
    // test shows.
    const QString logo = picture("logo.png");
    type(&dialog, "txtstrName", "Oak Tree Stables");
    child<QLineEdit>(&dialog, "txtstrLogoPath")->setText(logo);
    press(&dialog, "btnAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tCompany"), 1);
    EXPECT_EQ(
        scalar(db,
               "SELECT count(*) FROM tCompany WHERE strName = 'Oak Tree Stables' AND dblStakes = 0 "
               "AND strLogoPath = ?",
               {logo})
            .toInt(),
        1);
}

TEST_F(SettingsTest, EveryFieldIsWrittenAndShownAgain) {
    const QString logo = picture("logo.bmp");
    {
        CompanyDetails dialog(db);
        dialog.InitForm();
        // The apostrophe and double quotes in the name must come back unchanged after the save and
        // the reload below.
        type(&dialog, "txtstrName", "O'Brien's \"Yard\"");
        type(&dialog, "txtstrPhone1", "021 1");
        type(&dialog, "txtstrPhone2", "021 2");
        type(&dialog, "txtstrCell", "082 3");
        type(&dialog, "txtstrFax", "021 4");
        type(&dialog, "txtstrEmail", "office@yard.example");
        type(&dialog, "txtstrVATNo", "4120");
        type(&dialog, "txtstrCompanyReg", "2001/1");
        type(&dialog, "txtdblStakes", "7.5");
        for (int i = 1; i <= 5; ++i) {
            // The QByteArray from toLatin1() lives until the end of the statement, long enough for
            // type() to read the name.
            type(&dialog, QStringLiteral("txtstrPostAddress%1").arg(i).toLatin1().constData(),
                 QStringLiteral("Post %1").arg(i));
            type(&dialog, QStringLiteral("txtstrPhysAddress%1").arg(i).toLatin1().constData(),
                 QStringLiteral("Phys %1").arg(i));
        }
        child<QLineEdit>(&dialog, "txtstrLogoPath")->setText(logo);
        press(&dialog, "btnAccept");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A second dialog reads the saved row afresh, so each value below has made the round trip
    // through tCompany.
    CompanyDetails again(db);
    again.InitForm();
    EXPECT_EQ(text(&again, "txtstrName"), "O'Brien's \"Yard\"");
    EXPECT_EQ(text(&again, "txtstrPhone2"), "021 2");
    EXPECT_EQ(text(&again, "txtstrCompanyReg"), "2001/1");
    EXPECT_EQ(text(&again, "txtdblStakes"), "7.5");
    EXPECT_EQ(text(&again, "txtstrPostAddress5"), "Post 5");
    EXPECT_EQ(text(&again, "txtstrPhysAddress1"), "Phys 1");
    EXPECT_EQ(text(&again, "txtstrLogoPath"), logo);
    // The picture box is filled on InitForm from the stored path.
    EXPECT_TRUE(again.findChild<PictureBox*>()->hasPicture());
    EXPECT_EQ(countRows(db, "tCompany"), 1);
}

// Stakes that are not a number are stored as 0 without a prompt, and an empty logo path is
// accepted and stored as ''.
TEST_F(SettingsTest, StakesThatAreNoNumberStoreZeroAndABlankLogoIsAccepted) {
    CompanyDetails dialog(db);
    dialog.InitForm();
    type(&dialog, "txtstrName", "Yard");
    type(&dialog, "txtdblStakes", "ten percent");
    press(&dialog, "btnAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts->records().size(), 0u);
    EXPECT_EQ(countRows(db, "tCompany", "dblStakes = 0 AND strLogoPath = ''"), 1);
}

TEST_F(SettingsTest, ALogoDeletedSinceOpensWithoutPictureAndBlocksAccept) {
    const QString logo = picture("gone.png");
    CompanyRecord c;
    c.name = "Yard";
    c.logoPath = logo;
    SaveCompany(db, c);
    // The logo file is removed after the save, so the stored path now names nothing.
    QFile::remove(logo);

    CompanyDetails dialog(db);
    dialog.InitForm();
    EXPECT_EQ(text(&dialog, "txtstrLogoPath"), logo);
    // InitForm still shows the stored path, but without a picture and without a prompt; the
    // missing file is only refused at Accept.
    EXPECT_FALSE(dialog.findChild<PictureBox*>()->hasPicture());
    EXPECT_EQ(prompts->records().size(), 0u);
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Logo path name does not point to a valid file.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refusal switches to the third tab (index 2).
    EXPECT_EQ(child<QTabWidget>(&dialog, "tabCompany")->currentIndex(), 2);

    // A folder is no picture file either.
    child<QLineEdit>(&dialog, "txtstrLogoPath")->setText(dataDir());
    press(&dialog, "btnAccept");
    // The folder exists but is no picture file, so a second refusal brings the prompt count to 2.
    EXPECT_EQ(prompts->records().size(), 2u);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Browsing to a picture corrects it.
    const QString fresh = picture("fresh.jpg");
    // The queued file is what the browse step returns when btnLogoPath is pressed, filling the
    // field and the picture box.
    prompts->queueFile(fresh);
    press(&dialog, "btnLogoPath");
    EXPECT_EQ(text(&dialog, "txtstrLogoPath"), fresh);
    EXPECT_TRUE(dialog.findChild<PictureBox*>()->hasPicture());
    child<QCheckBox>(&dialog, "chkStretch")->setChecked(true);
    press(&dialog, "btnAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadCompany(db)->logoPath, fresh);
}

// Cancel rejects the dialog and writes nothing, even with a name typed.
TEST_F(SettingsTest, CancelWritesNothing) {
    CompanyDetails dialog(db);
    dialog.InitForm();
    type(&dialog, "txtstrName", "Yard");
    press(&dialog, "btnCancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(countRows(db, "tCompany"), 0);
}

// ---- SystemDetails ----

TEST_F(SettingsTest, SystemDetailsShowsZeroWithoutARowAndStoresRatesAsTyped) {
    // With no tSystem row both rates show "0".
    SystemDetails dialog(db);
    dialog.InitForm();
    EXPECT_EQ(dialog.windowTitle(), "System Details");
    EXPECT_EQ(text(&dialog, "txtdblInterestRate"), "0");
    EXPECT_EQ(text(&dialog, "txtdblVAT"), "0");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtdblVAT")->maxLength(), 20);

    type(&dialog, "txtdblInterestRate", "2%");
    // Once editing finishes, a rate that parses is rewritten to its number, so "2%" becomes "2";
    // text that does not parse stays as typed (see the next test).
    emit child<QLineEdit>(&dialog, "txtdblInterestRate")->editingFinished();
    EXPECT_EQ(text(&dialog, "txtdblInterestRate"), "2");
    type(&dialog, "txtdblVAT", "15");
    press(&dialog, "btnAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The rates are stored as typed, 2 and 15, and the newly created row starts the invoice number
    // at 1.
    EXPECT_EQ(
        countRows(db, "tSystem", "dblInterestRate = 2 AND dblVAT = 15 AND lngNextInvoiceNo = 1"),
        1);
    EXPECT_NEAR(GetVatRate(db), 0.15, 1e-15);
}

TEST_F(SettingsTest, SystemDetailsRefusesBlankRatesInOrder) {
    seedDefaults();
    execSql(db, "UPDATE tSystem SET dblInterestRate = 1.5, dblVAT = 0.14, lngNextInvoiceNo = 300");
    SystemDetails dialog(db);
    dialog.InitForm();
    EXPECT_EQ(text(&dialog, "txtdblInterestRate"), "1.5");
    EXPECT_EQ(text(&dialog, "txtdblVAT"), "0.14");

    // Both fields are blanked, but only the interest rate is named first; the VAT rate is refused
    // only once the interest rate has a value.
    type(&dialog, "txtdblInterestRate", " ");
    type(&dialog, "txtdblVAT", "");
    emit child<QLineEdit>(&dialog, "txtdblVAT")->editingFinished();
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "Interest Rate must have a value entered.");
    type(&dialog, "txtdblInterestRate", "3");
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->lastText(), "VAT Rate must have a value entered.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tSystem", "dblInterestRate = 1.5 AND dblVAT = 0.14"), 1);

    // A trailing percent sign is accepted, so "0.15 %" stores 0.15, and the invoice number 300 is
    // kept.
    type(&dialog, "txtdblVAT", "0.15 %");
    press(&dialog, "btnAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tSystem",
                        "dblInterestRate = 3 AND dblVAT = 0.15 AND lngNextInvoiceNo = 300"),
              1);
    EXPECT_NEAR(GetVatRate(db), 0.15, 1e-15);
}

// A rate that is not a number is refused, naming the field, and nothing is
// stored; the text stays as typed (it is not read as 0 or as its first digits).
TEST_F(SettingsTest, SystemDetailsRefusesARateThatIsNotANumber) {
    seedDefaults();
    execSql(db, "UPDATE tSystem SET dblInterestRate = 1.5, dblVAT = 0.14");
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    // Each text has trailing words or a comma; LeadingNumericValue would take its first number,
    // but the dialog refuses it whole.
    const Case cases[] = {
        {"txtdblInterestRate", "abc",
         "Interest Rate must be a number, such as 15 or 0.15 (\"abc\" is not one). Nothing was "
         "saved."},
        {"txtdblInterestRate", "12.5abc",
         "Interest Rate must be a number, such as 15 or 0.15 (\"12.5abc\" is not one). Nothing "
         "was saved."},
        {"txtdblVAT", "abc",
         "VAT Rate must be a number, such as 15 or 0.15 (\"abc\" is not one). Nothing was "
         "saved."},
        {"txtdblVAT", "0.15 per rand",
         "VAT Rate must be a number, such as 15 or 0.15 (\"0.15 per rand\" is not one). Nothing "
         "was saved."},
        {"txtdblVAT", "1,5",
         "VAT Rate must be a number, such as 15 or 0.15 (\"1,5\" is not one). Nothing was "
         "saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh dialog for each case, with prompts cleared after InitForm, so texts() holds only
        // this case's refusal.
        SystemDetails dialog(db);
        dialog.InitForm();
        prompts->clear();
        type(&dialog, c.field, c.typed);
        emit child<QLineEdit>(&dialog, c.field)->editingFinished();
        EXPECT_EQ(text(&dialog, c.field), c.typed);
        press(&dialog, "btnAccept");
        EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(countRows(db, "tSystem", "dblInterestRate = 1.5 AND dblVAT = 0.14"), 1);
    }
    // ParseRate allows surrounding spaces, a trailing % and a leading dot, and returns no value
    // for empty text or an overflow such as 1e999.
    EXPECT_EQ(ParseRate(" 15 % "), 15.0);
    EXPECT_EQ(ParseRate(".5"), 0.5);
    EXPECT_FALSE(ParseRate(""));
    EXPECT_FALSE(ParseRate("1e999"));
}

// Rates of 1 or less are fractions: the dialog says what each rate means and
// asks before it saves one that means more than 30 %.
TEST_F(SettingsTest, SystemDetailsShowsWhatEachRateMeansAndAsksAboutHighOnes) {
    SystemDetails dialog(db);
    dialog.InitForm();
    auto* interest = child<QLabel>(&dialog, "lblInterestMeaning");
    auto* vat = child<QLabel>(&dialog, "lblVATMeaning");
    // The meaning labels follow each change to the text: a rate of 1 or less is multiplied by 100
    // (0.01 gives 1.00 %), and a larger one is shown as it is (1.5 gives 1.50 %). Empty text
    // clears the label, and only the interest label adds "per run".
    EXPECT_EQ(interest->text(), "= 0.00 % per run");
    EXPECT_EQ(vat->text(), "= 0.00 %");
    const std::pair<const char*, const char*> meanings[] = {
        {"1", "= 100.00 % per run"}, {"0.01", "= 1.00 % per run"},  {"1.5", "= 1.50 % per run"},
        {"15", "= 15.00 % per run"}, {"0.15", "= 15.00 % per run"}, {"", ""},
    };
    for (const auto& [typed, meaning] : meanings) {
        type(&dialog, "txtdblInterestRate", typed);
        EXPECT_EQ(interest->text(), meaning) << typed;
    }
    type(&dialog, "txtdblVAT", "14");
    EXPECT_EQ(vat->text(), "= 14.00 %");

    // 1 means 100 % per run: No keeps the dialog open and saves nothing.
    type(&dialog, "txtdblInterestRate", "1");
    type(&dialog, "txtdblVAT", "0.5");
    prompts->queueAnswer(PromptAnswer::No);
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList{"Interest Rate 1 means 100.00 % per run, more than 30 %. Save it?"});
    EXPECT_EQ(prompts->last().title, "Check Rate");
    EXPECT_EQ(prompts->last().buttons, PromptButtons::YesNo);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tSystem"), 0);

    // Yes to the interest rate, then the VAT rate is asked about too.
    prompts->clear();
    // One Yes is queued for each of the two questions, asked interest first; unscripted() is
    // checked to be 0 once both are used.
    prompts->queueAnswer(PromptAnswer::Yes);
    prompts->queueAnswer(PromptAnswer::Yes);
    press(&dialog, "btnAccept");
    EXPECT_EQ(prompts->texts(),
              QStringList({"Interest Rate 1 means 100.00 % per run, more than 30 %. Save it?",
                           "VAT Rate 0.5 means 50.00 %, more than 30 %. Save it?"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(db, "tSystem", "dblInterestRate = 1 AND dblVAT = 0.5"), 1);
    EXPECT_EQ(prompts->unscripted(), 0);

    // 30 % itself is saved without a question.
    SystemDetails again(db);
    again.InitForm();
    prompts->clear();
    // 30 and 0.3 both mean exactly 30 %, which is not more than 30 %, so no question is asked.
    type(&again, "txtdblInterestRate", "30");
    type(&again, "txtdblVAT", "0.3");
    press(&again, "btnAccept");
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_EQ(countRows(db, "tSystem", "dblInterestRate = 30 AND dblVAT = 0.3"), 1);
}

// The fields are as wide as what they hold: a whole e-mail address shows.
TEST_F(SettingsTest, CompanyFieldsShowTheirWholeText) {
    CompanyDetails dialog(db);
    dialog.InitForm();
    const QString email = "accounts@greenfields-stud.co.za";
    type(&dialog, "txtstrEmail", email);
    // Widths are only laid out once the dialog is shown and its events processed; each field must
    // be wider than its text drawn in the field's font.
    dialog.show();
    QApplication::processEvents();
    auto* field = child<QLineEdit>(&dialog, "txtstrEmail");
    EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(email));
    EXPECT_GT(child<QLineEdit>(&dialog, "txtstrName")->width(),
              field->fontMetrics().horizontalAdvance("Greenfields Racing and Stud Farm"));
}

// ---- Setup menu ----

TEST_F(SettingsTest, SetupMenuOpensBothDialogsModally) {
    // The commands are found by their menu names; the context carries only db, with null pointers
    // and an empty last member.
    WindowRegistry registry;
    RegisterSettingsWindows(registry);
    ASSERT_NE(registry.command("mnuCompanyDetails"), nullptr);
    ASSERT_NE(registry.command("mnuSystemDetails"), nullptr);
    AppContext ctx{db, nullptr, nullptr, {}};

    // The queued handler receives the dialog the command opens, checks its objectName, fills a
    // field, clicks Accept and returns the result; pendingModals() being 0 at the end shows both
    // handlers ran.
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "CompanyDetails");
        child<QLineEdit>(d, "txtstrName")->setText("Menu Yard");
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    (*registry.command("mnuCompanyDetails"))(ctx);
    EXPECT_EQ(countRows(db, "tCompany", "strName = 'Menu Yard'"), 1);

    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "SystemDetails");
        child<QLineEdit>(d, "txtdblVAT")->setText("14");
        child<QPushButton>(d, "btnAccept")->click();
        return d->result();
    });
    (*registry.command("mnuSystemDetails"))(ctx);
    // VAT typed as 14 is stored as 14 and read back as 0.14.
    EXPECT_NEAR(GetVatRate(db), 0.14, 1e-15);
    EXPECT_EQ(prompts->pendingModals(), 0u);
}

}  // namespace
}  // namespace kelvo::test
