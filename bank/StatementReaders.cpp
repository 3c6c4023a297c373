/*
 * Turns the bytes of a bank statement into a Statement of lines, or throws StatementError naming
 * the file and a line, so a caller gets either everything or nothing. ReadStatementFile checks the
 * size, reads the bytes and, for Auto, picks a reader through DetectStatementFormat. CAMT.053 is
 * read in one streaming XML pass, and OFX is handed to ReadOfxFile by path. CSV goes through
 * CsvMapping::problem, then SplitCsv, then one StatementLine per row. Every amount passes
 * ParseStatementAmount into whole cents, and every date leaves in the form yyyy/MM/dd.
 */
#include "bank/StatementReaders.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace kelvo {

namespace {

QString where(const QString& fileName, int line) {
    return QStringLiteral("%1, line %2").arg(fileName).arg(line);
}

// Every parse failure goes through here, so each StatementError begins with the file and the line,
// and reading stops at the first fault.
[[noreturn]] void refuse(const QString& fileName, int line, const QString& what) {
    throw StatementError(QStringLiteral("%1: %2").arg(where(fileName, line), what));
}

// Collapses runs of whitespace, newlines included, to single spaces and trims both ends, so names
// and references spread over several lines read as one line.
QString clean(const QString& s) {
    return s.simplified();
}

}  // namespace

// ---- Amounts ----

bool ParseStatementAmount(const QString& given, QChar decimal, QChar thousands, qint64* cents) {
    // A leading sign may be followed by blanks ("- 12.00"), and a trailing minus ("12.00-") also
    // marks a negative amount; a plus sign is simply dropped.
    QString text = given.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    } else if (text.endsWith(QLatin1Char('-'))) {
        negative = true;
        text.chop(1);
    }
    if (text.isEmpty()) {
        return false;
    }
    // The first decimal separator splits the text; a second one lands in the fraction and fails
    // the checks below.
    const qsizetype point = text.indexOf(decimal);
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // A separator with no digits after it ("12.") or with more than two ("1.005") is refused
    // rather than rounded.
    if (point >= 0 && (fraction.isEmpty() || fraction.size() > 2)) {
        return false;
    }
    for (QChar c : fraction) {
        if (!c.isDigit() || c.unicode() > 127) {
            return false;
        }
    }
    // With a thousands separator present, the first group holds one to three digits and every
    // later group exactly three: with ',' as separator, "1,234,567" gives 1234567, while "12,34"
    // is refused. When no separator is set, any grouping character fails the digit check below.
    if (!thousands.isNull() && whole.contains(thousands)) {
        const QStringList groups = whole.split(thousands);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype n = groups[i].size();
            if ((i == 0 && (n < 1 || n > 3)) || (i > 0 && n != 3)) {
                return false;
            }
        }
        whole = groups.join(QString());
    }
    // At most 13 digits before the decimals, so value * 100 stays far below the qint64 limit and
    // cannot overflow.
    if (whole.isEmpty() || whole.size() > 13) {
        return false;
    }
    qint64 value = 0;
    for (QChar c : whole) {
        // Only ASCII 0 to 9 are taken, so a letter, a blank or a stray separator left in the whole
        // part gives false.
        if (c.unicode() < '0' || c.unicode() > '9') {
            return false;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    qint64 fr = 0;
    // The fraction is padded to two digits, so "5" counts as 50 cents: with ',' as decimal and '.'
    // as thousands, "1.234,5" gives whole 1234 and fraction 50, so 123450 cents.
    for (qsizetype i = 0; i < 2; ++i) {
        fr = fr * 10 + (i < fraction.size() ? fraction[i].unicode() - '0' : 0);
    }
    value = value * 100 + fr;
    *cents = negative ? -value : value;
    return true;
}

// ---- CAMT.053 ----

namespace {

// Raw texts of one Ntry, gathered while it is open and parsed only when it closes, so the amount,
// the indicator and the dates may arrive in any order. txs holds one Tx per TxDtls in document
// order, and line is where the Ntry starts, used in messages and as the source line of an unsplit
// entry.
struct CamtEntry {
    int line = 0;
    QString amount;
    QString indicator;  // CRDT / DBIT
    QString bookingDate;
    QString bankRef;
    QString addtl;
    // One TxDtls: its own amount and indicator when given, the counterparty's name and account,
    // and its remittance and reference texts.
    struct Tx {
        int line = 0;
        QString amount;
        QString indicator;
        QString name;
        QString account;
        QStringList unstructured;
        QStringList structured;
        QString endToEnd;
        QString bankRef;
    };
    std::vector<Tx> txs;
};

// Reads the first ten characters as yyyy-MM-dd and allows only a time (T), a zone offset (+ or -)
// or Z after them, so both Dt and DtTm values pass and leave as yyyy/MM/dd.
QString camtDate(const QString& text, const QString& fileName, int line) {
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || (text.size() > 10 && text[10] != QLatin1Char('T') &&
                         text[10] != QLatin1Char('+') && text[10] != QLatin1Char('-') &&
                         text[10] != QLatin1Char('Z'))) {
        refuse(fileName, line,
               QStringLiteral("the date \"%1\" is not a date of the form yyyy-mm-dd").arg(text));
    }
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// CAMT amounts carry no sign, because the direction comes from CdtDbtInd, so a written sign is
// refused and DBIT negates the cents: "12.5" with DBIT gives -1250. No thousands separator is
// accepted, and an empty or unknown indicator is refused after the amount has passed.
qint64 camtAmount(const QString& text, const QString& indicator, const QString& fileName,
                  int line) {
    qint64 cents = 0;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ||
        !ParseStatementAmount(text, QLatin1Char('.'), QChar(), &cents)) {
        refuse(fileName, line,
               QStringLiteral("the amount \"%1\" is not an amount of the form 1234.56 (at most "
                              "two decimals)")
                   .arg(text));
    }
    if (indicator == QLatin1String("DBIT")) {
        return -cents;
    }
    if (indicator != QLatin1String("CRDT")) {
        refuse(fileName, line,
               QStringLiteral("the credit or debit indicator \"%1\" is neither CRDT nor DBIT")
                   .arg(indicator));
    }
    return cents;
}

}  // namespace

// One streaming pass over the XML: path mirrors the open elements, text is routed by the element
// names at its end, and each Ntry becomes one or more lines when it closes.
Statement ReadCamt053(const QByteArray& data, const QString& fileName) {
    if (data.size() > kMaxStatementBytes) {
        throw StatementError(QStringLiteral("%1: the file is larger than %2 MB")
                                 .arg(fileName)
                                 .arg(kMaxStatementBytes / (1024 * 1024)));
    }
    Statement st;
    st.format = QStringLiteral("CAMT.053");
    QXmlStreamReader xml(data);
    QStringList path;
    bool sawDocument = false;
    std::optional<CamtEntry> entry;
    int statements = 0;
    auto line = [&] { return int(xml.lineNumber()); };
    // Matches only the end of the path, so {"Ntry", "Amt"} is true for Ntry/Amt but not for
    // Ntry/NtryDtls/TxDtls/Amt; the inTx test below keeps entry and transaction fields apart.
    auto under = [&](std::initializer_list<const char*> tail) {
        // Whether the path ends with these names.
        if (path.size() < qsizetype(tail.size())) {
            return false;
        }
        qsizetype i = path.size() - qsizetype(tail.size());
        for (const char* n : tail) {
            if (path[i++] != QLatin1String(n)) {
                return false;
            }
        }
        return true;
    };
    // True anywhere inside a TxDtls, however deeply nested.
    auto inTx = [&] { return path.contains(QLatin1String("TxDtls")); };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // A DTD or an entity reference is refused rather than expanded.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            refuse(fileName, line(),
                   QStringLiteral("the file declares a document type or entities, which a bank "
                                  "statement never holds"));
        }
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // Only the root element is checked: it must be Document in a camt.053.001.02 to .08
            // namespace, else nothing further is read.
            if (!sawDocument) {
                const QString ns = xml.namespaceUri().toString();
                static const QRegularExpression camt(QStringLiteral(
                    "^urn:iso:std:iso:20022:tech:xsd:camt\\.053\\.001\\.0([2-8])$"));
                if (name != QLatin1String("Document") || !camt.match(ns).hasMatch()) {
                    refuse(fileName, line(),
                           QStringLiteral("this is not a CAMT.053 bank statement of version "
                                          "001.02 to 001.08"));
                }
                sawDocument = true;
            }
            // Every start tag is pushed, known or not, so under() sees the true nesting.
            path << name;
            // Stmt elements are counted, so the ids come only from the first, and a file with more
            // is refused at the end.
            if (name == QLatin1String("Stmt")) {
                ++statements;
            } else if (name == QLatin1String("Ntry")) {
                entry = CamtEntry();
                entry->line = line();
            } else if (name == QLatin1String("TxDtls") && entry) {
                CamtEntry::Tx tx;
                tx.line = line();
                entry->txs.push_back(tx);
            } else if (name == QLatin1String("Amt") && entry) {
                const QString ccy = xml.attributes().value(QStringLiteral("Ccy")).toString();
                (void)ccy;
            }
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            // An end tag with nothing open ends the loop.
            if (path.isEmpty()) {
                break;
            }
            // The entry is finished at its own Ntry end tag, before the name is popped.
            if (path.last() == QLatin1String("Ntry") && entry) {
                const CamtEntry& e = *entry;
                if (e.amount.isEmpty()) {
                    refuse(fileName, e.line, QStringLiteral("the entry has no amount"));
                }
                if (e.bookingDate.isEmpty()) {
                    refuse(fileName, e.line, QStringLiteral("the entry has no booking date"));
                }
                // The entry amount is checked even when the entry is split, so a bad Amt or
                // CdtDbtInd refuses the file either way.
                const qint64 total = camtAmount(e.amount, e.indicator, fileName, e.line);
                // Split only when there are two or more TxDtls and every one has its own amount.
                // Two TxDtls of 10.00 and 5.00 give two lines, while two TxDtls where one lacks an
                // amount give one line with the entry amount.
                bool split = e.txs.size() > 1;
                for (const auto& tx : e.txs) {
                    split = split && !tx.amount.isEmpty();
                }
                // Builds one line from a transaction, or from the entry alone when tx is null; the
                // date is always the entry's booking date.
                auto lineOf = [&](const CamtEntry::Tx* tx, qint64 cents) {
                    StatementLine l;
                    l.sourceLine = tx ? tx->line : e.line;
                    l.date = e.bookingDate;
                    l.amountCents = cents;
                    if (tx) {
                        l.payer = clean(tx->name);
                        l.payerAccount = clean(tx->account).remove(QLatin1Char(' '));
                        // Structured references (creditor reference, document number) come before
                        // the free text, all joined by spaces.
                        QStringList refs = tx->structured;
                        refs += tx->unstructured;
                        l.reference = clean(refs.join(QLatin1Char(' ')));
                        l.bankReference = clean(tx->bankRef);
                        // Without a transaction AcctSvcrRef the entry's reference is used; on a
                        // split entry the TxDtls line is appended, as in "REF/57", so the lines of
                        // one entry get distinct bank references.
                        if (l.bankReference.isEmpty() && !e.bankRef.isEmpty()) {
                            l.bankReference = clean(e.bankRef) +
                                              (split ? QStringLiteral("/%1").arg(tx->line)
                                                     : QString());
                        }
                        // The last fallback is the end-to-end id, unless it is the NOTPROVIDED
                        // placeholder.
                        if (l.bankReference.isEmpty() && !tx->endToEnd.isEmpty() &&
                            tx->endToEnd != QLatin1String("NOTPROVIDED")) {
                            l.bankReference = clean(tx->endToEnd);
                        }
                    } else {
                        l.bankReference = clean(e.bankRef);
                    }
                    // Empty remittance information falls back to AddtlNtryInf.
                    if (l.reference.isEmpty()) {
                        l.reference = clean(e.addtl);
                    }
                    return l;
                };
                if (split) {
                    for (const auto& tx : e.txs) {
                        // A TxDtls without its own CdtDbtInd takes the entry's direction.
                        const QString ind = tx.indicator.isEmpty() ? e.indicator : tx.indicator;
                        st.lines.push_back(
                            lineOf(&tx, camtAmount(tx.amount, ind, fileName, tx.line)));
                    }
                } else {
                    // Unsplit: the first TxDtls, if any, supplies the party and the references,
                    // while the amount is the entry total.
                    st.lines.push_back(lineOf(e.txs.empty() ? nullptr : &e.txs.front(), total));
                }
                // Clearing the entry sends later text back to statement level until the next Ntry.
                entry.reset();
            }
            // Popped after the Ntry handling, so path.last() above still names the closing
            // element.
            path.removeLast();
            continue;
        }
        if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            const QString text = xml.text().toString().trimmed();
            if (!entry) {
                // The statement id and account are taken only while the Stmt count is one; a
                // second Stmt raises the count and the file is refused below.
                if (statements == 1 && under({"Stmt", "Id"})) {
                    st.statementId = text;
                } else if (statements == 1 && (under({"Stmt", "Acct", "Id", "IBAN"}) ||
                                               under({"Stmt", "Acct", "Id", "Othr", "Id"}))) {
                    // Either an IBAN or an Othr/Id fills bankAccount.
                    st.bankAccount = text;
                }
                continue;
            }
            CamtEntry& e = *entry;
            if (!inTx()) {
                // Entry-level fields. BookgDt always sets the date, and ValDt only while no
                // booking date has been read, so a later BookgDt still replaces it.
                if (under({"Ntry", "Amt"})) {
                    e.amount = text;
                } else if (under({"Ntry", "CdtDbtInd"})) {
                    e.indicator = text;
                } else if (under({"Ntry", "BookgDt", "Dt"}) || under({"Ntry", "BookgDt", "DtTm"})) {
                    e.bookingDate = camtDate(text, fileName, line());
                } else if (under({"Ntry", "ValDt", "Dt"}) && e.bookingDate.isEmpty()) {
                    e.bookingDate = camtDate(text, fileName, line());
                } else if (under({"Ntry", "AcctSvcrRef"})) {
                    e.bankRef = text;
                } else if (under({"Ntry", "AddtlNtryInf"})) {
                    e.addtl = text;
                }
                continue;
            }
            if (e.txs.empty()) {
                continue;
            }
            CamtEntry::Tx& tx = e.txs.back();
            // The counterparty depends on the direction: on a credit the payer is the debtor
            // (Dbtr, DbtrAcct), on a debit the creditor (Cdtr, CdtrAcct). This relies on CdtDbtInd
            // having been read before the TxDtls; an empty indicator picks the debtor side.
            const bool debtorSide = e.indicator != QLatin1String("DBIT");
            const char* party = debtorSide ? "Dbtr" : "Cdtr";
            const char* partyAcct = debtorSide ? "DbtrAcct" : "CdtrAcct";
            // Only the first amount found in a TxDtls is kept, whether it stands directly in
            // TxDtls or under AmtDtls/TxAmt.
            if (under({"TxDtls", "Amt"}) || under({"TxDtls", "AmtDtls", "TxAmt", "Amt"})) {
                if (tx.amount.isEmpty()) {
                    tx.amount = text;
                }
            } else if (under({"TxDtls", "CdtDbtInd"})) {
                tx.indicator = text;
            } else if (under({"RltdPties", party, "Nm"}) ||
                       under({"RltdPties", party, "Pty", "Nm"})) {
                tx.name = text;
            } else if (under({"RltdPties", partyAcct, "Id", "IBAN"}) ||
                       under({"RltdPties", partyAcct, "Id", "Othr", "Id"})) {
                tx.account = text;
            } else if (under({"RmtInf", "Ustrd"})) {
                tx.unstructured << text;
            } else if (under({"RmtInf", "Strd", "CdtrRefInf", "Ref"}) ||
                       under({"RmtInf", "Strd", "RfrdDocInf", "Nb"})) {
                tx.structured << text;
            } else if (under({"Refs", "EndToEndId"})) {
                tx.endToEnd = text;
            } else if (under({"Refs", "AcctSvcrRef"})) {
                tx.bankRef = text;
            }
        }
    }
    // A malformed document is refused even after entries were read, so nothing of it is returned.
    if (xml.hasError()) {
        refuse(fileName, line(),
               QStringLiteral("the XML is malformed: %1").arg(xml.errorString()));
    }
    // Empty input, or input whose root element was never seen, ends here.
    if (!sawDocument) {
        refuse(fileName, 1, QStringLiteral("the file holds no CAMT.053 statement"));
    }
    if (statements > 1) {
        // One statement per import keeps the account and the numbering clear.
        refuse(fileName, 1,
               QStringLiteral("the file holds %1 statements; import one statement at a time")
                   .arg(statements));
    }
    // A valid document without any Ntry gives a statement with no lines.
    return st;
}

// ---- CSV ----

QString CsvMapping::toText() const {
    // Each separator is stored as its decimal character code, so characters such as ';' or '='
    // cannot break the key=value;... form: a ';' delimiter is written as delimiter=59, and an
    // unset thousands separator as an empty value.
    QStringList parts;
    auto ch = [](QChar c) { return c.isNull() ? QString() : QString::number(c.unicode()); };
    parts << QStringLiteral("delimiter=%1").arg(ch(delimiter))
          << QStringLiteral("header=%1").arg(header ? 1 : 0)
          << QStringLiteral("decimal=%1").arg(ch(decimal))
          << QStringLiteral("thousands=%1").arg(ch(thousands))
          << QStringLiteral("date=%1").arg(dateFormat)
          << QStringLiteral("latin1=%1").arg(latin1 ? 1 : 0)
          << QStringLiteral("cDate=%1").arg(dateColumn)
          << QStringLiteral("cAmount=%1").arg(amountColumn)
          << QStringLiteral("cCredit=%1").arg(creditColumn)
          << QStringLiteral("cDebit=%1").arg(debitColumn)
          << QStringLiteral("cPayer=%1").arg(payerColumn)
          << QStringLiteral("cReference=%1").arg(referenceColumn)
          << QStringLiteral("cPayerAccount=%1").arg(payerAccountColumn)
          << QStringLiteral("cBalance=%1").arg(balanceColumn);
    return parts.join(QLatin1Char(';'));
}

// Reads the toText form back. Parts without '=' or with an empty key are skipped, and for a
// repeated key the last one wins.
CsvMapping CsvMapping::fromText(const QString& name, const QString& text) {
    CsvMapping m;
    m.name = name;
    QHash<QString, QString> v;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0) {
            v.insert(part.left(eq), part.mid(eq + 1));
        }
    }
    // A missing key keeps the given default, while a present but empty value means no character,
    // so "thousands=" gives no thousands separator.
    auto ch = [&](const char* key, QChar fallback) {
        if (!v.contains(QLatin1String(key))) {
            return fallback;
        }
        const QString s = v.value(QLatin1String(key));
        return s.isEmpty() ? QChar() : QChar(char16_t(s.toUShort()));
    };
    // A missing or non-numeric value reads as 0, which for a column means it is not in the file.
    auto num = [&](const char* key) { return v.value(QLatin1String(key)).toInt(); };
    m.delimiter = ch("delimiter", QLatin1Char(','));
    // The header row is assumed unless the key is present with a value other than 1.
    m.header = v.value(QStringLiteral("header"), QStringLiteral("1")) == QLatin1String("1");
    m.decimal = ch("decimal", QLatin1Char('.'));
    m.thousands = ch("thousands", QChar());
    // A missing date key keeps the default yyyy/MM/dd.
    m.dateFormat = v.value(QStringLiteral("date"), m.dateFormat);
    m.latin1 = num("latin1") == 1;
    m.dateColumn = num("cDate");
    m.amountColumn = num("cAmount");
    m.creditColumn = num("cCredit");
    m.debitColumn = num("cDebit");
    m.payerColumn = num("cPayer");
    m.referenceColumn = num("cReference");
    m.payerAccountColumn = num("cPayerAccount");
    m.balanceColumn = num("cBalance");
    return m;
}

QString CsvMapping::problem() const {
    if (dateColumn <= 0) {
        return QStringLiteral("The mapping needs the date column.");
    }
    // Any one of the amount, credit or debit columns is enough, so a mapping with only a debit
    // column passes.
    if (amountColumn <= 0 && creditColumn <= 0 && debitColumn <= 0) {
        return QStringLiteral("The mapping needs the amount column, or the credit and debit "
                              "columns.");
    }
    if (decimal != QLatin1Char('.') && decimal != QLatin1Char(',')) {
        return QStringLiteral("The decimal separator must be a point or a comma.");
    }
    // An unset thousands separator is null and never equals the decimal, so only a real clash is
    // reported.
    if (decimal == thousands || decimal == delimiter) {
        return QStringLiteral("The decimal separator must differ from the thousands separator "
                              "and the delimiter.");
    }
    // The format must turn the sample date into text and read it back unchanged, so a format
    // missing the year, month or day, or one QDate::fromString cannot parse, is refused.
    const QDate sample(2011, 6, 2);
    if (dateFormat.isEmpty() || QDate::fromString(sample.toString(dateFormat), dateFormat) != sample) {
        return QStringLiteral("The mapping needs a date form such as dd/MM/yyyy.");
    }
    return {};
}

// Quote-aware splitting: a field that starts with a quote may hold delimiters, newlines and
// doubled quotes, and each row is tagged with the line it begins on.
std::vector<QStringList> SplitCsv(const QByteArray& data, const QString& fileName, QChar delimiter,
                                  bool latin1, std::vector<int>* rowLines) {
    if (data.size() > kMaxStatementBytes) {
        throw StatementError(QStringLiteral("%1: the file is larger than %2 MB")
                                 .arg(fileName)
                                 .arg(kMaxStatementBytes / (1024 * 1024)));
    }
    QString text;
    // Latin-1 maps every byte to a character and cannot fail; UTF-8 is checked, so a wrong
    // encoding is reported instead of being read as garbled text.
    if (latin1) {
        text = QString::fromLatin1(data);
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(data);
        if (decoder.hasError()) {
            // The line of the first byte that is not UTF-8.
            int line = 1;
            // Decodes each newline-separated piece on its own; a newline byte never occurs inside
            // a multibyte UTF-8 sequence, so the first piece that fails holds the bad byte, and
            // line counts the pieces before it.
            for (const QByteArray& part : data.split('\n')) {
                QStringDecoder probe(QStringDecoder::Utf8);
                (void)QString(probe.decode(part));
                if (probe.hasError()) {
                    break;
                }
                ++line;
            }
            refuse(fileName, line,
                   QStringLiteral("the text is not UTF-8; choose Latin-1 in the mapping if the "
                                  "bank writes that"));
        }
        // A UTF-8 byte-order mark would otherwise become part of the first field.
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
    }
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    // quoted is true inside quotes; wasQuoted marks the current field as quoted, so endField keeps
    // its spaces.
    bool quoted = false;
    bool wasQuoted = false;
    int line = 1;
    int rowLine = 1;
    // Unquoted fields are trimmed; quoted ones are kept as written.
    auto endField = [&] {
        row << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A row of one empty field is a blank line and is dropped together with its line number,
        // so rows and rowLines stay aligned.
        const bool blank = row.size() == 1 && row.first().isEmpty();
        if (!blank) {
            rows.push_back(row);
            if (rowLines) {
                rowLines->push_back(rowLine);
            }
        }
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote and a lone quote ends the quoted
            // part; everything else, newlines included, is kept.
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Lines are counted inside quotes too, so later rows still report their true line.
                if (c == QLatin1Char('\n')) {
                    ++line;
                }
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start, blanks before it allowed; a quote later
        // in an unquoted field is kept as an ordinary character.
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            field.clear();
        } else if (c == delimiter) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endRow();
            ++line;
            rowLine = line;
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // An open quote at the end of the text is reported at the line where its row began.
    if (quoted) {
        refuse(fileName, rowLine, QStringLiteral("a quoted field is not closed"));
    }
    // The last row is kept even when the file does not end in a newline.
    if (!field.isEmpty() || !row.isEmpty()) {
        endRow();
    }
    return rows;
}

// Checks the mapping first, so a bad mapping fails before the file is split, then makes one line
// per row after the optional header row.
Statement ReadCsvStatement(const QByteArray& data, const QString& fileName,
                           const CsvMapping& mapping) {
    const QString problem = mapping.problem();
    if (!problem.isEmpty()) {
        throw StatementError(QStringLiteral("%1: %2").arg(fileName, problem));
    }
    std::vector<int> lines;
    const std::vector<QStringList> rows =
        SplitCsv(data, fileName, mapping.delimiter, mapping.latin1, &lines);
    Statement st;
    st.format = QStringLiteral("CSV");
    const QString form = mapping.dateFormat;
    // With header set, the first non-blank row is skipped whatever it holds.
    for (size_t r = mapping.header ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const int line = lines[r];
        // Columns count from 1; 0, or a column past the row's end, reads as empty.
        auto field = [&](int column) {
            return column > 0 && column <= row.size() ? row[column - 1].trimmed() : QString();
        };
        // An empty cell gives 0 cents rather than an error, so a credit or debit row may leave one
        // side blank; a non-empty cell that does not parse refuses the file.
        auto amountOf = [&](int column, const char* what) -> qint64 {
            const QString t = field(column);
            if (t.isEmpty()) {
                return 0;
            }
            qint64 cents = 0;
            if (!ParseStatementAmount(t, mapping.decimal, mapping.thousands, &cents)) {
                refuse(fileName, line,
                       QStringLiteral("the %1 \"%2\" is not an amount such as %3 (at most two "
                                      "decimals)")
                           .arg(QLatin1String(what), t,
                                mapping.decimal == QLatin1Char(',')
                                    ? QStringLiteral("1234,56")
                                    : QStringLiteral("1234.56")));
            }
            return cents;
        };
        // Only the date column's presence is checked; other columns past the row's end read as
        // empty.
        if (row.size() < mapping.dateColumn) {
            refuse(fileName, line,
                   QStringLiteral("the row has %1 columns; the mapping reads column %2")
                       .arg(row.size())
                       .arg(mapping.dateColumn));
        }
        const QString dateText = field(mapping.dateColumn);
        const QDate d = QDate::fromString(dateText, form);
        if (!d.isValid()) {
            refuse(fileName, line,
                   QStringLiteral("the date \"%1\" is not a date of the form %2")
                       .arg(dateText, form.toLower()));
        }
        StatementLine l;
        l.sourceLine = line;
        l.date = d.toString(QStringLiteral("yyyy/MM/dd"));
        // A single amount column keeps its written sign and must not be empty.
        if (mapping.amountColumn > 0) {
            if (field(mapping.amountColumn).isEmpty()) {
                refuse(fileName, line, QStringLiteral("the row has no amount"));
            }
            l.amountCents = amountOf(mapping.amountColumn, "amount");
        } else {
            // With credit and debit columns the sign comes from the column, not the text: a credit
            // of 12.50 gives 1250, and a debit written 12.50 or -12.50 gives -1250. Both filled is
            // refused; both empty gives a line of 0.
            const qint64 credit = amountOf(mapping.creditColumn, "credit");
            const qint64 debit = amountOf(mapping.debitColumn, "debit");
            if (credit != 0 && debit != 0) {
                refuse(fileName, line, QStringLiteral("the row has both a credit and a debit"));
            }
            l.amountCents = credit != 0 ? qAbs(credit) : -qAbs(debit);
        }
        // The balance is parsed only so that a malformed value refuses the row; the number itself
        // is not kept.
        if (mapping.balanceColumn > 0) {
            (void)amountOf(mapping.balanceColumn, "balance");
        }
        l.payer = clean(field(mapping.payerColumn));
        l.reference = clean(field(mapping.referenceColumn));
        // Spaces are removed from the account, so a number written in groups becomes one string.
        l.payerAccount = clean(field(mapping.payerAccountColumn)).remove(QLatin1Char(' '));
        st.lines.push_back(l);
    }
    return st;
}

// ---- Files ----

StatementFormat DetectStatementFormat(const QByteArray& head) {
    // Only the first 4096 bytes are looked at, and a UTF-8 byte-order mark is cut before testing.
    QByteArray h = head.left(4096);
    if (h.startsWith("\xEF\xBB\xBF")) {
        h.remove(0, 3);
    }
    const QByteArray t = h.trimmed();
    // OFX is tested first: an OFX 2.x file is XML and also starts with <?xml, so its <?OFX or
    // <OFX> marker has to decide before the CAMT test.
    if (t.startsWith("OFXHEADER") || h.contains("<OFX>") || h.contains("<?OFX")) {
        return StatementFormat::Ofx;
    }
    if (t.startsWith("<?xml") || t.startsWith("<Document")) {
        return StatementFormat::Camt;
    }
    return StatementFormat::Csv;
}

Statement ReadStatementFile(const QString& path, StatementFormat format,
                            const CsvMapping* mapping) {
    // Messages use the bare file name, except for a missing or unreadable file, whose message
    // names the full path.
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        throw StatementError(QStringLiteral("%1: there is no such file").arg(path));
    }
    // The size is checked before any byte is read.
    if (file.size() > kMaxStatementBytes) {
        throw StatementError(QStringLiteral("%1: the file is larger than %2 MB")
                                 .arg(name)
                                 .arg(kMaxStatementBytes / (1024 * 1024)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StatementError(
            QStringLiteral("%1: the file cannot be read: %2").arg(path, file.errorString()));
    }
    // At most one byte past the limit is read, so a file that grew after the size check still
    // exceeds kMaxStatementBytes and is refused by the CAMT or CSV reader's own check.
    const QByteArray data = file.read(kMaxStatementBytes + 1);
    file.close();
    // Auto is resolved from the bytes just read.
    if (format == StatementFormat::Auto) {
        format = DetectStatementFormat(data);
    }
    switch (format) {
        case StatementFormat::Camt:
            return ReadCamt053(data, name);
        case StatementFormat::Ofx:
            // OFX is read again from the path, not from data.
            return ReadOfxFile(path);
        case StatementFormat::Csv:
        // Auto no longer occurs after detection; it shares the CSV path.
        case StatementFormat::Auto:
            break;
    }
    // A CSV statement cannot be read without a mapping, so a null pointer is refused here.
    if (!mapping) {
        throw StatementError(
            QStringLiteral("%1: a CSV statement needs a column mapping").arg(name));
    }
    return ReadCsvStatement(data, name, *mapping);
}

}  // namespace kelvo
