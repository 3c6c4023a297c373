// libFuzzer target for the dBASE table and memo reader. An input is
//   1 byte   flags (bit 0: a memo file is present)
//   4 bytes  the table's length, little-endian (taken modulo what is left)
//   table bytes, then the memo file's bytes.
// The reader must either return a table or throw DbfError; anything else (a
// crash, a sanitizer report, a hang) is a fault.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "legacyimport/DbfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    const bool withMemo = (data[0] & 1) != 0;
    const size_t rest = size - 5;
    const uint32_t wanted = uint32_t(data[1]) | (uint32_t(data[2]) << 8) |
                            (uint32_t(data[3]) << 16) | (uint32_t(data[4]) << 24);
    const size_t tableLength = rest == 0 ? 0 : wanted % (rest + 1);
    const QByteArray table(reinterpret_cast<const char*>(data + 5), qsizetype(tableLength));
    const QByteArray memo(reinterpret_cast<const char*>(data + 5 + tableLength),
                          qsizetype(rest - tableLength));
    try {
        const kelvo::DbfTable t =
            kelvo::ParseDbf(table, withMemo ? &memo : nullptr, QStringLiteral("FUZZ.dbf"),
                            QStringLiteral("FUZZ.dbt"));
        // Touch what a caller reads.
        size_t total = 0;
        for (const QStringList& record : t.records) {
            if (size_t(record.size()) != t.fields.size()) {
                __builtin_trap();
            }
            for (const QString& value : record) {
                total += size_t(value.size());
            }
        }
        (void)total;
    } catch (const kelvo::DbfError&) {
    }
    return 0;
}
