// Writing the built invoices for sending: PDFs, e-mail files that parse as
// MIME with the PDF attached, the index naming the owners without e-mail, a
// new folder for each export, and kelvo-cli invoices.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>

#include "ReportTestSupport.h"
#include "common/SafeFile.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "reports/InvoiceExport.h"
#include "reports/InvoiceStatements.h"
#include "reports/ReportData.h"
#include "support/ToolEnvironment.h"

namespace kelvo::test {
namespace {

// Fixture: a company with an e-mail address, a stored message, one owner whose accounts address
// holds a valid and a malformed entry, and one owner with no e-mail; each owner is charged 250.
class InvoiceExport : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        seedDefaults();
        const qint64 company = addCompany(QStringLiteral("Highveld Racing Stables"));
        execSql(db,
                QStringLiteral("UPDATE tCompany SET strEmail = 'accounts@highveld.example' "
                               "WHERE CompanyIR = ?"),
                {company});
        SaveInvoiceMessage(db, QStringLiteral("Season's greetings"));
        mailed = addOwner(QStringLiteral("Smith"), QStringLiteral("J"), QStringLiteral("John"),
                          QStringLiteral("Mr"));
        // The accounts field lists two entries separated by ';'; only the well-formed one should
        // become the To address.
        execSql(db,
                QStringLiteral("UPDATE tOwner SET strAccountsEmail = "
                               "'books@smith.example; bad address' WHERE OwnerIR = ?"),
                {mailed});
        paper = addOwner(QStringLiteral("Nkosi"), QStringLiteral("T"));
        // Clearing the e-mail makes this owner paper-only.
        execSql(db, QStringLiteral("UPDATE tOwner SET strEmail = '' WHERE OwnerIR = ?"), {paper});
        for (qint64 o : {mailed, paper}) {
            charge(o, QStringLiteral("Livery"), 250);
        }
    }
    // Every charge is dated 2011/05/02 so that it falls in the May 2011 invoices the tests build.
    void charge(qint64 owner, const QString& description, double amount) {
        OwnerEntry e;
        e.ownerId = owner;
        e.accountNameId = 4;
        e.description = description;
        e.amount = amount;
        e.date = QStringLiteral("2011/05/02");
        PostOwnerCharge(db, e);
    }
    qint64 mailed = 0, paper = 0;
};

// Reads a file as UTF-8; a failed open is recorded as a test failure naming the path, and an empty
// string is returned.
QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

TEST_F(InvoiceExport, WritesPdfsEmailsAndAnIndex) {
    BuildInvoiceScratch(db, {mailed, paper}, QStringLiteral("2011/05/31"));
    // The folder is named from the date, with slashes turned into dashes, under Invoices in the
    // data folder.
    const QString folder = NewInvoiceExportFolder(dataDir(), QStringLiteral("2011/05/31"));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("Invoices/2011-05-31")));
    const InvoiceExportResult r = ExportInvoiceScratch(db, folder);
    EXPECT_EQ(r.invoices, 2);
    EXPECT_EQ(r.emails, 1);
    // A paper-only owner is named by initial and then surname.
    EXPECT_EQ(r.paperOnly, QStringList{QStringLiteral("T Nkosi")});
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Only the owner with a usable address gets an .eml beside the PDF; sorted by name, the index
    // comes last.
    EXPECT_EQ(files, (QStringList{"Invoice 00001 Nkosi.pdf", "Invoice 00002 Smith.eml",
                                  "Invoice 00002 Smith.pdf", "index.csv"}));
    EXPECT_TRUE(Simplified(PdfText(QDir(folder).filePath("Invoice 00002 Smith.pdf")))
                    .contains(QStringLiteral("Season's greetings")));

    // The e-mail: headers, a text part and the PDF attached in base64.
    const QString eml = readText(QDir(folder).filePath("Invoice 00002 Smith.eml"));
    // The headers end at the first blank line, which is CRLF CRLF.
    const QString head = eml.section(QStringLiteral("\r\n\r\n"), 0, 0);
    EXPECT_TRUE(head.contains(QStringLiteral("\r\nTo: books@smith.example\r\n")));
    EXPECT_TRUE(head.startsWith(
        QStringLiteral("From: \"Highveld Racing Stables\" <accounts@highveld.example>\r\n")));
    EXPECT_TRUE(head.contains(
        QStringLiteral("Subject: Highveld Racing Stables - Invoice 2 - May 2011\r\n")));
    EXPECT_TRUE(head.contains(QStringLiteral("MIME-Version: 1.0\r\n")));
    // The boundary is read from the quoted boundary= parameter; splitting on "--" plus the
    // boundary gives the four pieces checked below.
    const QString boundary =
        head.section(QStringLiteral("boundary=\""), 1).section(QLatin1Char('"'), 0, 0);
    ASSERT_FALSE(boundary.isEmpty());
    const QStringList parts = eml.split(QStringLiteral("--") + boundary);
    ASSERT_EQ(parts.size(), 4);  // preamble, text, attachment, closing "--"
    EXPECT_TRUE(parts[3].startsWith(QStringLiteral("--")));
    // The text part's body is the base64 after its own header block, and once decoded it must hold
    // the stored message.
    const QString body = QString::fromUtf8(
        QByteArray::fromBase64(parts[1].section(QStringLiteral("\r\n\r\n"), 1).toLatin1()));
    EXPECT_TRUE(body.contains(QStringLiteral("Season's greetings"))) << body.toStdString();
    EXPECT_TRUE(parts[2].contains(QStringLiteral("Content-Type: application/pdf")));
    EXPECT_TRUE(parts[2].contains(
        QStringLiteral("Content-Disposition: attachment; filename=\"Invoice 00002 Smith.pdf\"")));
    // The attachment is decoded from base64 after the part's headers.
    const QByteArray pdf =
        QByteArray::fromBase64(parts[2].section(QStringLiteral("\r\n\r\n"), 1).toLatin1());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    QFile written(QDir(folder).filePath("Invoice 00002 Smith.pdf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf, written.readAll());  // the very file beside it

    // The paper-only owner's row leaves the e-mail fields blank and tells the user to post the
    // paper copy.
    const QString index = readText(r.indexPath);
    EXPECT_TRUE(index.contains(QStringLiteral(
        "\r\n1,00002,T Nkosi,250.00,,Invoice 00001 Nkosi.pdf,,No e-mail address: post the paper "
        "copy\r\n")))
        << index.toStdString();

    // A second export of the same date goes to a new folder.
    EXPECT_TRUE(NewInvoiceExportFolder(dataDir(), QStringLiteral("2011/05/31"))
                    .endsWith(QStringLiteral("Invoices/2011-05-31-2")));
}

// The export reads the invoices a range of keys at a time: the ranges give
// exactly the rows of the whole statement, in its order.
TEST_F(InvoiceExport, InvoicesReadByKeyRangeGiveTheWholeStatement) {
    // A third owner with two charges gets a two-line invoice, so the ranges cover invoices of
    // unequal length.
    const qint64 third = addOwner(QStringLiteral("Botha"), QStringLiteral("A"));
    charge(third, QStringLiteral("Shoeing"), 80);
    charge(third, QStringLiteral("Trimming"), 80);
    BuildInvoiceScratch(db, {mailed, paper, third}, QStringLiteral("2011/05/31"));
    const ReportData whole = FetchReportData(db, CurrentInvoiceStatement());
    std::vector<qint64> keys;
    // Keys are read in ascending order to form the ranges: the first key alone, then the second
    // through the third.
    Query q(db, "SELECT InvoiceIR FROM tmpInvoice ORDER BY InvoiceIR");
    q.exec();
    while (q.next()) {
        keys.push_back(q.lng(0));
    }
    ASSERT_EQ(keys.size(), 3u);
    std::vector<QVariantList> pieced;
    // Both ends of a range are included: [k0,k0] and [k1,k2] together yield every row of the whole
    // statement, with matching columns.
    for (const auto& [from, to] : {std::pair{keys[0], keys[0]}, std::pair{keys[1], keys[2]}}) {
        const ReportData part = FetchReportData(db, CurrentInvoiceStatement(from, to));
        EXPECT_EQ(part.columns, whole.columns);
        pieced.insert(pieced.end(), part.rows.begin(), part.rows.end());
    }
    EXPECT_EQ(whole.rows.size(), 4u);  // Botha's invoice has two lines
    EXPECT_EQ(pieced, whole.rows);
    // A range that starts past the last key yields no rows.
    EXPECT_TRUE(FetchReportData(db, CurrentInvoiceStatement(keys[2] + 1, keys[2] + 9)).isEmpty());
}

// The PDF attached to an e-mail file.
QByteArray attachedPdf(const QString& eml) {
    // Takes the third piece of the boundary split, which is the attachment, and decodes its body;
    // if that piece is missing, value(2) gives an empty string and so an empty result.
    const QString boundary =
        eml.section(QStringLiteral("boundary=\""), 1).section(QLatin1Char('"'), 0, 0);
    const QString part = eml.split(QStringLiteral("--") + boundary).value(2);
    return QByteArray::fromBase64(part.section(QStringLiteral("\r\n\r\n"), 1).toLatin1());
}

// Rendered on several threads, the invoices give the files one thread gives,
// written in invoice order, each e-mail carrying its own invoice.
TEST_F(InvoiceExport, SeveralThreadsWriteWhatOneThreadWrites) {
    std::vector<qint64> owners{mailed, paper};
    for (int i = 0; i < 7; ++i) {
        const qint64 owner = addOwner(QStringLiteral("Zulu%1").arg(i), QStringLiteral("B"));
        // Invoices of very different lengths finish out of turn.
        for (int line = 0; line <= (i % 3) * 40; ++line) {
            charge(owner, QStringLiteral("Item %1-%2").arg(i).arg(line), 10 + line);
        }
        owners.push_back(owner);
    }
    BuildInvoiceScratch(db, owners, QStringLiteral("2011/05/31"));
    const QString one = QDir(dataDir()).filePath(QStringLiteral("one"));
    const QString four = QDir(dataDir()).filePath(QStringLiteral("four"));
    ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(four));
    // The run with 1 as the last argument is the reference for the run with 4 below.
    const InvoiceExportResult r1 = ExportInvoiceScratch(db, one, {}, 1);
    std::vector<int> progress;
    QStringList writtenWhenReported;
    // At each progress call the callback records the count done and how many PDFs are already in
    // the folder. Both must climb 1 to 9, so a report comes only after its file is written and in
    // invoice order.
    const InvoiceExportResult r4 = ExportInvoiceScratch(
        db, four,
        [&](int done, int total) {
            EXPECT_EQ(total, 9);
            progress.push_back(done);
            writtenWhenReported << QString::number(
                QDir(four).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        },
        4);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(writtenWhenReported.join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9"));
    EXPECT_EQ(r4.invoices, 9);
    EXPECT_EQ(r4.emails, r1.emails);
    EXPECT_EQ(r4.paperOnly, r1.paperOnly);
    const QStringList files = QDir(one).entryList(QDir::Files, QDir::Name);
    // The file names, index, e-mail count and paper-only list must all match the single-thread
    // run.
    EXPECT_EQ(QDir(four).entryList(QDir::Files, QDir::Name), files);
    EXPECT_EQ(readText(r4.indexPath), readText(r1.indexPath));
    for (const QString& file : files) {
        if (file.endsWith(QStringLiteral(".pdf"))) {
            // PDFs are compared by their extracted text, not byte for byte.
            EXPECT_EQ(PdfText(QDir(four).filePath(file)), PdfText(QDir(one).filePath(file)))
                << file.toStdString();
        } else if (file.endsWith(QStringLiteral(".eml"))) {
            // Each .eml must carry exactly the bytes of the PDF with the same base name, so no
            // e-mail picks up another thread's invoice.
            QFile pdf(QDir(four).filePath(file.chopped(4) + QStringLiteral(".pdf")));
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_EQ(attachedPdf(readText(QDir(four).filePath(file))), pdf.readAll())
                << file.toStdString();
        }
    }
    // Invoice 00005 is the 81-line one; its last line must be present.
    EXPECT_TRUE(Simplified(PdfText(QDir(four).filePath(QStringLiteral("Invoice 00005 Zulu2.pdf"))))
                    .contains(QStringLiteral("Item 2-80")));
}

// A file that cannot be written stops the export with a message naming it:
// the invoices before it are written, none after it and no index.
TEST_F(InvoiceExport, AFileThatCannotBeWrittenStopsTheExport) {
    // The fixture owners and four more make six invoices.
    std::vector<qint64> owners{mailed, paper};
    for (int i = 0; i < 4; ++i) {
        const qint64 owner = addOwner(QStringLiteral("Zulu%1").arg(i), QStringLiteral("B"));
        charge(owner, QStringLiteral("Livery"), 100);
        owners.push_back(owner);
    }
    BuildInvoiceScratch(db, owners, QStringLiteral("2011/05/31"));
    const QString folder = NewInvoiceExportFolder(dataDir(), QStringLiteral("2011/05/31"));
    // A directory is created at the third invoice's PDF name, so that file cannot be written.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Invoice 00003 Zulu0.pdf")));
    try {
        // Three threads run; the export must throw a ReportError rather than return.
        ExportInvoiceScratch(db, folder, {}, 3);
        ADD_FAILURE() << "the export did not stop";
    } catch (const ReportError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("Invoice 00003 Zulu0.pdf could not be "
                                                "written")))
            << e.message().toStdString();
    }
    // Only the files of invoices 1 and 2 remain: none for 3 onward, and no index.csv.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"Invoice 00001 Nkosi.pdf", "Invoice 00002 Smith.eml",
                           "Invoice 00002 Smith.pdf"}));
}

TEST(InvoiceEmailText, HeadersCannotBeSplitAndAddressesAreChecked) {
    InvoiceEmail e;
    e.from = QStringLiteral("a@b.example");
    // The display name and the subject each carry a line break followed by a Bcc header; neither
    // may start a new header line in the message.
    e.fromName = QStringLiteral("Evil\r\nBcc: victim@x.example");
    e.to = {QStringLiteral("c@d.example")};
    e.subject = QStringLiteral("Rennpferd Müller\nBcc: x@y.example");
    e.attachmentName = QStringLiteral("x.pdf");
    const QString m =
        QString::fromLatin1(MimeMessage(e, QDateTime(QDate(2011, 5, 31), QTime(9, 0), Qt::UTC)));
    EXPECT_FALSE(m.contains(QStringLiteral("\r\nBcc:")));
    // The non-ASCII subject is written as a UTF-8 base64 encoded-word.
    EXPECT_TRUE(m.contains(QStringLiteral("Subject: =?UTF-8?B?")));
    EXPECT_TRUE(m.contains(QStringLiteral("Date: Tue, 31 May 2011 09:00:00 +0000\r\n")));
    // Entries are split on ';' or ',' with spaces trimmed; "not-an-address" and "x@y" are dropped.
    EXPECT_EQ(EmailAddresses(QStringLiteral(" a@b.example;c@d.co.za , not-an-address, x@y")),
              (QStringList{"a@b.example", "c@d.co.za"}));
}

TEST_F(InvoiceExport, CommandLineBuildsAndWritesTheInvoices) {
    // The database is closed so that the command-line tool can open the data folder itself.
    db.close();
    // kelvo-cli is looked for one folder above the test program's own folder.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    // Runs the invoices subcommand on this data folder with the extra arguments, waits up to two
    // minutes and returns the exit code and the standard error text.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start(tool,
                QStringList{QStringLiteral("invoices"), QStringLiteral("--data-dir"), dataDir()} +
                    args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const QString out = QDir(outDir()).filePath(QStringLiteral("out"));
    auto [code, err] =
        run({"--date", "2011/05/31", "--owners", QString::number(mailed), "--out", out});
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"Invoice 00001 Smith.eml", "Invoice 00001 Smith.pdf", "index.csv"}));
    // Owner-only, as the yard is.
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);  // not "user": that is us
    // Masked to the owner, group and other bits, the folder shows only owner read, write and
    // execute, and each file only owner read and write.
    EXPECT_EQ(QFileInfo(out).permissions() & ownerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& file : QDir(out).entryList(QDir::Files)) {
        EXPECT_EQ(QFileInfo(QDir(out).filePath(file)).permissions() & ownerGroupOther,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.toStdString();
    }
    // Never into a folder that holds files; bad options are refused.
    std::tie(code, err) = run({"--date", "2011/05/31", "--out", out});
    // Exit code 1 means a folder that already holds files; code 2 covers bad options: an
    // unparseable date, an owner list that is not numbers, and a repeated --out.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("already holds files"))) << err.toStdString();
    std::tie(code, err) = run({"--date", "31 May", "--out", out + "2"});
    EXPECT_EQ(code, 2);
    std::tie(code, err) = run({"--date", "2011/05/31", "--owners", "1;DROP", "--out", out + "2"});
    EXPECT_EQ(code, 2);
    std::tie(code, err) = run({"--date", "2011/05/31", "--out", out + "2", "--out", out + "3"});
    EXPECT_EQ(code, 2);
    // The error may either end standard error, followed by the help hint, or begin it.
    EXPECT_TRUE(err.endsWith(QStringLiteral("\ninvoices: --out is given more than once (see "
                                            "kelvo-cli invoices --help)\n")) ||
                err.startsWith(QStringLiteral("invoices: --out is given more than once")))
        << err.toStdString();

    // Never into the data folder, its backups, or either by another name.
    ASSERT_TRUE(QFile::link(dataDir(), QDir(outDir()).filePath(QStringLiteral("yard"))));
    const QStringList inside = {dataDir(), QDir(dataDir()).filePath(QStringLiteral("Invoices")),
                                QDir(dataDir()).filePath(QStringLiteral("Backup")),
                                QDir(dataDir()).filePath(QStringLiteral("Backup/2011-05-31")),
                                QDir(outDir()).filePath(QStringLiteral("yard/Backup")),
                                QDir(outDir()).filePath(QStringLiteral("yard/out"))};
    for (const QString& folder : inside) {
        std::tie(code, err) = run({"--date", "2011/05/31", "--out", folder});
        EXPECT_EQ(code, 2);
        EXPECT_TRUE(err.contains(QStringLiteral("invoices: --out %1 is in the data folder; give a "
                                                "folder outside it\n")
                                     .arg(folder)))
            << err.toStdString();
    }
    // None of the refused runs created anything in the data folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("Invoices"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("out"))));
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

// A link planted at the name of a file the export writes (another user who
// can write the folder): the export stops there, and the file the link
// points to stays as it was.
TEST_F(InvoiceExport, AnExportNeverWritesThroughALink) {
    BuildInvoiceScratch(db, {mailed, paper}, QStringLiteral("2011/05/31"));
    const QString victim = QDir(outDir()).filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    for (const QString& name : {QStringLiteral("index.csv"), QStringLiteral("Invoice 00002 Smith.eml")}) {
        SCOPED_TRACE(name.toStdString());
        // Each case gets its own folder, named from the first five characters of the file name.
        const QString folder = QDir(outDir()).filePath(name.left(5));
        ASSERT_TRUE(QDir().mkpath(folder));
        // A symbolic link at the name the export will write points at the victim file; the export
        // must refuse rather than follow it.
        ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(name)));
        try {
            ExportInvoiceScratch(db, folder, {}, 2);
            ADD_FAILURE() << "the export wrote through the link";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("%1 could not be written: something of that name "
                                                  "is already there.")
                                       .arg(QDir(folder).filePath(name)));
        }
        // The link is left in place and is not replaced.
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(name)).isSymLink());
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "precious");
}

// A full disk or a refused permission is named as such, and the file is not
// left half written.
TEST_F(InvoiceExport, AFullDiskOrARefusedPermissionIsNamed) {
    BuildInvoiceScratch(db, {mailed, paper}, QStringLiteral("2011/05/31"));
    for (const auto& [errnum, message] :
         {std::pair{ENOSPC, QStringLiteral("The disk is full: %1 could not be written.")},
          std::pair{EACCES, QStringLiteral("No permission to write %1.")}}) {
        const QString folder = NewInvoiceExportFolder(outDir(), QStringLiteral("2011/05/31"));
        // The next file write fails with the given errno; with one thread the first file written,
        // the Nkosi PDF, is the one that fails.
        FailNextFileWriteForTesting(errnum);
        try {
            ExportInvoiceScratch(db, folder, {}, 1);
            ADD_FAILURE() << "the export did not stop";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(),
                      message.arg(QDir(folder).filePath(QStringLiteral("Invoice 00001 Nkosi.pdf"))));
        }
        // The folder is left wholly empty, hidden entries included, so no partial or temporary
        // file remains.
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                         QDir::System));
    }
}

TEST_F(InvoiceExport, CommandLineReportsTheProgressOfALongRun) {
    // Twenty-three more owners plus the two from the fixture make 25 invoices.
    for (int i = 0; i < 23; ++i) {
        const qint64 owner = addOwner(QStringLiteral("Owner%1").arg(i), QStringLiteral("A"));
        charge(owner, QStringLiteral("Livery"), 100 + i);
    }
    db.close();
    QProcess p;
    p.setProcessEnvironment(ToolEnvironment());
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli"),
            {"invoices", "--data-dir", dataDir(), "--date", "2011/05/31", "--out",
             QDir(outDir()).filePath(QStringLiteral("out"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
    // A line every tenth of the way (every third of 25 invoices) and at the end.
    QStringList expected;
    // The expected lines are at 3, 6 and so on up to 24, then 25 of 25.
    for (int done = 3; done < 25; done += 3) {
        expected << QStringLiteral("Writing invoices: %1 of 25").arg(done);
    }
    expected << QStringLiteral("Writing invoices: 25 of 25");
    EXPECT_EQ(LinesWith(err, QStringLiteral("Writing invoices")), expected) << err.toStdString();
}

}  // namespace
}  // namespace kelvo::test
