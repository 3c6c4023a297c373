// kelvo-cli bank-import on both databases: proposals printed, confident
// payments posted, a second run posts nothing, bad files store nothing.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bank/BankLines.h"
#include "common/Money.h"
#include "ledger/LedgerFixture.h"

namespace kelvo::test {
namespace {

// code stays -1 when the tool is missing or does not finish.
struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

class BankImportCli : public LedgerFixture {
  protected:
    void SetUp() override {
        LedgerFixture::SetUp();
        smith = addOwner(false, {1250.00, 0, 0, 0});
        execSql(db, QStringLiteral("UPDATE tOwner SET strSurname = 'Smith' WHERE OwnerIR = ?"),
                {smith});
        brown = addOwner(false, {80.00, 0, 0, 0});
        execSql(db, QStringLiteral("UPDATE tOwner SET strSurname = 'Brown' WHERE OwnerIR = ?"),
                {brown});
        insertRow(db, QStringLiteral("tInvoice"),
                  {{"lngInvoiceNo", 1001},
                   {"refOwnerID", smith},
                   {"dteInvoiceDate", QStringLiteral("2011/05/31")},
                   {"dblClosingBalance", 1250.00}});
    }
    // On a server run the database address is put before the other arguments, and the tool is
    // expected one folder above the test binary.
    CliResult cli(QStringList args) {
        if (!serverAddress().isEmpty()) {
            args = QStringList{"--database", serverAddress()} + args;
        }
        const QString tool =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
        CliResult r;
        if (!QFileInfo::exists(tool)) {
            ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
            return r;
        }
        // Closed while the tool runs and opened again afterwards, so the test reads what the tool
        // stored.
        db.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each run gets its own runtime folder and the user name "clerk".
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("USER", "clerk");
        p.setProcessEnvironment(env);
        p.start(tool, args);
        // Two minutes at most; after a timeout the tool is killed and code stays -1.
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "kelvo-cli did not finish";
            p.kill();
            p.waitForFinished();
        } else {
            r.code = p.exitCode();
            r.out = QString::fromUtf8(p.readAllStandardOutput());
            r.err = QString::fromUtf8(p.readAllStandardError());
        }
        reopen();
        return r;
    }
    // Files go in a temporary folder of the fixture, and an existing file of that name is
    // overwritten.
    QString write(const QString& name, const QByteArray& data) {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        return path;
    }
    QByteArray camt(const QByteArray& firstAmount) {
        return "<?xml version=\"1.0\"?>\n"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
               "<BkToCstmrStmt><Stmt><Id>S1</Id><Acct><Id><IBAN>ZA1</IBAN></Id></Acct>\n"
               "<Ntry><Amt Ccy=\"ZAR\">" +
               firstAmount +
               "</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2011-06-01</Dt></BookgDt>\n"
               "<AcctSvcrRef>B-1</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><Dbtr><Pty><Nm>J "
               "Smith</Nm></Pty></Dbtr></RltdPties>\n"
               "<RmtInf><Strd><CdtrRefInf><Ref>1001</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>"
               "</NtryDtls></Ntry>\n"
               "<Ntry><Amt Ccy=\"ZAR\">12.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2011-06-02"
               "</Dt></BookgDt><AcctSvcrRef>B-2</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><Dbtr>"
               "<Nm>A BROWN</Nm></Dbtr></RltdPties></TxDtls></NtryDtls></Ntry>\n"
               "<Ntry><Amt Ccy=\"ZAR\">5.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2011-06-03"
               "</Dt></BookgDt><AcctSvcrRef>B-3</AcctSvcrRef></Ntry>\n"
               "</Stmt></BkToCstmrStmt></Document>\n";
    }
    // Keeps both closing balances, recalculates every owner from the ledger and compares in cents,
    // so a posting that left a stored balance out of step with the ledger fails here.
    void expectBooksAgree() {
        const double s = balances(smith).closing;
        const double b = balances(brown).closing;
        RecalcAllOwners(db, GetVatRate(db));
        EXPECT_EQ(ToCents(balances(smith).closing), ToCents(s));
        EXPECT_EQ(ToCents(balances(brown).closing), ToCents(b));
    }

    qint64 smith = 0, brown = 0;

  private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
};

// A dry run proposes owners for both credits and stores nothing; the real run posts only Smith's
// receipt, which is matched by invoice, so Smith reaches 0.00 and Brown's line stays Open.
TEST_F(BankImportCli, PostsConfidentPaymentsOnceAndKeepsTheBooks) {
    const QString file = write(QStringLiteral("june.xml"), camt("1250.00"));
    const CliResult dry =
        cli({"bank-import", "--data-dir", dataDir(), "--file", file, "--dry-run", "--post-confident"});
    ASSERT_EQ(dry.code, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("Invoice 1001 in the reference (High)")))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.endsWith(
        QStringLiteral("3 lines would be imported: 2 with a proposed owner, 0 unmatched, 1 ignored "
                       "(money out).\n1 matched payment would be posted as receipts; nothing was "
                       "stored (dry run).\n")))
        << dry.out.toStdString();
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine")), 0);

    const CliResult run =
        cli({"bank-import", "--data-dir", dataDir(), "--file", file, "--post-confident"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("1 receipt was posted, 1,250.00 in all.\n")))
        << run.out.toStdString();
    EXPECT_NEAR(balances(smith).closing, 0.0, 0.001);
    EXPECT_NEAR(balances(brown).closing, 80.00, 0.001);  // a name alone is not posted
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine"), QStringLiteral("strStatus = 'Open'")), 1);
    expectBooksAgree();

    // Importing the same file again adds no lines and no credit, and the CSV output still begins
    // with its header row.
    const CliResult again = cli({"bank-import", "--data-dir", dataDir(), "--file", file,
                                 "--post-confident", "--format-out", "csv"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QStringLiteral(
        "Line,Date,Amount,Payer,Reference,Account,Owner,Reason,Confidence,Status\r\n")))
        << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("No new lines were imported. 3 lines were "
                                                  "already imported on ")))
        << again.out.toStdString();
    EXPECT_TRUE(again.out.endsWith(QStringLiteral("No lines were posted: none is accepted.\n")));
    EXPECT_EQ(countRows(db, QStringLiteral("tGLOwnerCredit")), 1);
    EXPECT_NEAR(balances(smith).closing, 0.0, 0.001);
}

// Each bad call stores nothing: a malformed amount ends with code 1, a missing mapping, an unknown
// format or a stray option with code 2; after a mapping is saved, the same CSV posts Smith's
// receipt.
TEST_F(BankImportCli, BadInputStoresNothing) {
    // 1250.005 has three decimals, so the whole file is refused.
    const CliResult bad = cli({"bank-import", "--data-dir", dataDir(), "--file",
                               write(QStringLiteral("bad.xml"), camt("1250.005")),
                               "--post-confident"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, QStringLiteral("bank-import: bad.xml, line 4: the amount \"1250.005\" is "
                                      "not an amount of the form 1234.56 (at most two decimals). "
                                      "Nothing was stored.\n"));
    EXPECT_EQ(countRows(db, QStringLiteral("tBankLine")), 0);
    EXPECT_EQ(countRows(db, QStringLiteral("tGLOwnerCredit")), 0);

    const QString csv = write(QStringLiteral("s.csv"), "Date;In;Out;Name;Ref\n"
                                                      "01.06.2011;1.250,00;;J Smith;INV 1001\n");
    const CliResult noMapping = cli({"bank-import", "--data-dir", dataDir(), "--file", csv});
    EXPECT_EQ(noMapping.code, 2);
    EXPECT_EQ(noMapping.err, QStringLiteral("bank-import: a CSV statement needs --mapping NAME, a "
                                            "column mapping kept from the Bank Statement window\n"));
    const CliResult unknown =
        cli({"bank-import", "--data-dir", dataDir(), "--file", csv, "--format", "qif"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err,
              QStringLiteral("bank-import: --format must be auto, camt, ofx or csv (got \"qif\")\n"));
    // The tool does not accept --post, so it ends with code 2.
    const CliResult stray = cli({"bank-import", "--data-dir", dataDir(), "--file", csv, "--post"});
    EXPECT_EQ(stray.code, 2);

    CsvMapping m;
    m.name = QStringLiteral("Cheque");
    m.delimiter = QLatin1Char(';');
    // With ',' as the decimal and '.' as the thousands sign, "1.250,00" reads as 1250.00, the
    // amount of invoice 1001.
    m.decimal = QLatin1Char(',');
    m.thousands = QLatin1Char('.');
    m.dateFormat = QStringLiteral("dd.MM.yyyy");
    // Columns are counted from 1: the first column, Date, is column 1.
    m.dateColumn = 1;
    m.creditColumn = 2;
    m.debitColumn = 3;
    m.payerColumn = 4;
    m.referenceColumn = 5;
    SaveCsvMapping(db, m);
    const CliResult mapped = cli({"bank-import", "--data-dir", dataDir(), "--file", csv,
                                  "--mapping", "Cheque", "--post-confident"});
    ASSERT_EQ(mapped.code, 0) << mapped.err.toStdString();
    EXPECT_TRUE(mapped.out.endsWith(QStringLiteral("1 receipt was posted, 1,250.00 in all.\n")))
        << mapped.out.toStdString();
    // Lines from a CSV statement are stored with the mapping's name as their bank account.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT strBankAccount FROM tBankLine")).toString(),
              QStringLiteral("Cheque"));
    expectBooksAgree();
}

}  // namespace
}  // namespace kelvo::test
