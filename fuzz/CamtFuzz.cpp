// libFuzzer target for the CAMT.053 bank statement reader. The reader must
// either return a statement or throw StatementError; anything else (a crash,
// a sanitizer report, a hang) is a fault.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "bank/StatementReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const kelvo::Statement st = kelvo::ReadCamt053(bytes, QStringLiteral("FUZZ.xml"));
        for (const kelvo::StatementLine& l : st.lines) {
            if (l.date.size() != 10) {
                __builtin_trap();
            }
        }
    } catch (const kelvo::StatementError&) {
    }
    return 0;
}
