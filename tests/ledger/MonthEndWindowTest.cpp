// The month-end window driven by object name: its fields and keys, the
// checks and the printouts asked before the run, the invoices and reports
// made before the month moves into history and shown once it is committed,
// and the file after each way through. Nothing is ever asked while a
// transaction is open.

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "common/Session.h"
#include "ledger/ui/MonthEnd.h"
#include "reports/ui/zReport.h"
#include "setup/Backup.h"
#include "support/TestServer.h"
#include "tests/ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

const QString kDate = QStringLiteral("2011/05/31");

// The text of a printed PDF as pdftotext gives it.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The scripted prompter, failing the test whenever the user would be asked
// anything while a transaction is open.
class NoTransactionPrompter : public ScriptedPrompter {
  public:
    explicit NoTransactionPrompter(Database& db) : m_db(db) {}
    PromptAnswer ask(QWidget* parent, const QString& text, const QString& title,
                     PromptButtons buttons, PromptIcon icon) override {
        check(text);
        return ScriptedPrompter::ask(parent, text, title, buttons, icon);
    }
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& initial) override {
        check(prompt);
        return ScriptedPrompter::input(parent, prompt, title, initial);
    }
    int runModal(QDialog* dialog) override {
        check(dialog->objectName());
        return ScriptedPrompter::runModal(dialog);
    }
    std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter, bool save) override {
        check(title);
        return ScriptedPrompter::chooseFile(parent, title, folder, filter, save);
    }

  private:
    void check(const QString& what) {
        EXPECT_EQ(m_db.transactionDepth(), 0)
            << "asked inside a transaction: " << what.toStdString();
    }
    Database& m_db;
};

class MonthEndWindow : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        SetTodayForTesting(QDate(2011, 5, 31));
        setRates(15);
        // The yard is never locked while the window waits for the user.
        prompts = std::make_unique<NoTransactionPrompter>(db);
        vatOwner = addOwner(true);   // Owner 1
        partner = addOwner(false);   // Owner 2
        inCredit = addOwner(false);  // Owner 3, with a postal address
        execSql(db,
                QStringLiteral("UPDATE tOwner SET strPostAddress1 = 'PO Box 7' "
                               "WHERE OwnerIR = ?"),
                {inCredit});
        const qint64 shared = addHorse();  // HORSE 1: 50 % and 50 %
        const qint64 part = addHorse();    // HORSE 2: only 60 % charged
        addPartner(shared, vatOwner, 50);
        addPartner(shared, partner, 50);
        addPartner(part, partner, 60);
        PostHorseCharge(db, horseEntry(shared, 200, true));
        HorseEntry farrier = horseEntry(part, 100);
        farrier.description = QStringLiteral("Farrier");
        PostHorseCharge(db, farrier);
        OwnerEntry vet = ownerEntry(partner, 100);
        vet.accountNameId = 4;
        vet.description = QStringLiteral("Vet");
        PostOwnerCharge(db, vet);
        PostOwnerCredit(db, ownerEntry(inCredit, 500));

        // Each printed report goes to a PDF file of its own; what the file
        // held at that moment is noted.
        zReport::setPrinterSourceForTesting([this] {
            printedAt.push_back({countRows(db, "tGLHorseCharge"), countRows(db, "tInvoice")});
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(
                pdfDir.filePath(QStringLiteral("printed-%1.pdf").arg(printedAt.size())));
            return printer;
        });
    }
    void TearDown() override {
        zReport::setPrinterSourceForTesting(nullptr);
        SetTodayForTesting(std::nullopt);
        LedgerFixture::TearDown();
    }

    // The month end as the user meets it: shown and active.
    std::unique_ptr<MonthEnd> openWindow() {
        auto w = std::make_unique<MonthEnd>(db);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    void queueChecklist(bool go) {
        prompts->queueModal([go](QDialog* d) {
            child<QPushButton>(d, go ? "btnContinue" : "btnCancel")->click();
            return d->result();
        });
    }
    // The printouts dialog: the invoices ticked or not, with or without the
    // normal headings, and the reports ticked by caption.
    void queuePrintouts(bool invoices, bool headings = true, QStringList reports = {}) {
        prompts->queueModal([=](QDialog* d) {
            EXPECT_EQ(d->objectName(), "MonthEndPrintouts");
            child<QCheckBox>(d, "chkInvoices")->setChecked(invoices);
            child<QCheckBox>(d, "chkInvoiceHeadings")->setChecked(headings);
            for (QCheckBox* tick : d->findChildren<QCheckBox*>()) {
                if (tick->objectName().startsWith(QLatin1String("chkcr"))) {
                    tick->setChecked(reports.contains(tick->text()));
                }
            }
            child<QPushButton>(d, "btnContinue")->click();
            return d->result();
        });
    }
    // The rows of the month still current, the invoices and the history.
    QList<int> state() {
        return {countRows(db, "tGLHorseCharge"), countRows(db, "tGLOwnerCharge"),
                countRows(db, "tGLOwnerCredit"), countRows(db, "tInvoice"),
                countRows(db, "tMonthHorseCharge")};
    }
    QList<int> monthOpen() { return {2, 1, 1, 0, 0}; }
    QString backupOfTheMonth() {
        return QDir(BackupRoot(dataDir())).filePath(QStringLiteral("2011-05/KelvoData.bak"));
    }

    qint64 vatOwner = 0, partner = 0, inCredit = 0;
    QTemporaryDir pdfDir;
    std::vector<std::pair<int, int>> printedAt;  // current horse rows, invoices
};

const char* const kReports[] = {
    "Detailed Owner Charges", "Detailed Owner Credits", "Detailed Horse Charges",
    "Detailed Horse Credits", "Summary Owner Charges",  "Summary Owner Credits",
    "Summary Horse Charges",  "Summary Horse Credits",  "Age Analysis",
    "Horse Worksheet",        "Owner Worksheet",        "VAT Report"};

TEST_F(MonthEndWindow, OpensOnTheOpenMonthsLastDayAndRefusesANoDate) {
    // Days into the next month, the open month is still May: the window
    // starts on its last day and names it.
    SetTodayForTesting(QDate(2011, 6, 3));
    auto w = openWindow();
    EXPECT_EQ(w->objectName(), "MonthEnd");
    EXPECT_EQ(w->windowTitle(), "Month End Process for May 2011");
    EXPECT_EQ(child<QLabel>(w.get(), "lblNotice")->text(),
              "This process will close off the accounts for the month.  No more charges and "
              "credits can be raised for either horses or owners.  Make a backup of this "
              "month's data and make sure the accounts are accurate before proceeding.");
    auto* date = child<QLineEdit>(w.get(), "txtdteMonthEnd");
    EXPECT_EQ(date->text(), kDate);
    EXPECT_EQ(date->maxLength(), 10);
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(child<QPushButton>(w.get(), "btnModifyInvoiceMessage")->text(),
              "&Modify Invoice Message");
    EXPECT_EQ(child<QPushButton>(w.get(), "btnRunMonthEnd")->text(), "&Run Month End");
    EXPECT_EQ(child<QPushButton>(w.get(), "btnCancel")->text(), "&Cancel");
    // Enter leaves the one field for the run.
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(child<QPushButton>(w.get(), "btnRunMonthEnd")->hasFocus());
    EXPECT_TRUE(prompts->texts().isEmpty());

    // A text that is no date, or none, stops the run before anything is asked.
    const std::pair<const char*, const char*> refusals[] = {
        {"2011/13/45", "Month End Date: 2011/13/45 is not a date. Enter yyyy/mm/dd."},
        {"", "Month End Date: a date must be entered. Enter yyyy/mm/dd."},
        {"31 Mai", "Month End Date: 31 Mai is not a date. Enter yyyy/mm/dd."},
    };
    for (const auto& [typed, message] : refusals) {
        SCOPED_TRACE(typed);
        prompts->clear();
        date->setText(QString::fromLatin1(typed));
        child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
        EXPECT_EQ(prompts->texts(), QStringList{QString::fromLatin1(message)});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(state(), monthOpen());
    }
    // A typed date is rewritten in the stored form when the field is left.
    date->setFocus();
    date->setText(QStringLiteral("2011-5-31"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(date->text(), kDate);
    // The title names the month the date closes.
    date->setText(QStringLiteral("2011/06/30"));
    EXPECT_EQ(w->windowTitle(), "Month End Process for June 2011");
}

// A month closed already is refused in the window before any check or
// question, and nothing is backed up or changed; the next month runs.
TEST_F(MonthEndWindow, AClosedMonthIsRefusedBeforeAnythingIsAsked) {
    SetCurrentUserName(QStringLiteral("admin"));
    ASSERT_TRUE(kelvo::RunMonthEnd(db, kDate).ok);
    SetCurrentUserName(QString());
    const QList<int> closed = state();
    const QStringList folders{QStringLiteral("2011-05")};
    auto backups = [&] {
        return QDir(BackupRoot(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };
    ASSERT_EQ(backups(), folders);
    auto w = openWindow();
    auto* date = child<QLineEdit>(w.get(), "txtdteMonthEnd");
    EXPECT_EQ(date->text(), "2011/06/30");
    EXPECT_EQ(w->windowTitle(), "Month End Process for June 2011");
    const QString mayClosed = QStringLiteral(
        "May 2011 was closed on 2011/05/31 by admin. To close it again, restore its backup "
        "first.");
    const std::pair<const char*, QString> cases[] = {
        {"2011/05/31", mayClosed},
        {"2011/05/02", mayClosed},
        {"2011/04/30",
         QStringLiteral("April 2011 is before the open month, June 2011, and is closed already. "
                        "To close it again, restore its backup first.")},
    };
    for (const auto& [typed, refusal] : cases) {
        SCOPED_TRACE(typed);
        prompts->clear();
        date->setText(QString::fromLatin1(typed));
        child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
        EXPECT_EQ(prompts->texts(), QStringList{refusal});
        EXPECT_EQ(prompts->last().icon, PromptIcon::Warning);
        EXPECT_EQ(state(), closed);
        EXPECT_EQ(backups(), folders);
        EXPECT_TRUE(w->isVisible());
    }
    // The next month runs.
    prompts->clear();
    date->setText(QStringLiteral("2011/06/30"));
    queueChecklist(true);
    queuePrintouts(false);
    prompts->queueAnswer(PromptAnswer::Ok);
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(countRows(db, "tMonthEnd"), 2);
    EXPECT_EQ(backups(), (QStringList{"2011-05", "2011-06"}));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MonthEndWindow, ChecklistShowsEachCheckWithItsCountAndRows) {
    auto w = openWindow();
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "MonthEndChecklist");
        EXPECT_EQ(d->windowTitle(), "Before the Month End");
        auto* tree = child<QTreeWidget>(d, "LVChecks");
        EXPECT_EQ(d->focusWidget(), tree);
        const std::pair<const char*, const char*> lines[] = {
            {"Horses charged this month whose charged shares do not add up to 100 %", "1"},
            {"Charges this month on inactive horses", "0"},
            {"Rows dated after the month-end date", "0"},
            {"Invoices already issued in this month (a second month end)", "0"},
            {"Owners in credit", "1"},
            {"Owners with a balance but no postal address", "2"},
        };
        EXPECT_EQ(tree->topLevelItemCount(), int(std::size(lines)));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            EXPECT_EQ(item->text(0), lines[i].first);
            EXPECT_EQ(item->text(1), lines[i].second);
        }
        // A line opens to its headings and rows.
        auto rowsOf = [tree](int line) {
            QStringList rows;
            const QTreeWidgetItem* item = tree->topLevelItem(line);
            for (int i = 0; item && i < item->childCount(); ++i) {
                rows << item->child(i)->text(0);
            }
            return rows;
        };
        EXPECT_EQ(rowsOf(0), (QStringList{"Code  |  Horse  |  Charged %", "2  |  HORSE 2  |  60"}));
        EXPECT_EQ(rowsOf(1), QStringList());
        EXPECT_EQ(rowsOf(4), (QStringList{"Code  |  Owner  |  Balance", "3  |  Owner 3  |  -500"}));
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    EXPECT_EQ(prompts->pendingModals(), 0u);
    // Cancelled at the checks: no question, no backup, nothing changed, the
    // window stays for another try.
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backupOfTheMonth()));
    EXPECT_EQ(state(), monthOpen());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MonthEndWindow, PrintoutsAreOneListOfTicks) {
    auto w = openWindow();
    queueChecklist(true);
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "MonthEndPrintouts");
        EXPECT_EQ(d->windowTitle(), "Month End Printouts");
        QStringList captions;
        for (QCheckBox* tick : d->findChildren<QCheckBox*>()) {
            captions << tick->text() + (tick->isChecked() ? " [x]" : " [ ]");
        }
        QStringList expected{"Invoices [x]", "Invoices with normal headings [x]"};
        for (const char* report : kReports) {
            expected << QString::fromLatin1(report) + QStringLiteral(" [ ]");
        }
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(d->focusWidget(), child<QCheckBox>(d, "chkInvoices"));
        // Without the invoices, their headings are not asked.
        child<QCheckBox>(d, "chkInvoices")->setChecked(false);
        EXPECT_FALSE(child<QCheckBox>(d, "chkInvoiceHeadings")->isEnabled());
        child<QPushButton>(d, "btnTickAll")->click();
        EXPECT_TRUE(child<QCheckBox>(d, "chkcrVatReport")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "chkInvoices")->isChecked());
        // Enter goes on with the run.
        EXPECT_TRUE(child<QPushButton>(d, "btnContinue")->isDefault());
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    // Cancelled at the printouts: nothing asked, backed up or changed.
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backupOfTheMonth()));
    EXPECT_EQ(state(), monthOpen());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MonthEndWindow, RunAsksEverythingFirstAndShowsTheMonthOnceItIsClosed) {
    auto w = openWindow();
    queueChecklist(true);
    QStringList every;
    for (const char* report : kReports) {
        every << QString::fromLatin1(report);
    }
    queuePrintouts(true, true, every);
    prompts->queueAnswer(PromptAnswer::Ok);  // are you sure
    int previewedInvoices = -1;
    QList<int> duringPreview;
    prompts->queueModal([&](QDialog* d) {
        auto* rpt = qobject_cast<zReport*>(d);
        EXPECT_TRUE(rpt);
        if (rpt) {
            EXPECT_EQ(rpt->report().name, "crInvoiceMonthEnd");
            previewedInvoices = rpt->report().pageCount();
        }
        duringPreview = state();
        return int(QDialog::Accepted);
    });
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();

    // The one question after the checks and the printouts.
    EXPECT_EQ(prompts->texts(),
              QStringList{"Are you sure you want to run the month end now? This process is "
                          "irreversible!"});
    const PromptRecord& asked = prompts->last();
    EXPECT_EQ(asked.title, "Warning ... ");
    EXPECT_EQ(asked.buttons, PromptButtons::OkCancel);
    EXPECT_EQ(asked.icon, PromptIcon::Warning);
    EXPECT_EQ(prompts->unscripted(), 0);
    EXPECT_EQ(prompts->pendingModals(), 0u);

    // The invoices and every report are shown once the month is closed...
    EXPECT_EQ(previewedInvoices, 3);
    EXPECT_EQ(duringPreview, (QList<int>{0, 0, 0, 3, 2}));
    ASSERT_EQ(printedAt.size(), std::size(kReports));
    for (const auto& [horseRows, invoices] : printedAt) {
        EXPECT_EQ(horseRows, 0);
        EXPECT_EQ(invoices, 3);
    }
    // ...and were made from the month's rows before they moved.
    EXPECT_TRUE(pdfText(pdfDir.filePath("printed-3.pdf")).contains("Farrier"));
    EXPECT_TRUE(pdfText(pdfDir.filePath("printed-1.pdf")).contains("Vet"));
    // The VAT report was filled from the month's rows before they moved.
    // VAT only on the shares of the owner charged VAT: the other owner's
    // half of the VAT-bearing charge is a non-VAT sale.
    const std::pair<const char*, double> vatLines[] = {
        {"Vatable Horse Charges", 100},       {"VAT on Horse Charges", 15},
        {"Horse Charges - Non Vatable", 160}, {"Owner Charges - Non Vatable (Excl Interest)", 100},
        {"Total Non Vatable Sales", 260},
    };
    for (const auto& [line, total] : vatLines) {
        EXPECT_NEAR(scalar(db,
                           QStringLiteral("SELECT dblTotal FROM tmpVatReport "
                                          "WHERE strDescription = ?"),
                           {QString::fromLatin1(line)})
                        .toDouble(),
                    total, 1e-9)
            << line;
    }

    // Then the month closed, the backup holds it as it was, the window went.
    EXPECT_EQ(state(), (QList<int>{0, 0, 0, 3, 2}));
    EXPECT_TRUE(QFileInfo::exists(backupOfTheMonth()));
    EXPECT_FALSE(w->isVisible());
    EXPECT_BALANCES(balances(vatOwner), 0, 115, 0, 0, 115);
    EXPECT_BALANCES(balances(inCredit), -500, 0, 0, 0, -500);
}

TEST_F(MonthEndWindow, TheInvoicesWithoutHeadingsForHeadedPaper) {
    auto w = openWindow();
    queueChecklist(true);
    queuePrintouts(true, false);
    prompts->queueAnswer(PromptAnswer::Ok);
    QString previewed;
    prompts->queueModal([&](QDialog* d) {
        if (auto* rpt = qobject_cast<zReport*>(d)) {
            previewed = rpt->report().name;
        }
        return int(QDialog::Accepted);
    });
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    EXPECT_EQ(previewed, "crNoHeadingInvoiceMonthEnd");
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_TRUE(printedAt.empty());
    EXPECT_EQ(state(), (QList<int>{0, 0, 0, 3, 2}));
}

TEST_F(MonthEndWindow, ARunThatInvoicesNobodyShowsNoInvoices) {
    // Last month's invoice, and nothing owed or posted since.
    execSql(db,
            QStringLiteral("INSERT INTO tInvoice (lngInvoiceNo, dteInvoiceDate, refOwnerID) "
                           "VALUES (1, '2011/04/30', ?)"),
            {partner});
    for (const char* table : {"tGLHorseCharge", "tGLOwnerCharge", "tGLOwnerCredit"}) {
        execSql(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    execSql(db, QStringLiteral("UPDATE tOwner SET dblCurrent = 0, dblThirty = 0, dblSixty = 0, "
                               "dblNinety = 0, dblClosingBalance = 0, dblPrevCurrent = 0, "
                               "dblPrevThirty = 0, dblPrevSixty = 0, dblPrevNinety = 0"));
    auto w = openWindow();
    queueChecklist(true);
    queuePrintouts(true, true, {QStringLiteral("Age Analysis")});
    prompts->queueAnswer(PromptAnswer::Ok);
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    // No preview (no modal was scripted for one); the report printed.
    EXPECT_EQ(prompts->unscripted(), 0);
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(printedAt.size(), 1u);
    EXPECT_EQ(countRows(db, "tInvoice"), 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MonthEndWindow, EachRefusalSkipsOnlyWhatItRefuses) {
    struct Case {
        const char* what;
        std::vector<PromptAnswer> answers;
        QList<int> after;
        int questions;
        bool backup;
    };
    const Case cases[] = {
        {"the warning cancelled", {PromptAnswer::Cancel}, monthOpen(), 1, false},
        {"nothing ticked", {PromptAnswer::Ok}, {0, 0, 0, 3, 2}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = openWindow();
        prompts->clear();
        queueChecklist(true);
        queuePrintouts(false);
        for (PromptAnswer a : c.answers) {
            prompts->queueAnswer(a);
        }
        child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
        EXPECT_EQ(int(prompts->records().size()), c.questions);
        EXPECT_EQ(prompts->pendingAnswers(), 0u);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(QFileInfo::exists(backupOfTheMonth()), c.backup);
        EXPECT_TRUE(printedAt.empty());
        EXPECT_EQ(w->isVisible(), !c.backup);
    }
}

TEST_F(MonthEndWindow, AReportThatFailsEndsTheRunWithNothingChanged) {
    // The VAT report's table is gone: filling it fails part-way through the
    // outputs, after the invoices were built.
    execSql(db, QStringLiteral("DROP TABLE tmpVatReport"));
    const auto before = balances(partner);
    auto w = openWindow();
    queueChecklist(true);
    queuePrintouts(true, true, {QStringLiteral("VAT Report")});
    prompts->queueAnswer(PromptAnswer::Ok);
    child<QPushButton>(w.get(), "btnRunMonthEnd")->click();
    // A data file whose tables are not as this version makes them is not
    // closed: its backup fails its check before anything is changed. On a
    // server the backup is the server's dump, and the report fails the run.
    const PromptRecord& shown = prompts->last();
    EXPECT_TRUE(shown.text.startsWith(OnServer()
                                          ? "The month end failed and nothing was changed: "
                                          : "The month end did not run: the backup failed. "))
        << shown.text.toStdString();
    EXPECT_EQ(shown.title, "Kelvo 2011");
    EXPECT_EQ(shown.icon, PromptIcon::Critical);
    EXPECT_EQ(state(), monthOpen());
    EXPECT_EQ(balances(partner).closing, before.closing);
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_TRUE(printedAt.empty());
    EXPECT_EQ(prompts->unscripted(), 0);  // no preview of a run that failed
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MonthEndWindow, CancelClosesOnlyTheMonthEndInsideTheMainWindow) {
    MainWindow main(db);
    main.show();
    QWidget* w = main.openChild("mnuMonthEnd");
    ASSERT_TRUE(qobject_cast<MonthEnd*>(w));
    EXPECT_EQ(main.openChildren(), QList<QWidget*>{w});
    child<QPushButton>(w, "btnCancel")->click();
    EXPECT_TRUE(main.openChildren().isEmpty());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(state(), monthOpen());
}

TEST_F(MonthEndWindow, InvoiceMessageIsEditedAndKeptToItsLength) {
    SaveInvoiceMessage(db, QStringLiteral("Thank you for your custom."));
    auto w = openWindow();
    prompts->queueModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "ModifyInvoiceMessage");
        EXPECT_EQ(d->findChild<QLabel*>()->text(),
                  "Enter / Modify a message to appear on the invoice:");
        auto* text = child<QPlainTextEdit>(d, "txtstrInvoiceMessage");
        EXPECT_EQ(text->toPlainText(), "Thank you for your custom.");
        EXPECT_EQ(d->focusWidget(), text);
        text->setPlainText(QString(300, QLatin1Char('x')));
        EXPECT_EQ(text->toPlainText().size(), 255);
        text->setPlainText(QStringLiteral("Accounts are due within 30 days."));
        child<QPushButton>(d, "btnOk")->click();
        return d->result();
    });
    child<QPushButton>(w.get(), "btnModifyInvoiceMessage")->click();
    EXPECT_EQ(prompts->pendingModals(), 0u);
    EXPECT_EQ(GetInvoiceMessage(db), "Accounts are due within 30 days.");
}

}  // namespace
}  // namespace kelvo::test
