// OFX statements of both forms (1.x SGML, 2.x XML) through libofx; amounts
// and dates checked in the text first, with their lines.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bank/StatementReaders.h"

namespace kelvo::test {
namespace {

// OFX 1.x header of colon-separated fields, closed by an empty line.
const QByteArray kSgmlHeader =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
    "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";

QByteArray sgml(const QByteArray& firstAmount, const QByteArray& firstDate) {
    return kSgmlHeader +
           "<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n"
           "</STATUS>\n<STMTRS>\n<CURDEF>GBP\n<BANKACCTFROM>\n<BANKID>123456\n<ACCTID>98765432\n"
           "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20110601\n"
           "<DTEND>20110630\n"
           "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>" +
           firstDate + "\n<TRNAMT>" + firstAmount +
           "\n<FITID>F-1\n<NAME>J SMITH\n<MEMO>INV 1001\n</STMTTRN>\n"
           "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20110603\n<TRNAMT>-40.00\n<FITID>F-2\n"
           "<NAME>BANK\n<MEMO>FEES\n</STMTTRN>\n"
           "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>1000.00\n<DTASOF>20110630\n</LEDGERBAL>\n"
           "</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

// OFX 2.x form with one credit whose DTPOSTED carries a time, 20110602120000, which is expected as
// the date 2011/06/02.
const QByteArray kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
    "NEWFILEUID=\"NONE\"?>\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE>"
    "<SEVERITY>INFO</SEVERITY></STATUS><STMTRS><CURDEF>GBP</CURDEF><BANKACCTFROM>"
    "<BANKID>123456</BANKID><ACCTID>98765432</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20110601</DTSTART><DTEND>20110630</DTEND>\n"
    "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20110602120000</DTPOSTED>"
    "<TRNAMT>99.50</TRNAMT><FITID>X-1</FITID><NAME>A BROWN</NAME><MEMO>00007</MEMO></STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>1.00</BALAMT><DTASOF>20110630</DTASOF></LEDGERBAL>"
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

class OfxStatement : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests are skipped, not failed, when OfxSupported reports no libofx.
        if (!OfxSupported()) {
            GTEST_SKIP() << "built without libofx";
        }
    }
    // Each call truncates the same s.ofx, so error messages always name s.ofx; the QFile closes as
    // the function returns, before the reader opens the path.
    QString write(const QByteArray& data) {
        const QString path = dir.filePath(QStringLiteral("s.ofx"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(OfxStatement, ReadsBothForms) {
    const Statement one = ReadStatementFile(write(sgml("1250.00", "20110601")),
                                            StatementFormat::Auto, nullptr);
    // Auto detection recognises the SGML header as OFX, and the account comes from ACCTID.
    EXPECT_EQ(one.format, QStringLiteral("OFX"));
    EXPECT_EQ(one.bankAccount, QStringLiteral("98765432"));
    ASSERT_EQ(one.lines.size(), 2u);
    // 1250.00 becomes 125000 cents, and 20110601 becomes 2011/06/01.
    EXPECT_EQ(one.lines[0].amountCents, 125000);
    EXPECT_EQ(one.lines[0].date, QStringLiteral("2011/06/01"));
    EXPECT_EQ(one.lines[0].payer, QStringLiteral("J SMITH"));
    EXPECT_EQ(one.lines[0].reference, QStringLiteral("INV 1001"));
    EXPECT_EQ(one.lines[0].bankReference, QStringLiteral("F-1"));
    // The DEBIT line's -40.00 stays negative.
    EXPECT_EQ(one.lines[1].amountCents, -4000);

    const Statement two = ReadStatementFile(write(kXml), StatementFormat::Auto, nullptr);
    ASSERT_EQ(two.lines.size(), 1u);
    EXPECT_EQ(two.lines[0].amountCents, 9950);
    EXPECT_EQ(two.lines[0].date, QStringLiteral("2011/06/02"));
    EXPECT_EQ(two.lines[0].payer, QStringLiteral("A BROWN"));
    EXPECT_EQ(two.lines[0].bankReference, QStringLiteral("X-1"));
}

TEST_F(OfxStatement, RefusesBadAmountsAndDatesWithTheirLine) {
    struct Case {
        QByteArray data;
        const char* message;
    };
    const std::vector<Case> cases = {
        {sgml("1250.001", "20110601"),
         "s.ofx, line 32: the amount \"1250.001\" is not an amount of the form 1234.56 (at most "
         "two decimals)"},
        {sgml("1250.00", "20110231"),
         "s.ofx, line 31: the date \"20110231\" is not a date of the form yyyymmdd"},
        {"OFXHEADER:100\n\nnothing here\n", "s.ofx, line 1: this is not an OFX statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // The format is forced to Ofx so that each case reaches the OFX reader rather than
            // detection.
            ReadStatementFile(write(c.data), StatementFormat::Ofx, nullptr);
            // Reaching here means the bad input was read without a StatementError.
            ADD_FAILURE() << "accepted";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

}  // namespace
}  // namespace kelvo::test
