// OFX/QFX statements through libofx (Debian: libofx-dev). libofx reads both
// the SGML form (1.x) and the XML form (2.x). Before libofx sees the file,
// its amounts and posting dates are checked here in the raw text, so a bad
// amount or an impossible date is refused with its line (libofx would turn
// both into numbers silently).

#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "bank/StatementReaders.h"

#ifdef KELVO_HAVE_LIBOFX
#include <libofx/libofx.h>
#endif

namespace kelvo {

#ifdef KELVO_HAVE_LIBOFX

namespace {

// State shared by both libofx callbacks through the user pointer: the statement they fill, the
// line of each transaction found in the raw text, and the first problem met. transactions counts
// every transaction callback, refused ones included, so ReadOfxFile can compare it with
// transactionLines.size().
struct OfxRead {
    Statement statement;
    std::vector<int> transactionLines;  // the line of each <STMTTRN> in the file
    QString fileName;
    QString problem;
    int transactions = 0;
};

int lineAt(const QByteArray& data, qsizetype offset) {
    return int(data.left(offset).count('\n')) + 1;
}

// Checks every TRNAMT and DTPOSTED of the raw text; returns the lines of the
// transactions.
std::vector<int> checkRawText(const QByteArray& data, const QString& fileName) {
    std::vector<int> lines;
    static const QRegularExpression transaction(QStringLiteral("<STMTTRN>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into exactly one character, so match offsets in text are byte
    // offsets in data and lineAt can take them as they are.
    const QString text = QString::fromLatin1(data);
    for (auto it = transaction.globalMatch(text); it.hasNext();) {
        lines.push_back(lineAt(data, it.next().capturedStart()));
    }
    // The value runs up to the next tag or the line's end, which catches the amount both in SGML,
    // where the tag is never closed, and in XML.
    static const QRegularExpression amount(QStringLiteral("<TRNAMT>\\s*([^<\\r\\n]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = amount.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(1).trimmed();
        qint64 cents = 0;
        // The value is tried first with '.' and then with ','; only when both attempts fail is the
        // file refused, with the line of its TRNAMT tag.
        if (!ParseStatementAmount(value, QLatin1Char('.'), QChar(), &cents) &&
            !ParseStatementAmount(value, QLatin1Char(','), QChar(), &cents)) {
            throw StatementError(
                QStringLiteral("%1, line %2: the amount \"%3\" is not an amount of the form "
                               "1234.56 (at most two decimals)")
                    .arg(fileName)
                    .arg(lineAt(data, m.capturedStart()))
                    .arg(value));
        }
    }
    static const QRegularExpression date(QStringLiteral("<DTPOSTED>\\s*([^<\\r\\n]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(1).trimmed();
        // Only the first eight characters must form a real date, so a time and zone may follow; a
        // month 13 or a 30th of February is refused.
        if (!QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd")).isValid()) {
            throw StatementError(
                QStringLiteral("%1, line %2: the date \"%3\" is not a date of the form yyyymmdd")
                    .arg(fileName)
                    .arg(lineAt(data, m.capturedStart()))
                    .arg(value));
        }
    }
    return lines;
}

int onAccount(const struct OfxAccountData data, void* user) {
    auto* read = static_cast<OfxRead*>(user);
    // Only the first valid account is kept; its account_number is preferred, and account_id is
    // used when the number is blank.
    if (data.account_id_valid && read->statement.bankAccount.isEmpty()) {
        read->statement.bankAccount = QString::fromUtf8(data.account_number).trimmed();
        if (read->statement.bankAccount.isEmpty()) {
            read->statement.bankAccount = QString::fromUtf8(data.account_id).trimmed();
        }
    }
    return 0;
}

int onTransaction(const struct OfxTransactionData data, void* user) {
    auto* read = static_cast<OfxRead*>(user);
    const size_t index = size_t(read->transactions++);
    const int line = index < read->transactionLines.size() ? read->transactionLines[index] : 0;
    // Only the first problem is kept; later transactions are skipped but still counted.
    if (!read->problem.isEmpty()) {
        return 0;
    }
    if (!data.amount_valid) {
        read->problem = QStringLiteral("%1, line %2: the transaction has no amount")
                            .arg(read->fileName)
                            .arg(line);
        return 0;
    }
    // 12.34 scales to within 1e-6 of 1234 and becomes 1234 cents; 12.345 scales to 1234.5, which
    // is half a cent off, so it is refused. The 1e15 bound keeps the value well inside qint64 and
    // inside the range where a double holds whole numbers exactly.
    const double hundred = data.amount * 100.0;
    const double whole = std::round(hundred);
    if (std::abs(hundred - whole) > 1e-6 || std::abs(whole) > 1e15) {
        read->problem = QStringLiteral("%1, line %2: the amount is not in whole cents")
                            .arg(read->fileName)
                            .arg(line);
        return 0;
    }
    StatementLine l;
    l.sourceLine = line;
    l.amountCents = qint64(whole);
    if (data.date_posted_valid) {
        // date_posted is seconds since the epoch; it becomes a calendar day in local time, written
        // as yyyy/MM/dd.
        l.date = QDateTime::fromSecsSinceEpoch(qint64(data.date_posted))
                     .date()
                     .toString(QStringLiteral("yyyy/MM/dd"));
    } else {
        read->problem = QStringLiteral("%1, line %2: the transaction has no posting date")
                            .arg(read->fileName)
                            .arg(line);
        return 0;
    }
    if (data.name_valid) {
        l.payer = QString::fromUtf8(data.name).simplified();
    }
    QStringList refs;
    if (data.memo_valid) {
        refs << QString::fromUtf8(data.memo).simplified();
    }
    if (data.reference_number_valid) {
        refs << QString::fromUtf8(data.reference_number).simplified();
    }
    if (data.check_number_valid) {
        refs << QString::fromUtf8(data.check_number).simplified();
    }
    // Memo, reference number and check number are joined by single spaces; parts that are empty
    // after simplifying are dropped, so no doubled spaces appear.
    refs.removeAll(QString());
    l.reference = refs.join(QLatin1Char(' '));
    if (data.fi_id_valid) {
        // fi_id becomes bankReference, which BankLineKey prefers as the key when it is not empty.
        l.bankReference = QString::fromUtf8(data.fi_id).simplified();
    }
    read->statement.lines.push_back(l);
    return 0;
}

}  // namespace

bool OfxSupported() {
    return true;
}

Statement ReadOfxFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > kMaxStatementBytes) {
        throw StatementError(QStringLiteral("%1: the file is larger than %2 MB")
                                 .arg(name)
                                 .arg(kMaxStatementBytes / (1024 * 1024)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StatementError(
            QStringLiteral("%1: the file cannot be read: %2").arg(path, file.errorString()));
    }
    const QByteArray data = file.readAll();
    file.close();
    // The root tag is recognised only in all upper or all lower case.
    if (!data.contains("<OFX>") && !data.contains("<ofx>")) {
        throw StatementError(QStringLiteral("%1, line 1: this is not an OFX statement").arg(name));
    }
    OfxRead read;
    read.fileName = name;
    read.statement.format = QStringLiteral("OFX");
    // Runs before libofx so a bad amount or date is refused with its own line; it also supplies
    // the line of each transaction for onTransaction.
    read.transactionLines = checkRawText(data, name);
    // Clears libofx's global message flags so it prints nothing while reading.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg =
        ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg =
            ofx_ERROR_msg = false;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_account_cb(context, onAccount, &read);
    // Both callbacks get &read, which lives until after libofx_proc_file returns. The context is
    // freed before any throw below.
    ofx_set_transaction_cb(context, onTransaction, &read);
    const QByteArray local = QFile::encodeName(path);
    // libofx reads the file again by its path, encoded for the local file system, rather than
    // using data; OFX names the format instead of letting it be detected.
    const int rc = libofx_proc_file(context, local.constData(), OFX);
    libofx_free_context(context);
    // A problem found by a callback is reported ahead of any count mismatch.
    if (!read.problem.isEmpty()) {
        throw StatementError(read.problem);
    }
    // libofx reports any departure from the OFX DTD (a missing sign-on block,
    // say) as an error although it reads the transactions; what counts is
    // that every transaction of the text was read.
    (void)rc;
    if (read.transactions != int(read.transactionLines.size())) {
        throw StatementError(
            QStringLiteral("%1, line %2: the OFX statement is malformed (%3 of %4 transactions "
                           "could be read)")
                .arg(name)
                .arg(read.transactionLines.empty() ? 1 : read.transactionLines.back())
                .arg(read.transactions)
                .arg(read.transactionLines.size()));
    }
    return read.statement;
}

#else

bool OfxSupported() {
    return false;
}

// Without libofx this always throws; callers can ask OfxSupported first.
Statement ReadOfxFile(const QString& path) {
    throw StatementError(QStringLiteral("%1: this program was built without OFX support (libofx)")
                             .arg(QFileInfo(path).fileName()));
}

#endif

}  // namespace kelvo
