// libFuzzer target for the CSV bank statement reader. An input is
//   1 byte   the mapping's form (bit 0: decimal comma, bit 1: Latin-1,
//            bit 2: credit and debit columns, bit 3: ';' delimiter)
//   the file's bytes.
// The reader must either return a statement or throw StatementError.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "bank/StatementReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    kelvo::CsvMapping m;
    const uint8_t form = data[0];
    m.decimal = (form & 1) ? QLatin1Char(',') : QLatin1Char('.');
    m.thousands = (form & 1) ? QLatin1Char('.') : QLatin1Char(',');
    m.latin1 = (form & 2) != 0;
    m.delimiter = (form & 8) ? QLatin1Char(';') : QLatin1Char('\t');
    m.dateFormat = QStringLiteral("dd/MM/yyyy");
    m.dateColumn = 1;
    if (form & 4) {
        m.creditColumn = 2;
        m.debitColumn = 3;
    } else {
        m.amountColumn = 2;
    }
    m.payerColumn = 4;
    m.referenceColumn = 5;
    m.balanceColumn = 6;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        (void)kelvo::ReadCsvStatement(bytes, QStringLiteral("FUZZ.csv"), m);
    } catch (const kelvo::StatementError&) {
    }
    return 0;
}
