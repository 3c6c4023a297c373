#pragma once
// Bank statements read into lines: ISO 20022 CAMT.053 (001.02 to 001.08),
// OFX/QFX 1.x and 2.x, and CSV through a column mapping. GUI-free; every
// reader either returns the whole statement or throws StatementError naming
// the file and the line, so nothing of a bad file is ever stored.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <stdexcept>
#include <vector>

namespace kelvo {

// A statement larger than this is refused before it is read.
constexpr qint64 kMaxStatementBytes = 20 * 1024 * 1024;

class StatementError : public std::runtime_error {
  public:
    explicit StatementError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

  private:
    QString m_message;
};

struct StatementLine {
    int sourceLine = 0;       // the line of the file it was read from
    QString date;             // "yyyy/mm/dd", the booking date
    qint64 amountCents = 0;   // positive: money in; negative: money out
    QString payer;            // the payer's (or payee's) name
    QString payerAccount;     // the payer's account number or IBAN
    QString reference;        // the remittance information
    QString bankReference;    // the bank's own reference of the line; may be empty
};

struct Statement {
    QString format;       // "CAMT.053", "OFX", "CSV"
    QString bankAccount;  // the yard's account the statement is of (IBAN or number)
    QString statementId;  // the bank's statement identification; may be empty
    std::vector<StatementLine> lines;
};

// A CSV column mapping: columns are counted from 1, 0 is "not in the file".
// Either amountColumn, or creditColumn and/or debitColumn, is given.
struct CsvMapping {
    QString name;
    QChar delimiter = QLatin1Char(',');
    bool header = true;                // the first row names the columns
    QChar decimal = QLatin1Char('.');  // '.' or ','
    QChar thousands;                   // none, ' ', '.', ',' or '\''
    QString dateFormat = QStringLiteral("yyyy/MM/dd");  // Qt date format
    bool latin1 = false;               // else UTF-8
    int dateColumn = 0;
    int amountColumn = 0;
    int creditColumn = 0;
    int debitColumn = 0;
    int payerColumn = 0;
    int referenceColumn = 0;
    int payerAccountColumn = 0;
    int balanceColumn = 0;

    // The mapping as one line of text (kept per bank account) and back; an
    // unreadable text gives a mapping without a date column.
    QString toText() const;
    static CsvMapping fromText(const QString& name, const QString& text);
    // What is wrong with the mapping (empty when it can be used).
    QString problem() const;
};

// Whole cents of an amount as written in a statement: an optional sign, the
// digits with optional thousands separators (in groups of three), and at most
// two decimals after the decimal separator. Anything else (three decimals, a
// stray character, a grouping that is not by three) gives false.
bool ParseStatementAmount(const QString& text, QChar decimal, QChar thousands, qint64* cents);

// Readers. fileName is only used in messages.
Statement ReadCamt053(const QByteArray& data, const QString& fileName);
Statement ReadCsvStatement(const QByteArray& data, const QString& fileName,
                           const CsvMapping& mapping);
// OFX/QFX through libofx (the file must exist on disk). Throws StatementError
// when the program was built without libofx.
Statement ReadOfxFile(const QString& path);
bool OfxSupported();

// The rows of a CSV file as fields (for the mapping dialog's first rows and
// the reader); throws StatementError for a quote left open or a wrong
// encoding. rowLines receives each row's first line number.
std::vector<QStringList> SplitCsv(const QByteArray& data, const QString& fileName, QChar delimiter,
                                  bool latin1, std::vector<int>* rowLines = nullptr);

enum class StatementFormat { Auto, Camt, Ofx, Csv };
// The format of a file by its first bytes (after a byte-order mark and blanks):
// "<?xml"/"<Document" -> CAMT unless it holds "<OFX>", "OFXHEADER" -> OFX,
// anything else CSV.
StatementFormat DetectStatementFormat(const QByteArray& head);

// Reads the file (size checked first) in the given format; CSV needs a mapping.
Statement ReadStatementFile(const QString& path, StatementFormat format, const CsvMapping* mapping);

}  // namespace kelvo
