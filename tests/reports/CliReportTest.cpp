// kelvo-cli report, run as a user runs it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "ReportTestSupport.h"
#include "support/TestServer.h"
#include "support/ToolEnvironment.h"

namespace kelvo::test {
namespace {

// The result of one tool run. code stays -1 when the tool is missing or does not finish.
struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

class CliReport : public ReportTest {
  protected:
    // extra: environment values for the tool beside this process's.
    CliResult run(const QStringList& args, const QProcessEnvironment& extra = {}) {
        // The tool is built beside the tests' folder.
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
        CliResult r;
        if (!QFileInfo::exists(tool)) {
            ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
            return r;
        }
        QProcess p;
        // The tool gets the test tool environment, with extra's values added over it.
        QProcessEnvironment env = ToolEnvironment();
        env.insert(extra);
        p.setProcessEnvironment(env);
        p.start(tool, QStringList{QStringLiteral("report")} + args);
        // Waits two minutes at most. A hung tool is killed and waited for, so no process outlives
        // the test.
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "kelvo-cli did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        // Both streams are read once the process has ended and are decoded as UTF-8.
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

TEST_F(CliReport, WritesTheReportAsPdf) {
    addCompany(QStringLiteral("Highveld Racing Stables"));
    addHorse(QStringLiteral("Bay Lady"), true);
    addHorse(QStringLiteral("Dancing \"Queen\""), false);
    db.close();  // the tool opens the file itself
    const QString out = pdfPath(QStringLiteral("horses"));
    // Options given in spaced form, naming the report by its definition.
    const CliResult r = run({QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--report"),
                             QStringLiteral("crHorseListActive"), QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Only the active horse is listed, so one line fits on one page.
    EXPECT_TRUE(
        r.out.startsWith(QStringLiteral("Wrote Horse List - Active Horses (1 line, 1 page) to ")))
        << r.out.toStdString();
    const QString text = PdfText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("Highveld Racing Stables")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bay Lady")));
    // The inactive horse is left out of the PDF.
    EXPECT_FALSE(text.contains(QStringLiteral("Dancing")));

    // The same options in --name=value form, with the report named by its load operation and a
    // period given.
    const CliResult age =
        run({QStringLiteral("--data-dir=") + dataDir(), QStringLiteral("--report=LoadAgeAnalysis"),
             QStringLiteral("--out=") + pdfPath(QStringLiteral("age")), QStringLiteral("--from"),
             QStringLiteral("2011/01/01"), QStringLiteral("--to"), QStringLiteral("2011/05/31")});
    EXPECT_EQ(age.code, 0) << age.err.toStdString();
    EXPECT_TRUE(PdfText(pdfPath(QStringLiteral("age")))
                    .contains(QStringLiteral("Age Analysis (Owner Balances)")));
}

// Without --data-dir the report reads the yard as the program finds it:
// the folder KELVO_DATA_DIR names (on the server run, the server's yard).
TEST_F(CliReport, WithoutADataDirReadsTheProgramsYard) {
    db.close();
    const QString out = pdfPath(QStringLiteral("horses"));
    QProcessEnvironment env;
    // Only the environment tells the tool where the data is.
    env.insert(QStringLiteral("KELVO_DATA_DIR"), dataDir());
    const CliResult r = run({QStringLiteral("--report"), QStringLiteral("crHorseList"),
                             QStringLiteral("--out"), out},
                            env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
    // A folder without a data file is named, and nothing is written.
    if (!OnServer()) {
        const QString empty = dataDir() + QStringLiteral("/empty");
        env.insert(QStringLiteral("KELVO_DATA_DIR"), empty);
        const CliResult none = run({QStringLiteral("--report"), QStringLiteral("crHorseList"),
                                    QStringLiteral("--out"), pdfPath(QStringLiteral("none"))},
                                   env);
        // Exit code 1, not the 2 that argument errors give below.
        EXPECT_EQ(none.code, 1);
        EXPECT_TRUE(none.err.contains(QStringLiteral("there is no data file")))
            << none.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdfPath(QStringLiteral("none"))));
    }
}

TEST_F(CliReport, RefusesWhatItCannotDo) {
    const QString out = pdfPath(QStringLiteral("x"));
    // Each case holds the arguments, the expected exit code, and text that stderr must contain.
    struct Case {
        QStringList args;
        int code;
        const char* message;
        bool aboutTheFile = false;  // the server run has no data file
    };
    const QString dir = dataDir();
    // Code 2 for a missing option or an unknown report. Code 1 for a missing data file, a report
    // that cannot run alone, or a bad date.
    const Case cases[] = {
        {{QStringLiteral("--data-dir"), dir, QStringLiteral("--out"), out},
         2,
         "--report NAME is required"},
        {{QStringLiteral("--data-dir"), dir, QStringLiteral("--report"),
          QStringLiteral("crHorseList")},
         2,
         "--out FILE.pdf is required"},
        {{QStringLiteral("--data-dir"), dir, QStringLiteral("--report"),
          QStringLiteral("crNothing"), QStringLiteral("--out"), out},
         2,
         "there is no report named crNothing"},
        {{QStringLiteral("--data-dir"), dir + QStringLiteral("/empty"), QStringLiteral("--report"),
          QStringLiteral("crHorseList"), QStringLiteral("--out"), out},
         1,
         "there is no data file",
         true},
        {{QStringLiteral("--data-dir"), dir, QStringLiteral("--report"),
          QStringLiteral("crInvoice"), QStringLiteral("--out"), out},
         1,
         "cannot be run on its own"},
        {{QStringLiteral("--data-dir"), dir, QStringLiteral("--report"),
          QStringLiteral("crHorseList"), QStringLiteral("--out"), out, QStringLiteral("--from"),
          QStringLiteral("15/15/2011")},
         1,
         "15/15/2011 is not a date"},
    };
    db.close();
    for (const Case& c : cases) {
        // The server run has no data file, so the missing-file case is skipped there.
        if (c.aboutTheFile && OnServer()) {
            continue;
        }
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // No case wrote the output file, and the empty folder was not given a data file.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/empty/KelvoData.mdb")));
}

TEST_F(CliReport, WritesTheMonthsJournalsAndVatReportAsPdfOrCsv) {
    seedDefaults();
    addCompany(QStringLiteral("Highveld Racing Stables"));
    // Sets VAT to 15 for the report.
    execSql(db, QStringLiteral("UPDATE tSystem SET dblVAT = 15"));
    const qint64 owner = addOwner(QStringLiteral("O'Brien"), QStringLiteral("P"));
    // Two VAT-able May charges of 100 and 23.45, with a comma and quotes in the description.
    for (const double amount : {100.0, 23.45}) {
        insertRow(db, QStringLiteral("tGLOwnerCharge"),
                  {{QStringLiteral("refOwnerID"), owner},
                   {QStringLiteral("refGLAccountNameID"), 2},
                   {QStringLiteral("strDescription"), QStringLiteral("Stakes, \"Derby\"")},
                   {QStringLiteral("dblAmount"), amount},
                   {QStringLiteral("dteDate"), QStringLiteral("2011/05/02")},
                   {QStringLiteral("bVATCharge"), 1}});
    }
    db.close();
    const QString vat = outDir() + QStringLiteral("/vat.csv");
    const CliResult r = run({QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--report"),
                             QStringLiteral("crVatReport"), QStringLiteral("--out"), vat,
                             QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Wrote VAT Report (20 lines) to ")))
        << r.out.toStdString();
    QFile file(vat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV's lines end in CR LF.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Description,Amount"));
    // 100 + 23.45 = 123.45 is VAT-able. 15% of that is 18.5175, shown as 18.52, which is also the
    // total output VAT.
    EXPECT_EQ(lines.value(1), QStringLiteral("Vatable Owner Charges,123.45"));
    EXPECT_EQ(lines.value(2), QStringLiteral("VAT on Owner Charges,18.52"));
    EXPECT_EQ(lines.value(14), QStringLiteral("Total Output VAT,18.52"));

    const QString journal = pdfPath(QStringLiteral("journal"));
    // The format name is matched without regard to case, so PDF is accepted.
    const CliResult j = run({QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--report"),
                             QStringLiteral("LoadDetailedOwnerCharges"), QStringLiteral("--out"),
                             journal, QStringLiteral("--format"), QStringLiteral("PDF")});
    EXPECT_EQ(j.code, 0) << j.err.toStdString();
    const QString text = Simplified(PdfText(journal));
    EXPECT_TRUE(text.contains(QStringLiteral("Owner Charges Journal")));
    // The journal totals both charges under the owner.
    EXPECT_TRUE(text.contains(QStringLiteral("Total for O'Brien 123.45"))) << text.toStdString();

    const CliResult bad = run({QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--report"),
                               QStringLiteral("crVatReport"), QStringLiteral("--out"), vat,
                               QStringLiteral("--format"), QStringLiteral("xls")});
    // An unknown format is an argument error and exits with code 2.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--format must be pdf or csv, not xls")));
}

}  // namespace
}  // namespace kelvo::test
