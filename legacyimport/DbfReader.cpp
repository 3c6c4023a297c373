/*
 * Reads dBASE III and IV tables and their memo files into rows of text. ReadDbf finds the memo
 * file beside the table whatever its case, and loads both files through ReadPlainFile, which
 * accepts only regular files within a size limit. ParseDbf checks the header, the field
 * descriptors and the file length against each other, then decodes each live record field by field
 * in the table's code page, fetching memo texts through MemoFile. Byte decoding goes through one
 * table per code page, built with iconv on first use and cached. Every failure throws a DbfError
 * with one of the numbers below and a message naming the file.
 */
#include "legacyimport/DbfReader.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace kelvo {

namespace {

// The largest table or memo file read (legacy yards' files are a few MiB).
constexpr qint64 kMaxFileSize = qint64(32) * 1024 * 1024;
// A memo file holds the remarks and colours of a yard's horses and owners:
// far below this.
constexpr qint64 kMaxMemoFileSize = qint64(64) * 1024 * 1024;
// A dBASE III memo ends at its 0x1A mark; one longer than this is damaged.
constexpr qint64 kMaxMemoLength = qint64(1024) * 1024;
// The size of the memo file header, and the block size of every memo file unless a dBASE IV header
// gives its own.
constexpr int kMemoHeaderSize = 512;

// Numbers carried by each DbfError, picked by the kind of failure: missing file, data ending
// early, access refused, or format not recognised.
constexpr int kFileNotFound = 53;
constexpr int kInputPastEnd = 62;
constexpr int kFileAccess = 75;
constexpr int kUnrecognisedFormat = 3343;

// Little-endian, as dBASE stores its counts and lengths. The caller must have 4 readable bytes at
// `p`.
quint32 le32(const unsigned char* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
// Little-endian. The caller must have 2 readable bytes at `p`.
quint16 le16(const unsigned char* p) {
    return quint16(p[0] | (p[1] << 8));
}

// One Unicode character per byte of a single-byte code page, built once with
// the C library's converter.
using CodeTable = std::array<char16_t, 256>;

// Bytes below 0x80 map to themselves. If iconv does not know the code page, the upper half keeps
// the Latin-1 values.
CodeTable buildTable(int codePage) {
    CodeTable table{};
    for (int b = 0; b < 256; ++b) {
        table[size_t(b)] = char16_t(b);  // Latin-1 when the converter is missing
    }
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1)) {
        return table;
    }
    // Only bytes 0x80 and above are converted, because `decode` passes ASCII through unchanged and
    // never looks at the table for it.
    for (int b = 0x80; b < 256; ++b) {
        char in = char(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Resets the converter's shift state before each byte, so one byte's conversion cannot
        // affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A good conversion writes exactly one UTF-16 unit: two of the eight output bytes, leaving
        // `outLeft` at 6. An error or any other length gives U+FFFD.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 6) {
            table[size_t(b)] = u'\uFFFD';
        } else {
            table[size_t(b)] = char16_t(quint8(out[0]) | (quint8(out[1]) << 8));
        }
    }
    iconv_close(cd);
    return table;
}

// Each code page's table is built once and kept for the life of the process. The returned
// reference stays valid because map entries never move.
const CodeTable& codeTable(int codePage) {
    static std::map<int, CodeTable> tables;
    auto it = tables.find(codePage);
    if (it == tables.end()) {
        it = tables.emplace(codePage, buildTable(codePage)).first;
    }
    return it->second;
}

// NUL becomes a space, ASCII is copied as is, and every other byte goes through the code page
// table. The result always has exactly `n` characters.
QString decode(const unsigned char* p, qint64 n, int codePage) {
    const CodeTable& table = codeTable(codePage);
    QString s;
    s.reserve(qsizetype(n));
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0) {
            s.append(QLatin1Char(' '));  // some writers pad with NUL bytes
        } else if (b < 0x80) {
            s.append(QChar(char16_t(b)));
        } else {
            s.append(QChar(table[b]));
        }
    }
    return s;
}

// False for an empty string, so "" is never taken as a memo block number.
bool allDigits(const QString& s) {
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !s.isEmpty();
}

// Reads a memo text from the memo file's bytes.
class MemoFile {
  public:
    // Keeps a reference to `bytes`, so the memo data must outlive this object; ParseDbf keeps both
    // in the same call. A dBASE IV header gives the block size at bytes 20–21, and 0 there keeps
    // 512.
    MemoFile(const QByteArray& bytes, const QString& name, bool dBase4)
        : m_bytes(bytes), m_name(name) {
        if (m_bytes.size() < kMemoHeaderSize) {
            throw DbfError(kInputPastEnd,
                           QStringLiteral("The memo file %1 is cut short (its header is "
                                          "incomplete).")
                               .arg(m_name));
        }
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.constData());
        m_blockSize = kMemoHeaderSize;
        if (dBase4) {
            const int size = le16(p + 20);
            if (size > 0) {
                m_blockSize = size;
            }
        }
    }

    // Example: block 3 with 512-byte blocks starts at byte 1536. Block 0 or less, or a start past
    // the end, throws, because the header occupies block 0.
    QString text(qint64 block, int codePage, const QString& where) const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.constData());
        const qint64 size = m_bytes.size();
        const qint64 start = block * m_blockSize;
        if (block <= 0 || start >= size) {
            throw DbfError(kInputPastEnd,
                           QStringLiteral("The memo file %1 is cut short: the memo of %2 lies "
                                          "beyond its end.")
                               .arg(m_name, where));
        }
        qint64 from = start;
        qint64 to = 0;
        // The eight-byte dBASE IV memo header is recognised by its first four bytes. Anything else
        // is read as dBASE III text.
        if (size - start >= 8 && p[start] == 0xFF && p[start + 1] == 0xFF && p[start + 2] == 0x08 &&
            p[start + 3] == 0x00) {
            // dBASE IV: a length (with the 8 bytes of this header) leads the text.
            const qint64 length = le32(p + start + 4);
            // The length includes its own 8-byte header, so less than 8 cannot be right. Example:
            // length 20 gives text from start+8 to start+20, 12 bytes.
            if (length < 8) {
                throw DbfError(kUnrecognisedFormat,
                               QStringLiteral("The memo file %1 is damaged at the memo of %2.")
                                   .arg(m_name, where));
            }
            if (length > size - start) {
                throw DbfError(kInputPastEnd,
                               QStringLiteral("The memo file %1 is cut short: the memo of %2 "
                                              "runs beyond its end.")
                                   .arg(m_name, where));
            }
            from = start + 8;
            to = start + length;
        } else {
            // dBASE III: the text runs to the end-of-text mark 0x1A.
            const qint64 limit = std::min(size, start + kMaxMemoLength);
            to = start;
            while (to < limit && p[to] != 0x1A) {
                ++to;
            }
            if (to == limit) {
                throw DbfError(kInputPastEnd,
                               QStringLiteral("The memo file %1 is cut short: the memo of %2 has "
                                              "no end mark.")
                                   .arg(m_name, where));
            }
        }
        // Trailing end marks and NUL padding are dropped before decoding, so they never become
        // spaces.
        while (to > from && (p[to - 1] == 0x1A || p[to - 1] == 0)) {
            --to;
        }
        QString s = decode(p + from, to - from, codePage);
        // The memo editor's soft line breaks (0x8D before a line feed).
        const QChar soft = codeTable(codePage)[0x8D];
        // Each soft break before a line feed becomes CRLF, the same as a hard line break.
        s.replace(QString(soft) + QLatin1Char('\n'), QStringLiteral("\r\n"));
        return s.trimmed();
    }

  private:
    // A reference, not a copy: see the constructor.
    const QByteArray& m_bytes;
    QString m_name;
    qint64 m_blockSize = kMemoHeaderSize;
};

}  // namespace

// Keeps the number and the message as a QString for display. `what()` gives the same text as a
// std::string.
DbfError::DbfError(int number, const QString& message)
    : std::runtime_error(message.toStdString()), m_number(number), m_message(message) {}

// The name match ignores case. The first match wins, and -1 means no field has that name.
int DbfTable::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

// Maps the table header's language byte to a code page number. Any byte not listed, 0 included,
// gives 850.
int DbfCodePage(unsigned char languageByte) {
    switch (languageByte) {
        case 0x01:
        case 0x09:
        case 0x0B:
        case 0x0D:
        case 0x0F:
        case 0x11:
        case 0x15:
        case 0x18:
        case 0x19:
        case 0x1B:
            return 437;
        case 0x08:
        case 0x17:
        case 0x66:
            return 865;
        case 0x03:
        case 0x57:
        case 0x58:
        case 0x59:
            return 1252;
        case 0x1C:
        case 0x6C:
            return 863;
        case 0x1F:
        case 0x22:
        case 0x23:
        case 0x40:
        case 0x64:
        case 0x87:
            return 852;
        case 0x24:
            return 860;
        case 0x26:
        case 0x65:
            return 866;
        case 0x67:
            return 861;
        case 0x6A:
        case 0x86:
            return 737;
        case 0x6B:
        case 0x88:
            return 857;
        case 0xC8:
            return 1250;
        case 0xC9:
            return 1251;
        case 0xCA:
            return 1254;
        case 0xCB:
            return 1253;
        case 0xCC:
            return 1257;
        default:
            return 850;
    }
}

// Decodes with the same rules as record fields, so a NUL byte becomes a space.
QString DecodeCodePage(const QByteArray& bytes, int codePage) {
    return decode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                  codePage);
}

// `memo` may be null when the table has no memo field. A null memo with a memo field throws
// "missing". The two names are used only in messages.
DbfTable ParseDbf(const QByteArray& bytes, const QByteArray* memo, const QString& tableName,
                  const QString& memoName) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    auto notDbase = [&] {
        return DbfError(kUnrecognisedFormat,
                        QStringLiteral("%1 is not a dBASE III or dBASE IV table.").arg(tableName));
    };
    auto damaged = [&](const QString& what) {
        return DbfError(kUnrecognisedFormat,
                        QStringLiteral("%1 is damaged: %2.").arg(tableName, what));
    };
    auto cutShort = [&](const QString& what) {
        return DbfError(kInputPastEnd, QStringLiteral("%1 is cut short: %2.").arg(tableName, what));
    };

    if (size < 32) {
        throw notDbase();
    }
    const unsigned char version = p[0];
    // Only these three version bytes are accepted. 0x8B also selects the dBASE IV memo layout
    // below.
    if (version != 0x03 && version != 0x83 && version != 0x8B) {
        throw notDbase();
    }
    if (p[2] > 12 || p[3] > 31) {
        throw notDbase();  // the date of the last update
    }
    DbfTable table;
    table.fileName = tableName;
    table.codePage = DbfCodePage(p[29]);
    // The record count, header length and record length are all read from the 32-byte header, then
    // checked against the fields and the file size.
    const qint64 recordCount = le32(p + 4);
    const qint64 headerLength = le16(p + 8);
    const qint64 recordLength = le16(p + 10);
    // At least the 32-byte header plus the byte that ends the field list.
    if (headerLength < 33) {
        throw damaged(QStringLiteral("its header is too short"));
    }
    if (headerLength > size) {
        throw cutShort(QStringLiteral("its header runs beyond the end of the file"));
    }

    // Field descriptors: 32 bytes each, ended by 0x0D.
    qint64 pos = 32;
    // Byte 0 of each record is the deletion mark, so the first field starts at 1. Example: fields
    // C10 and N5 sit at offsets 1 and 11, and the record length must be 16.
    int offset = 1;
    bool hasMemo = false;
    while (true) {
        // Every descriptor must lie within the header, with the 0x0D end mark inside it too.
        if (pos >= headerLength) {
            throw damaged(QStringLiteral("its list of fields has no end mark"));
        }
        if (p[pos] == 0x0D) {
            break;
        }
        if (pos + 32 > headerLength) {
            throw damaged(QStringLiteral("its list of fields has no end mark"));
        }
        const unsigned char* d = p + pos;
        int nameLength = 0;
        // A name has up to 11 bytes and ends at the first NUL. Only printable ASCII other than
        // space is accepted.
        while (nameLength < 11 && d[nameLength] != 0) {
            const unsigned char c = d[nameLength];
            if (c <= 0x20 || c >= 0x7F) {
                throw damaged(QStringLiteral("the name of field %1 is not readable")
                                  .arg(table.fields.size() + 1));
            }
            ++nameLength;
        }
        if (nameLength == 0) {
            throw damaged(QStringLiteral("field %1 has no name").arg(table.fields.size() + 1));
        }
        DbfField f;
        f.name = QString::fromLatin1(reinterpret_cast<const char*>(d), nameLength);
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        bool lengthOk = f.length > 0;
        switch (f.type) {
            case 'C':
                // Long text fields keep the high byte of their length in place of decimals.
                f.length += 256 * f.decimals;
                f.decimals = 0;
                lengthOk = f.length > 0;
                break;
            case 'N':
            case 'F':
                break;
            case 'D':
                lengthOk = f.length == 8;
                break;
            case 'L':
                lengthOk = f.length == 1;
                break;
            case 'M':
                // A memo field holds a block number written as text, 10 characters wide.
                lengthOk = f.length == 10;
                hasMemo = true;
                break;
            default:
                throw damaged(QStringLiteral("field %1 has a type (byte %2) that dBASE III and IV "
                                             "do not have")
                                  .arg(f.name)
                                  .arg(int(d[11])));
        }
        if (!lengthOk) {
            throw damaged(QStringLiteral("field %1 has an impossible length").arg(f.name));
        }
        f.offset = offset;
        offset += f.length;
        // The sum is checked as each field is added, so it cannot pass the 16-bit record length
        // stored in the header.
        if (offset > 65535) {
            throw damaged(QStringLiteral("its records are longer than a table allows"));
        }
        table.fields.push_back(f);
        pos += 32;
    }
    if (table.fields.empty()) {
        throw damaged(QStringLiteral("it has no fields"));
    }
    // This also means the record length is at least 2 (the deletion mark plus one field byte), so
    // the division in the cut-short message below is never by zero.
    if (offset != recordLength) {
        throw damaged(QStringLiteral("its record length does not agree with its fields"));
    }

    // The records fill the file after the header, then an optional 0x1A.
    const qint64 expected = headerLength + recordCount * recordLength;
    if (expected > size) {
        throw cutShort(QStringLiteral("its header counts %1 records, the file holds %2")
                           .arg(recordCount)
                           .arg((size - headerLength) / recordLength));
    }
    if (size > expected + 1 || (size == expected + 1 && p[expected] != 0x1A)) {
        throw damaged(QStringLiteral("its header counts %1 records, but the file is longer")
                          .arg(recordCount));
    }

    std::optional<MemoFile> memoFile;
    if (hasMemo) {
        if (memo == nullptr) {
            throw DbfError(
                kFileNotFound,
                QStringLiteral("The memo file %1 of %2 is missing.").arg(memoName, tableName));
        }
        // The memo file is checked only when the table has a memo field. For a table without one,
        // memo data given here is not read.
        memoFile.emplace(*memo, memoName, version == 0x8B);
    }

    for (qint64 r = 0; r < recordCount; ++r) {
        // The length checks above keep every record inside `bytes`.
        const unsigned char* rec = p + headerLength + r * recordLength;
        // Deleted records are counted but not returned. `recordNumbers` keeps each returned
        // record's 1-based place in the file, gaps included.
        if (rec[0] == '*') {
            ++table.deletedRecords;
            continue;
        }
        if (rec[0] != ' ') {
            throw damaged(QStringLiteral("record %1 has no valid deletion mark").arg(r + 1));
        }
        QStringList values;
        values.reserve(qsizetype(table.fields.size()));
        for (const DbfField& f : table.fields) {
            const QString raw = decode(rec + f.offset, f.length, table.codePage).trimmed();
            // A date of "0" or all zeros becomes empty, the same as a blank date.
            if (f.type == 'D' && (raw == QLatin1String("0") || raw == QLatin1String("00000000"))) {
                values.append(QString());  // a blank date as some writers store it
                continue;
            }
            if (f.type != 'M') {
                values.append(raw);
                continue;
            }
            if (raw.isEmpty()) {
                values.append(QString());
                continue;
            }
            const QString where = QStringLiteral("record %1 (field %2)").arg(r + 1).arg(f.name);
            // A memo reference must be all digits once spaces are trimmed. A reference of 0 means
            // no memo.
            if (!allDigits(raw)) {
                throw damaged(
                    QStringLiteral("the memo reference of %1 is not a number").arg(where));
            }
            const qint64 block = raw.toLongLong();
            // `memoFile` is always set here, because a memo field made `hasMemo` true and a
            // missing memo file has already thrown.
            values.append(block == 0 ? QString() : memoFile->text(block, table.codePage, where));
        }
        table.records.push_back(values);
        table.recordNumbers.push_back(int(r + 1));
    }
    return table;
}

QByteArray ReadPlainFile(const QString& path, const QString& name, qint64 limit,
                         const QString& kind) {
    // Only a plain file is read: a device (/dev/zero never ends), a pipe (it
    // would wait for a writer), a socket or a folder is refused, and so is a
    // link, which no copy of the old program's files holds and which could
    // lead anywhere on this computer. The file is opened first and then
    // looked at, so what is checked is what is read.
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps the open of a pipe from waiting
    // for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) {
            throw DbfError(kFileAccess,
                           QStringLiteral("%1 is a link, not a file: copy the file itself into "
                                          "the folder.")
                               .arg(name));
        }
        // ENOENT maps to the not-found number; every other open failure maps to the access number.
        throw DbfError(error == ENOENT ? kFileNotFound : kFileAccess,
                       QStringLiteral("%1 cannot be read (%2).")
                           .arg(name, QString::fromLocal8Bit(std::strerror(error))));
    }
    // Closes the descriptor on every way out, including each throw below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw DbfError(kFileAccess,
                       QStringLiteral("%1 is not a file (a device, pipe, socket or folder) and "
                                      "is not read.")
                           .arg(name));
    }
    // Checked before any memory is allocated. Example: a 40 MiB table against a 32 MiB limit is
    // refused without being read.
    if (info.st_size > limit) {
        throw DbfError(kUnrecognisedFormat,
                       QStringLiteral("%1 is too large for %2 (%3 bytes; at most %4).")
                           .arg(name, kind)
                           .arg(qint64(info.st_size))
                           .arg(limit));
    }
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        // A read interrupted by a signal is retried; any other error throws.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw DbfError(kFileAccess, QStringLiteral("%1 cannot be read (%2).")
                                            .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (n == 0) {
            break;  // the file shrank meanwhile: what is there is checked as cut short
        }
        done += n;
    }
    // Shortened to what was actually read, so ParseDbf finds a file that shrank while being read
    // cut short.
    bytes.truncate(qsizetype(done));
    return bytes;
}

// The table must exist. A memo file is read only when one is found beside the table, and ParseDbf
// decides whether its absence matters.
DbfTable ReadDbf(const QString& path) {
    const QFileInfo info(path);
    const QString tableName = info.fileName();
    auto readAll = [](const QString& filePath, const QString& name, bool memo) {
        return ReadPlainFile(filePath, name, memo ? kMaxMemoFileSize : kMaxFileSize,
                             memo ? QStringLiteral("a dBASE memo file")
                                  : QStringLiteral("a dBASE table"));
    };
    const QByteArray table = readAll(path, tableName, false);

    // The memo file: the table's name with .dbt, in whatever case the folder has.
    const QString memoWanted = info.completeBaseName() + QStringLiteral(".dbt");
    // An all-capital extension (.DBF) makes the memo name used in messages .DBT, so a missing memo
    // is named the way the folder would name it.
    const bool capitals = info.suffix() == info.suffix().toUpper();
    QString memoName =
        info.completeBaseName() + (capitals ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
    QString memoPath;
    // Lists hidden and system entries too. The name is then compared ignoring case, so a table
    // named HORSES.DBF finds Horses.Dbt.
    const QStringList candidates =
        info.dir().entryList(QStringList{QStringLiteral("*.dbt")},
                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& candidate : candidates) {
        if (candidate.compare(memoWanted, Qt::CaseInsensitive) == 0) {
            memoName = candidate;
            memoPath = info.dir().filePath(candidate);
            break;
        }
    }
    if (memoPath.isEmpty()) {
        return ParseDbf(table, nullptr, tableName, memoName);
    }
    const QByteArray memo = readAll(memoPath, memoName, true);
    return ParseDbf(table, &memo, tableName, memoName);
}

}  // namespace kelvo
