/*
 * Tests the dBASE reader against the fixture tables: their field lists, records with deleted ones
 * left out, code page decoding, memos in both memo formats, finding a memo file whatever its case,
 * and the error number and message for each kind of damage. ReadDbf takes a path and finds the
 * memo file beside it. ParseDbf takes the table bytes, an optional memo buffer and the two names
 * used in messages, so the tests can damage bytes in memory without writing files. le16At and
 * putLe32 read and write the little-endian header fields that the damage cases aim at.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "legacyimport/DbfReader.h"
#include "legacyimport/LegacyFixtures.h"

namespace kelvo::test {
namespace {

// These names are both the fixture file names and the names ParseDbf puts into its messages, so
// the expected texts can name APHOR100.dbf and APHOR100.dbt.
const QString kHorses = QStringLiteral("APHOR100.dbf");
const QString kHorseMemo = QStringLiteral("APHOR100.dbt");

// Reads two bytes as a little-endian 16-bit value, low byte first; for example, bytes 0x21 0x01
// give 0x0121, which is 289.
quint16 le16At(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
// Writes v over four bytes, low byte first; for example, 5000 (0x1388) becomes 88 13 00 00.
void putLe32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char((v >> (8 * i)) & 0xFF);
    }
}

TEST(DbfReaderTest, ReadsDbase3TableWithMemosSkippingDeletedRecords) {
    const DbfTable t = ReadDbf(QDir(LegacyFixtureDir()).filePath(kHorses));
    // The fixture horse table has 10 fields; fieldIndex matches the lowercase "reg_breed" to field
    // 7 and gives -1 for a name that is not there.
    ASSERT_EQ(t.fields.size(), 10u);
    EXPECT_EQ(t.fields[0].name, "H_NO");
    EXPECT_EQ(t.fields[2].type, 'D');
    EXPECT_EQ(t.fields[9].type, 'M');
    EXPECT_EQ(t.fieldIndex("reg_breed"), 7);
    EXPECT_EQ(t.fieldIndex("NOSUCH"), -1);
    EXPECT_EQ(t.codePage, 850);  // no language byte: the DOS code page
    // The deleted record is counted but not returned, and recordNumbers keeps each returned
    // record's position in the file, so position 4 is the one skipped.
    EXPECT_EQ(t.deletedRecords, 1);
    ASSERT_EQ(t.records.size(), 4u);
    EXPECT_EQ(t.recordNumbers, (std::vector<int>{1, 2, 3, 5}));
    // The date stays as its eight-digit text, the memo keeps its CR LF line break, and the padding
    // is trimmed from each value.
    EXPECT_EQ(t.records[0], QStringList({"1", "Silver Arrow", "19980915", "G", "Northern Dancer",
                                         "Quick Step", "Sea Bird", "Highfield Stud", "Paddock 3",
                                         "Bad loader.\r\nLikes apples."}));
    // Code page 850 text, quotes, blank dates and memos, padding trimmed.
    EXPECT_EQ(t.records[1][1], "O'Malley's Pride");
    EXPECT_EQ(t.records[1][5], QString::fromUtf8("Rosé"));
    EXPECT_EQ(t.records[1][6], QString::fromUtf8("Müller Boy"));
    // A blank date and an empty memo both read as empty strings.
    EXPECT_EQ(t.records[1][2], "");
    EXPECT_EQ(t.records[1][9], "");
    // The fourth returned record is the file's fifth, which has H_NO "5".
    EXPECT_EQ(t.records[3][0], "5");
    EXPECT_EQ(t.records[3][1], "Lonely");
}

TEST(DbfReaderTest, ReadsDbase4MemosLongerThanOneBlock) {
    // The owner table's memo file is in the other memo format, and owner 1's colours memo is over
    // 512 characters, so reading it has to go past the end of one block.
    const DbfTable t = ReadDbf(QDir(LegacyFixtureDir()).filePath("APOWN100.dbf"));
    ASSERT_EQ(t.records.size(), 4u);
    const int colours = t.fieldIndex("COLOURS");
    QStringList lines;
    for (int i = 1; i <= 12; ++i) {
        lines << QStringLiteral(
                     "Line %1 of the racing colours: emerald green, white sash, quartered cap")
                     .arg(i);
    }
    EXPECT_EQ(t.records[0][colours], lines.join("\r\n"));
    EXPECT_GT(t.records[0][colours].size(), 512);
    EXPECT_EQ(t.records[1][colours], "Red; \"black\" cap");
    EXPECT_EQ(t.records[2][t.fieldIndex("NAME")], QString::fromUtf8("Müller"));
    EXPECT_EQ(t.records[2][t.fieldIndex("ADDRESS1")], QString::fromUtf8("Schloßstraße 4"));
    // A numeric field comes back as its text, trimmed.
    EXPECT_EQ(t.records[0][t.fieldIndex("BALANCE")], "1234.56");
}

// Both copies are named in a different case from the fixtures and from each other, yet the memo is
// still found and read.
TEST(DbfReaderTest, FindsTheMemoFileWhateverItsCase) {
    QTemporaryDir dir;
    QFile::copy(QDir(LegacyFixtureDir()).filePath(kHorses), dir.filePath("aphor100.DBF"));
    QFile::copy(QDir(LegacyFixtureDir()).filePath(kHorseMemo), dir.filePath("Aphor100.Dbt"));
    const DbfTable t = ReadDbf(dir.filePath("aphor100.DBF"));
    EXPECT_EQ(t.records[0][9], "Bad loader.\r\nLikes apples.");
}

TEST(DbfReaderTest, LanguageByteChoosesTheCodePage) {
    // Language bytes 0x00 and 0x02 both give 850, 0x01 gives 437, 0x57 gives 1252 and 0x64 gives
    // 852.
    EXPECT_EQ(DbfCodePage(0x00), 850);
    EXPECT_EQ(DbfCodePage(0x01), 437);
    EXPECT_EQ(DbfCodePage(0x02), 850);
    EXPECT_EQ(DbfCodePage(0x57), 1252);
    EXPECT_EQ(DbfCodePage(0x64), 852);
    // The same four bytes decode to the same text in 437 and 850, but to different characters in
    // 1252, where the last byte becomes U+FFFD.
    const QByteArray bytes("\x82\x9a\xe1\x8d", 4);
    EXPECT_EQ(DecodeCodePage(bytes, 437), QString::fromUtf8("éÜßì"));
    EXPECT_EQ(DecodeCodePage(bytes, 850), QString::fromUtf8("éÜßì"));
    EXPECT_EQ(DecodeCodePage(bytes, 1252), QString::fromUtf8("‚šá") + QChar(0xFFFD));
    // The table's language byte is read: code page 1252 instead of 850.
    QByteArray table = FixtureBytes(kHorses);
    const QByteArray memo = FixtureBytes(kHorseMemo);
    // Byte 29 of the header is the language byte. Setting it to 0x57 makes the reader use 1252, so
    // record 2's accented dam name decodes to a different character.
    table[29] = char(0x57);
    const DbfTable t = ParseDbf(table, &memo, kHorses, kHorseMemo);
    EXPECT_EQ(t.codePage, 1252);
    EXPECT_EQ(t.records[1][5], QString::fromUtf8("Ros‚"));
}

// Every damaged, cut or foreign file is refused with its number and a message
// naming the file.
TEST(DbfReaderTest, DamagedFilesAreRefusedNamingTheFile) {
    const QByteArray table = FixtureBytes(kHorses);
    // In the memo cases, cutting this copy to 300 bytes ends it inside the memo header. At 512
    // bytes only the header is left, so record 1's memo, which starts at offset 512, is gone
    // entirely. At 530 bytes part of that memo is kept, but not its end mark.
    const QByteArray memo = FixtureBytes(kHorseMemo);
    // The header and record lengths are read from the intact fixture, so the offsets in the damage
    // cases follow the file's real layout.
    const int headerLength = le16At(table, 8);
    const int recordLength = le16At(table, 10);
    // Each damage function may edit the table bytes, edit the memo bytes or clear withMemo to drop
    // the memo file, and number and message hold the error ParseDbf must throw.
    struct Case {
        const char* what;
        std::function<void(QByteArray& t, QByteArray& m, bool& withMemo)> damage;
        int number;
        QString message;
    };
    // The header offsets used below: byte 0 is the version, bytes 4 to 7 the record count, 8 to 9
    // the header length and 10 to 11 the record length. The field descriptors are 32 bytes each
    // from offset 32, with the type at +11 and the length at +16. So 32+11 is H_NO's type and
    // 96+16 is the length of YOB, the third field. headerLength-1 holds the end mark of the field
    // list. headerLength+recordLength is record 2's deletion mark, and the byte before it ends
    // record 1's REMARKS memo reference.
    const std::vector<Case> cases = {
        {"empty file", [](QByteArray& t, QByteArray&, bool&) { t.clear(); }, 3343,
         "APHOR100.dbf is not a dBASE III or dBASE IV table."},
        {"text file",
         [](QByteArray& t, QByteArray&, bool&) {
             // The text is long enough to hold a header, so it is refused for what it holds, not
             // for its length, with the same number as the empty file.
             t = QByteArray("Owner list printed 1998\r\n").repeated(4);
         },
         3343, "APHOR100.dbf is not a dBASE III or dBASE IV table."},
        {"dBASE 7 header", [](QByteArray& t, QByteArray&, bool&) { t[0] = 0x04; }, 3343,
         "APHOR100.dbf is not a dBASE III or dBASE IV table."},
        {"cut in the header", [](QByteArray& t, QByteArray&, bool&) { t.truncate(100); }, 62,
         "APHOR100.dbf is cut short: its header runs beyond the end of the file."},
        {"cut in the records",
         [&](QByteArray& t, QByteArray&, bool&) {
             // This keeps three whole records and 7 bytes of a fourth, while the header counts 5,
             // the deleted one included. A count set too high is also "cut short" (62), but a
             // count set too low is "damaged" (3343), because then the file holds more than its
             // header says.
             t.truncate(headerLength + 3 * recordLength + 7);
         },
         62, "APHOR100.dbf is cut short: its header counts 5 records, the file holds 3."},
        {"count too high", [](QByteArray& t, QByteArray&, bool&) { putLe32(t, 4, 0xFFFFFFFFu); },
         62, "APHOR100.dbf is cut short: its header counts 4294967295 records, the file holds 5."},
        {"count too low", [](QByteArray& t, QByteArray&, bool&) { putLe32(t, 4, 4); }, 3343,
         "APHOR100.dbf is damaged: its header counts 4 records, but the file is longer."},
        {"header length zero",
         [](QByteArray& t, QByteArray&, bool&) {
             // Both bytes of the 16-bit header length are cleared, giving 0.
             t[8] = 0;
             t[9] = 0;
         },
         3343, "APHOR100.dbf is damaged: its header is too short."},
        {"record length wrong", [](QByteArray& t, QByteArray&, bool&) { t[10] = char(t[10] + 1); },
         3343, "APHOR100.dbf is damaged: its record length does not agree with its fields."},
        {"no end of fields", [&](QByteArray& t, QByteArray&, bool&) { t[headerLength - 1] = 'X'; },
         3343, "APHOR100.dbf is damaged: its list of fields has no end mark."},
        {"foreign field type", [](QByteArray& t, QByteArray&, bool&) { t[32 + 11] = 'B'; }, 3343,
         "APHOR100.dbf is damaged: field H_NO has a type (byte 66) that dBASE III and IV do not "
         "have."},
        {"date of odd length", [](QByteArray& t, QByteArray&, bool&) { t[96 + 16] = 6; }, 3343,
         "APHOR100.dbf is damaged: field YOB has an impossible length."},
        {"deletion mark",
         [&](QByteArray& t, QByteArray&, bool&) { t[headerLength + recordLength] = 'x'; }, 3343,
         "APHOR100.dbf is damaged: record 2 has no valid deletion mark."},
        {"memo reference",
         [&](QByteArray& t, QByteArray&, bool&) { t[headerLength + recordLength - 1] = 'Z'; }, 3343,
         "APHOR100.dbf is damaged: the memo reference of record 1 (field REMARKS) is not a "
         "number."},
        {"memo file missing", [](QByteArray&, QByteArray&, bool& withMemo) { withMemo = false; },
         53, "The memo file APHOR100.dbt of APHOR100.dbf is missing."},
        {"memo header cut", [](QByteArray&, QByteArray& m, bool&) { m.truncate(300); }, 62,
         "The memo file APHOR100.dbt is cut short (its header is incomplete)."},
        {"memo cut before its end mark", [](QByteArray&, QByteArray& m, bool&) { m.truncate(530); },
         62,
         "The memo file APHOR100.dbt is cut short: the memo of record 1 (field REMARKS) has no "
         "end mark."},
        {"memo block beyond the end", [](QByteArray&, QByteArray& m, bool&) { m.truncate(512); },
         62,
         "The memo file APHOR100.dbt is cut short: the memo of record 1 (field REMARKS) lies "
         "beyond its end."},
    };
    // Each case starts from fresh copies of the intact bytes so that the damage does not build up,
    // and SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray t = table;
        QByteArray m = memo;
        bool withMemo = true;
        c.damage(t, m, withMemo);
        try {
            // A null memo pointer stands for a memo file that is not there, which gives error 53.
            ParseDbf(t, withMemo ? &m : nullptr, kHorses, kHorseMemo);
            // Reached only when ParseDbf returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Owner 1's memo starts in the block at offset 512, and the four bytes after that block's first
// four give the memo's length. A length of 5000 runs past the end of the file.
TEST(DbfReaderTest, Dbase4MemoLengthBeyondTheFileIsRefused) {
    const QByteArray table = FixtureBytes("APOWN100.dbf");
    QByteArray memo = FixtureBytes("APOWN100.dbt");
    // The test checks the fixture's bytes at 512 before editing, so that the write at 516 lands
    // where the test expects it.
    ASSERT_EQ(memo.mid(512, 4), QByteArray("\xff\xff\x08\x00", 4));
    putLe32(memo, 516, 5000);
    try {
        ParseDbf(table, &memo, "APOWN100.dbf", "APOWN100.dbt");
        ADD_FAILURE() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.number(), 62);
        EXPECT_EQ(e.message(),
                  "The memo file APOWN100.dbt is cut short: the memo of record 1 (field COLOURS) "
                  "runs beyond its end.");
    }
}

TEST(DbfReaderTest, UnreadableFileNamesTheFile) {
    // The temporary folder is empty, so the table does not exist. ReadDbf reports 53 and names the
    // file, and the test fixes only the start of the message.
    QTemporaryDir dir;
    try {
        ReadDbf(dir.filePath("APHOR100.dbf"));
        ADD_FAILURE() << "no error";
    } catch (const DbfError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_TRUE(e.message().startsWith("APHOR100.dbf cannot be read"))
            << e.message().toStdString();
    }
}

}  // namespace
}  // namespace kelvo::test
