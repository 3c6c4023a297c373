// The statement readers: CAMT.053, CSV through a mapping and OFX, each read
// from text written here; bad input refused with the file and line.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bank/StatementReaders.h"

namespace kelvo::test {
namespace {

QByteArray camt(const QByteArray& version, const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001." +
           version +
           "\">\n"
           "<BkToCstmrStmt><GrpHdr><MsgId>M1</MsgId></GrpHdr>\n"
           "<Stmt><Id>STMT-2011-06</Id>\n"
           "<Acct><Id><IBAN>ZA12 3456</IBAN></Id></Acct>\n" +
           entries + "</Stmt></BkToCstmrStmt></Document>\n";
}

// One credit with structured remittance (creditor reference) and one with
// unstructured, a debit, and an entry of two transactions.
const QByteArray kEntries =
    "<Ntry><Amt Ccy=\"ZAR\">1250.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>\n"
    "<BookgDt><Dt>2011-06-01</Dt></BookgDt><AcctSvcrRef>B-1</AcctSvcrRef>\n"
    "<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>J SMITH</Nm></Dbtr>\n"
    "<DbtrAcct><Id><IBAN>GB29 NWBK 6016</IBAN></Id></DbtrAcct></RltdPties>\n"
    "<RmtInf><Strd><CdtrRefInf><Ref>INV 1001</Ref></CdtrRefInf></Strd></RmtInf>\n"
    "</TxDtls></NtryDtls></Ntry>\n"
    "<Ntry><Amt Ccy=\"ZAR\">99.5</Amt><CdtDbtInd>CRDT</CdtDbtInd>\n"
    "<BookgDt><DtTm>2011-06-02T10:00:00</DtTm></BookgDt>\n"
    "<NtryDtls><TxDtls><RltdPties><Dbtr><Pty><Nm>Mrs  A Brown</Nm></Pty></Dbtr></RltdPties>\n"
    "<RmtInf><Ustrd>Account 00007</Ustrd><Ustrd>thanks</Ustrd></RmtInf>\n"
    "</TxDtls></NtryDtls></Ntry>\n"
    "<Ntry><Amt Ccy=\"ZAR\">40.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>\n"
    "<BookgDt><Dt>2011-06-03</Dt></BookgDt><AddtlNtryInf>Bank fees</AddtlNtryInf></Ntry>\n"
    "<Ntry><Amt Ccy=\"ZAR\">300.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>\n"
    "<BookgDt><Dt>2011-06-04</Dt></BookgDt><AcctSvcrRef>B-4</AcctSvcrRef><NtryDtls>\n"
    "<TxDtls><Amt Ccy=\"ZAR\">100.00</Amt><RltdPties><Dbtr><Nm>X</Nm></Dbtr></RltdPties></TxDtls>\n"
    "<TxDtls><Amt Ccy=\"ZAR\">200.00</Amt><RltdPties><Dbtr><Nm>Y</Nm></Dbtr></RltdPties></TxDtls>\n"
    "</NtryDtls></Ntry>\n";

TEST(Camt053, ReadsEveryVersionWithBothRemittanceForms) {
    // Versions 02, 04 and 08 must read the same entries into the same lines.
    for (const char* version : {"02", "04", "08"}) {
        SCOPED_TRACE(version);
        const Statement st = ReadCamt053(camt(version, kEntries), QStringLiteral("s.xml"));
        EXPECT_EQ(st.bankAccount, QStringLiteral("ZA12 3456"));
        EXPECT_EQ(st.statementId, QStringLiteral("STMT-2011-06"));
        // Four entries give five lines because the 300.00 entry holds two transactions.
        ASSERT_EQ(st.lines.size(), 5u);
        EXPECT_EQ(st.lines[0].date, QStringLiteral("2011/06/01"));
        EXPECT_EQ(st.lines[0].amountCents, 125000);
        EXPECT_EQ(st.lines[0].payer, QStringLiteral("J SMITH"));
        // The payer's IBAN is stored without its spaces.
        EXPECT_EQ(st.lines[0].payerAccount, QStringLiteral("GB29NWBK6016"));
        EXPECT_EQ(st.lines[0].reference, QStringLiteral("INV 1001"));
        EXPECT_EQ(st.lines[0].bankReference, QStringLiteral("B-1"));
        EXPECT_EQ(st.lines[1].date, QStringLiteral("2011/06/02"));
        EXPECT_EQ(st.lines[1].amountCents, 9950);
        // The name nested under Pty is found, and its double space collapses to one.
        EXPECT_EQ(st.lines[1].payer, QStringLiteral("Mrs A Brown"));
        // The two Ustrd parts join with a single space.
        EXPECT_EQ(st.lines[1].reference, QStringLiteral("Account 00007 thanks"));
        // An entry without AcctSvcrRef has an empty bank reference.
        EXPECT_EQ(st.lines[1].bankReference, QString());
        // DBIT 40.00 is -4000 cents, and AddtlNtryInf serves as the reference when there is no
        // remittance.
        EXPECT_EQ(st.lines[2].amountCents, -4000);
        EXPECT_EQ(st.lines[2].reference, QStringLiteral("Bank fees"));
        // The split transactions take their own amounts, 100.00 and 200.00, not the entry's
        // 300.00.
        EXPECT_EQ(st.lines[3].amountCents, 10000);
        EXPECT_EQ(st.lines[4].amountCents, 20000);
        EXPECT_EQ(st.lines[4].payer, QStringLiteral("Y"));
        // Both lines come from the B-4 entry, yet they must carry different bank references.
        EXPECT_NE(st.lines[3].bankReference, st.lines[4].bankReference);
    }
}

TEST(Camt053, RefusesBadInputNamingFileAndLine) {
    struct Case {
        const char* what;
        QByteArray data;
        const char* message;
    };
    const QByteArray entity =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY a \"aaaa\">]>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">&a;</Document>";
    const QByteArray external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Document SYSTEM \"file:///etc/passwd\">\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"/>";
    QByteArray threeDecimals = camt("02", kEntries);
    threeDecimals.replace("1250.00", "1250.001");
    QByteArray badDate = camt("02", kEntries);
    badDate.replace("2011-06-03", "2011-02-30");
    QByteArray broken = camt("02", kEntries);
    // Cuts the first entry's closing tags and the second entry's opening, leaving unbalanced
    // elements; only the message's start and wording are checked, not its line.
    broken.replace("</TxDtls></NtryDtls></Ntry>\n<Ntry><Amt Ccy=\"ZAR\">99.5", "<Ntry>");
    const std::vector<Case> cases = {
        {"entities", entity,
         "s.xml, line 2: the file declares a document type or entities, which a bank statement "
         "never holds"},
        {"external", external,
         "s.xml, line 2: the file declares a document type or entities, which a bank statement "
         "never holds"},
        {"three decimals", threeDecimals,
         "s.xml, line 6: the amount \"1250.001\" is not an amount of the form 1234.56 (at most "
         "two decimals)"},
        {"impossible date", badDate,
         "s.xml, line 18: the date \"2011-02-30\" is not a date of the form yyyy-mm-dd"},
        {"other version", camt("09", kEntries),
         "s.xml, line 2: this is not a CAMT.053 bank statement of version 001.02 to 001.08"},
        {"not a statement", "<?xml version=\"1.0\"?>\n<html/>",
         "s.xml, line 2: this is not a CAMT.053 bank statement of version 001.02 to 001.08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadCamt053(c.data, QStringLiteral("s.xml"));
            ADD_FAILURE() << "accepted";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    try {
        ReadCamt053(broken, QStringLiteral("s.xml"));
        ADD_FAILURE() << "accepted malformed XML";
    } catch (const StatementError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("s.xml, line "))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("the XML is malformed"))) << e.what();
    }
    // One byte over kMaxStatementBytes is refused even though the content is only spaces.
    EXPECT_THROW(ReadCamt053(QByteArray(kMaxStatementBytes + 1, ' '), QStringLiteral("s.xml")),
                 StatementError);
}

TEST(StatementAmount, WholeCentsStrictly) {
    struct Case {
        const char* text;
        char decimal;
        char thousands;
        bool ok;
        qint64 cents;
    };
    // The thousands separator is optional and checked by position: 1,234.56 passes only when comma
    // is given as thousands, and 12,34.56 fails even with it. A trailing minus as in 12.00- gives
    // -1200, +7 gives 700 and 1 234,5 gives 123450; a third decimal, a letter, an empty text or a
    // bare 1. is refused.
    const std::vector<Case> cases = {
        {"1234.56", '.', 0, true, 123456},    {"1.234,56", ',', '.', true, 123456},
        {"1 234,5", ',', ' ', true, 123450},  {"-12,00", ',', 0, true, -1200},
        {"12.00-", '.', 0, true, -1200},      {"+7", '.', 0, true, 700},
        {"1,234.56", '.', ',', true, 123456}, {"1234.567", '.', 0, false, 0},
        {"1.234,567", ',', '.', false, 0},    {"12,34.56", '.', ',', false, 0},
        {"12a", '.', 0, false, 0},            {"", '.', 0, false, 0},
        {"1.", '.', 0, false, 0},             {"1,234.56", '.', 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qint64 cents = 0;
        // A zero thousands character in the table is passed as an empty QChar, meaning no
        // separator.
        const bool ok = ParseStatementAmount(QString::fromUtf8(c.text), QLatin1Char(c.decimal),
                                             c.thousands ? QChar(QLatin1Char(c.thousands)) : QChar(),
                                             &cents);
        EXPECT_EQ(ok, c.ok);
        // cents is checked only when parsing succeeded.
        if (ok) {
            EXPECT_EQ(cents, c.cents);
        }
    }
}

// Columns count from 1: column 1 holds the date, which is the first field of each row.
CsvMapping commaMapping() {
    CsvMapping m;
    m.name = QStringLiteral("Cheque account");
    m.delimiter = QLatin1Char(';');
    m.decimal = QLatin1Char(',');
    m.thousands = QLatin1Char('.');
    m.dateFormat = QStringLiteral("dd.MM.yyyy");
    m.dateColumn = 1;
    m.payerColumn = 2;
    m.referenceColumn = 3;
    m.creditColumn = 4;
    m.debitColumn = 5;
    m.balanceColumn = 6;
    return m;
}

TEST(CsvStatement, DecimalCommaAndCreditDebitColumns) {
    // Five physical rows: the header, Smith's, a row whose quoted reference spans two lines, a
    // blank row and the bank fee; the quoted Smith; J keeps its semicolon.
    const QByteArray data =
        "Datum;Name;Verwendungszweck;Gutschrift;Lastschrift;Saldo\r\n"
        "01.06.2011;\"Smith; J\";INV 1001;1.250,00;;10.000,00\r\n"
        "02.06.2011;M\xc3\xbcller;\"Acc 00007\nline two\";99,50;;\r\n"
        "\r\n"
        "03.06.2011;Bank;Fees;;40,00;\r\n";
    const Statement st = ReadCsvStatement(data, QStringLiteral("s.csv"), commaMapping());
    // Three lines result, because the header row and the blank row give none.
    ASSERT_EQ(st.lines.size(), 3u);
    EXPECT_EQ(st.lines[0].payer, QStringLiteral("Smith; J"));
    EXPECT_EQ(st.lines[0].amountCents, 125000);
    EXPECT_EQ(st.lines[0].date, QStringLiteral("2011/06/01"));
    EXPECT_EQ(st.lines[1].payer, QString::fromUtf8("M\xc3\xbcller"));
    // The newline inside the quoted reference becomes a space.
    EXPECT_EQ(st.lines[1].reference, QStringLiteral("Acc 00007 line two"));
    EXPECT_EQ(st.lines[1].amountCents, 9950);
    // The 40,00 in the debit column gives -4000 cents.
    EXPECT_EQ(st.lines[2].amountCents, -4000);
    EXPECT_EQ(st.lines[2].sourceLine, 6);

    // The same file in Latin-1 reads alike with the mapping saying so, and is
    // refused as UTF-8 with its line.
    QByteArray latin = data;
    // Only the encoding of the u-umlaut changes, from two UTF-8 bytes to one Latin-1 byte.
    latin.replace("M\xc3\xbcller", "M\xfcller");
    CsvMapping m = commaMapping();
    m.latin1 = true;
    EXPECT_EQ(ReadCsvStatement(latin, QStringLiteral("s.csv"), m).lines[1].payer,
              QString::fromUtf8("M\xc3\xbcller"));
    try {
        ReadCsvStatement(latin, QStringLiteral("s.csv"), commaMapping());
        ADD_FAILURE() << "accepted";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("s.csv, line 3: the text is not UTF-8; choose "
                                              "Latin-1 in the mapping if the bank writes that"));
    }
    // The mapping is kept as text and read back alike.
    const CsvMapping back = CsvMapping::fromText(m.name, m.toText());
    EXPECT_EQ(back.toText(), m.toText());
    EXPECT_EQ(back.thousands, QLatin1Char('.'));
}

TEST(CsvStatement, RefusesBadRowsNamingFileAndLine) {
    // The delimiter is left unset while the rows use commas, and one signed amount column takes
    // the place of credit and debit.
    CsvMapping m;
    m.dateColumn = 1;
    m.amountColumn = 2;
    m.payerColumn = 3;
    m.dateFormat = QStringLiteral("yyyy/MM/dd");
    struct Case {
        const char* data;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Date,Amount,Payer\n2011/06/01,10.00,A\n2011/06/02,10.005,B\n",
         "s.csv, line 3: the amount \"10.005\" is not an amount such as 1234.56 (at most two "
         "decimals)"},
        {"Date,Amount,Payer\n2011/02/30,10.00,A\n",
         "s.csv, line 2: the date \"2011/02/30\" is not a date of the form yyyy/mm/dd"},
        {"Date,Amount,Payer\n2011/06/01,,A\n", "s.csv, line 2: the row has no amount"},
        {"Date,Amount,Payer\n2011/06/01,5.00,\"A\n", "s.csv, line 2: a quoted field is not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        try {
            ReadCsvStatement(QByteArray(c.data), QStringLiteral("s.csv"), m);
            ADD_FAILURE() << "accepted";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(StatementFormat, DetectedFromTheFirstBytes) {
    // Empty entries still make a CAMT document; an XML declaration followed by the OFX processing
    // instruction counts as OFX, and text that is neither is taken as CSV.
    EXPECT_EQ(DetectStatementFormat(camt("02", "")), StatementFormat::Camt);
    EXPECT_EQ(DetectStatementFormat("OFXHEADER:100\nDATA:OFXSGML\n"), StatementFormat::Ofx);
    EXPECT_EQ(DetectStatementFormat("<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>"),
              StatementFormat::Ofx);
    EXPECT_EQ(DetectStatementFormat("Date,Amount\n"), StatementFormat::Csv);
}

}  // namespace
}  // namespace kelvo::test
