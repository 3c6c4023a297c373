#pragma once
// A reader for the dBASE III and dBASE IV tables (.dbf) of the earlier
// character-mode version, with their memo files (.dbt). It reads a whole table
// into memory, checks every length and offset against the file before using
// it, and turns text into Unicode from the code page named by the table's
// language byte (the DOS code page 850 when the byte is 0).
//
// Why our own reader: the dBASE library Debian packages (xbase64 3.1.2) cannot
// open dBASE IV tables with memo files and crashes on a truncated table or a
// damaged header; shapelib reads no memo files. The formats are small and
// documented, so a careful reader here is safer than either.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace kelvo {

// A table that cannot be read. number is the classic error number of the
// failure (53 file not found, 62 input past end of file, 13 type mismatch,
// 75 file access error, 3343 unrecognised format); message names the file.
class DbfError : public std::runtime_error {
  public:
    DbfError(int number, const QString& message);
    int number() const { return m_number; }
    const QString& message() const { return m_message; }

  private:
    int m_number;
    QString m_message;
};

struct DbfField {
    QString name;     // as stored (dBASE keeps names in capitals)
    char type = 'C';  // C text, N and F numbers, D date, L logical, M memo
    int length = 0;
    int decimals = 0;
    int offset = 0;  // within the record, after the deletion flag
};

struct DbfTable {
    QString fileName;    // the table's file name, for messages
    int codePage = 850;  // the DOS or Windows code page of its text
    std::vector<DbfField> fields;
    // The records that are not marked deleted, in file order: one text per
    // field, trimmed, memo texts read from the memo file, dates as "yyyymmdd".
    std::vector<QStringList> records;
    // Each record's number in the file (1-based), for messages.
    std::vector<int> recordNumbers;
    int deletedRecords = 0;

    // The field's index, names compared without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
};

// Reads a table from its bytes. memo holds the memo file's bytes, or is null
// when there is none; a table with memo fields then fails with number 53.
// Throws DbfError for anything that is not a whole dBASE III/IV table.
DbfTable ParseDbf(const QByteArray& table, const QByteArray* memo, const QString& tableName,
                  const QString& memoName);

// The bytes of the plain file at path (name for messages), refusing links,
// devices, pipes, sockets and folders, and a file larger than limit bytes
// before anything is read (kind names what it should be: "a dBASE table").
// Throws DbfError.
QByteArray ReadPlainFile(const QString& path, const QString& name, qint64 limit,
                         const QString& kind);

// Reads the table at path and, when it has memo fields, the memo file beside
// it (the same name with .dbt, in any case). Throws DbfError.
DbfTable ReadDbf(const QString& path);

// The code page a table's language byte names (850 for 0 and unknown bytes).
int DbfCodePage(unsigned char languageByte);
// Turns bytes of a single-byte code page (437, 850, 1252, ...) into Unicode.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

}  // namespace kelvo
