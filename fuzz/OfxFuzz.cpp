// libFuzzer target for the OFX bank statement reader (the text checks and
// libofx behind them). libofx reads a file, so each input is written to one
// first. The reader must either return a statement or throw StatementError.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "bank/StatementReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("kelvo-ofx-fuzz.ofx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        (void)kelvo::ReadOfxFile(path);
    } catch (const kelvo::StatementError&) {
    }
    return 0;
}
