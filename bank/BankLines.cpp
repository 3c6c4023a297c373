/*
 * Matches bank-statement lines to owners and turns accepted lines into receipts. ImportStatement
 * gives each line a key, skips keys already stored for the account, asks a PaymentMatcher for a
 * proposal and stores new lines as Open or Ignored. OpenBankLines rereads the Open lines and
 * matches them again with a new PaymentMatcher. PostBankLines posts chosen lines as receipts in
 * one transaction and records each payer's account and name in tBankPayer. PaymentMatcher reads
 * those rows, with owners and invoices, once in its constructor, and match works only on that
 * snapshot.
 */
#include "bank/BankLines.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include "common/Money.h"
#include "common/Session.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"
#include "ledger/Receipts.h"

namespace kelvo {

// None, and any value not listed, gives an empty text.
QString ConfidenceText(MatchConfidence c) {
    switch (c) {
        case MatchConfidence::High:
            return QStringLiteral("High");
        case MatchConfidence::Medium:
            return QStringLiteral("Medium");
        case MatchConfidence::Low:
            return QStringLiteral("Low");
        case MatchConfidence::None:
            break;
    }
    return {};
}

// Commas every three digits of the whole part, two decimals: -123456 gives a = 123456, whole
// "1234" becomes "1,234", result "-1,234.56"; 5 gives "0.05".
QString CentsText(qint64 cents) {
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    QString whole = QString::number(a / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, QLatin1Char(','));
    }
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// ---- Matching ----

QString PaymentMatcher::normalName(const QString& name) {
    // NFKD splits accents off letters as non-spacing marks, which are dropped without a break, so
    // "Müller" becomes "muller". Any other character that is not an ASCII letter or digit marks a
    // word break, written as one space and only between words: "  O'Brien & Co." gives "o brien
    // co".
    const QString decomposed = name.normalized(QString::NormalizationForm_KD).toLower();
    QString out;
    bool space = false;
    for (QChar c : decomposed) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            if (space && !out.isEmpty()) {
                out += QLatin1Char(' ');
            }
            space = false;
            out += c;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            space = true;
        }
    }
    return out;
}

QString PaymentMatcher::normalAccount(const QString& account) {
    QString out;
    // Uppercases and keeps only letters and digits: "gb12 abcd-0001" gives "GB12ABCD0001".
    for (QChar c : account.toUpper()) {
        if (c.isLetterOrNumber()) {
            out += c;
        }
    }
    return out;
}

PaymentMatcher::PaymentMatcher(Database& db) {
    {
        // Each owner's surname is kept normalised for comparison, and the display is "Surname,
        // First" or the surname alone. m_ownerIndex maps an owner id to its position in m_owners.
        // A month invoice number above zero also points at its owner, with a total of 0.
        Query q(db, QStringLiteral("SELECT OwnerIR, strSurname, strFName, dblClosingBalance, "
                                   "lngMonthInvNo FROM tOwner ORDER BY OwnerIR"));
        q.exec();
        while (q.next()) {
            Owner o;
            o.id = q.lng(0);
            o.surname = normalName(q.str(1));
            o.display = q.str(2).trimmed().isEmpty()
                            ? q.str(1).trimmed()
                            : QStringLiteral("%1, %2").arg(q.str(1).trimmed(), q.str(2).trimmed());
            o.closingCents = ToCents(q.dbl(3));
            m_ownerIndex.insert(o.id, m_owners.size());
            if (q.lng(4) > 0) {
                m_invoices.insert(q.lng(4), {o.id, 0});
            }
            m_owners.push_back(o);
        }
    }
    {
        // A number already entered from tOwner is replaced here, since QHash::insert overwrites.
        // Invoice totals are kept per owner for amount matching; an invoice of an unknown owner
        // stays in m_invoices but match refuses it.
        Query q(db, QStringLiteral("SELECT lngInvoiceNo, refOwnerID, dblClosingBalance FROM "
                                   "tInvoice ORDER BY InvoiceIR"));
        q.exec();
        while (q.next()) {
            const qint64 owner = q.lng(1);
            const qint64 total = ToCents(q.dbl(2));
            if (q.lng(0) > 0) {
                m_invoices.insert(q.lng(0), {owner, total});
            }
            if (auto it = m_ownerIndex.constFind(owner); it != m_ownerIndex.cend()) {
                m_owners[*it].invoiceTotals.push_back(total);
            }
        }
    }
    {
        // Rows for owners no longer present are skipped; a later row with the same account or name
        // replaces an earlier one.
        Query q(db, QStringLiteral("SELECT strPayerAccount, strPayer, refOwnerID FROM tBankPayer "
                                   "ORDER BY BankPayerIR"));
        q.exec();
        while (q.next()) {
            if (!m_ownerIndex.contains(q.lng(2))) {
                continue;
            }
            if (!q.str(0).isEmpty()) {
                m_payerAccounts.insert(q.str(0), q.lng(2));
            }
            if (!q.str(1).isEmpty()) {
                m_payerNames.insert(q.str(1), q.lng(2));
            }
        }
    }
}

QString PaymentMatcher::ownerName(qint64 ownerId) const {
    const auto it = m_ownerIndex.constFind(ownerId);
    return it == m_ownerIndex.cend() ? QString() : m_owners[*it].display;
}

namespace {

// Levenshtein distance kept in two rows, taking time proportional to |a|·|b|: "smith" against
// "smyth" gives 1.
int editDistance(const QString& a, const QString& b) {
    std::vector<int> prev(size_t(b.size()) + 1), cur(size_t(b.size()) + 1);
    for (size_t j = 0; j <= size_t(b.size()); ++j) {
        prev[j] = int(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            cur[size_t(j)] = std::min({prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1,
                                       prev[size_t(j - 1)] + cost});
        }
        std::swap(prev, cur);
    }
    return prev[size_t(b.size())];
}

}  // namespace

bool PaymentMatcher::nameClose(const QString& payer, const Owner& owner) const {
    // The payer must already be normalised, so words are separated by single spaces. Surnames
    // under two letters never match. Surnames of two to four letters match only as a whole word: "
    // j smith " contains " smith ". From five letters, any payer word of at least four letters,
    // within one letter of the surname's length and one edit of it, also matches.
    if (owner.surname.size() < 2 || payer.isEmpty()) {
        return false;
    }
    const QString padded = QLatin1Char(' ') + payer + QLatin1Char(' ');
    if (padded.contains(QLatin1Char(' ') + owner.surname + QLatin1Char(' '))) {
        return true;
    }
    if (owner.surname.size() < 5) {
        return false;
    }
    for (const QString& word : payer.split(QLatin1Char(' '))) {
        if (word.size() >= 4 && qAbs(word.size() - owner.surname.size()) <= 1 &&
            editDistance(word, owner.surname) <= 1) {
            return true;
        }
    }
    return false;
}

MatchProposal PaymentMatcher::match(const StatementLine& line) const {
    MatchProposal p;
    // Zero and negative amounts are never matched to an owner.
    if (line.amountCents <= 0) {
        p.reason = QStringLiteral("Money out");
        return p;
    }
    // Numbers in the reference: an invoice number, or the account number as
    // the invoice prints it (five digits, leading zeros) or after "acc".
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    // Anchored at the end of the text before a number: in "Acc no: 123" the text before 123 is
    // "Acc no: ", which matches, so 123 is read as an account number.
    static const QRegularExpression accountWord(
        QStringLiteral("(?:acc(?:oun)?t?|a/c|acct)\\s*(?:no\\.?|number|nr\\.?)?\\s*[:#]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    qint64 invoiceOwner = 0;
    qint64 invoiceNo = 0;
    qint64 accountOwner = 0;
    QString accountText;
    for (auto it = number.globalMatch(line.reference); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured(1);
        // Runs of more than nine digits are read neither as invoices nor as accounts.
        if (digits.size() > 9) {
            continue;
        }
        const qint64 value = digits.toLongLong();
        // "00042" is in account form; if 42 is an owner id it becomes the account owner, and only
        // the first such number counts. A number in account form that names no owner is still
        // tried as an invoice.
        const bool accountForm =
            (digits.size() == 5 && digits.startsWith(QLatin1Char('0'))) ||
            accountWord.match(line.reference.left(m.capturedStart())).hasMatch();
        if (accountForm && !accountOwner && m_ownerIndex.contains(value)) {
            accountOwner = value;
            accountText = digits;
            continue;
        }
        // The first number that is the invoice of a known owner wins.
        if (!invoiceOwner && value > 0) {
            const auto inv = m_invoices.constFind(value);
            if (inv != m_invoices.cend() && m_ownerIndex.contains(inv->first)) {
                invoiceOwner = inv->first;
                invoiceNo = value;
            }
        }
    }
    // An invoice and an account naming different owners give no owner and no confidence.
    if (invoiceOwner && accountOwner && invoiceOwner != accountOwner) {
        p.reason = QStringLiteral("Invoice %1 and account number %2 name different owners")
                       .arg(invoiceNo)
                       .arg(accountText);
        return p;
    }
    // Evidence is taken in order: invoice, then account number, then a known payer account, then a
    // known payer name. Only these four set confident; matches by amount or name never do.
    if (invoiceOwner) {
        p.ownerId = invoiceOwner;
        p.reason = QStringLiteral("Invoice %1 in the reference").arg(invoiceNo);
        p.confidence = MatchConfidence::High;
        p.confident = true;
        return p;
    }
    if (accountOwner) {
        p.ownerId = accountOwner;
        p.reason = QStringLiteral("Account number %1 in the reference").arg(accountText);
        p.confidence = MatchConfidence::High;
        p.confident = true;
        return p;
    }
    // Normalised the same way PostBankLines stores it in tBankPayer, so the lookup finds it.
    const QString account = normalAccount(line.payerAccount);
    if (!account.isEmpty()) {
        if (auto it = m_payerAccounts.constFind(account); it != m_payerAccounts.cend()) {
            p.ownerId = *it;
            p.reason = QStringLiteral("Payer's account known from an earlier payment");
            p.confidence = MatchConfidence::High;
            p.confident = true;
            return p;
        }
    }
    const QString payer = normalName(line.payer);
    if (!payer.isEmpty()) {
        if (auto it = m_payerNames.constFind(payer); it != m_payerNames.cend()) {
            p.ownerId = *it;
            p.reason = QStringLiteral("Payer's name known from an earlier payment");
            p.confidence = MatchConfidence::Medium;
            p.confident = true;
            return p;
        }
    }
    // The amount of a balance or an invoice, from a payer whose name is close
    // to the owner's surname; else the name alone when one owner has it.
    std::vector<const Owner*> byName;
    // nameClose refuses an empty payer, so a line without a payer name ends as "No match".
    for (const Owner& o : m_owners) {
        if (!nameClose(payer, o)) {
            continue;
        }
        byName.push_back(&o);
    }
    const Owner* byAmount = nullptr;
    int amountMatches = 0;
    QString amountReason;
    for (const Owner* o : byName) {
        // The closing balance is tried before the invoices, so an owner counts once even when both
        // equal the amount.
        if (o->closingCents == line.amountCents) {
            byAmount = o;
            ++amountMatches;
            amountReason = QStringLiteral("Amount equals the closing balance; payer's name is "
                                          "close to the surname");
        } else if (std::find(o->invoiceTotals.begin(), o->invoiceTotals.end(),
                             line.amountCents) != o->invoiceTotals.end()) {
            byAmount = o;
            ++amountMatches;
            amountReason = QStringLiteral("Amount equals an invoice total; payer's name is "
                                          "close to the surname");
        }
    }
    // Only one name-close owner holding the amount is taken; two or more fall through to the
    // checks below.
    if (amountMatches == 1) {
        p.ownerId = byAmount->id;
        p.reason = amountReason;
        p.confidence = MatchConfidence::Medium;
        return p;
    }
    // With two amount matches byName has at least two owners, so the reason names how many owners
    // the name fits.
    if (byName.size() == 1) {
        p.ownerId = byName.front()->id;
        p.reason = QStringLiteral("Payer's name only");
        p.confidence = MatchConfidence::Low;
        return p;
    }
    p.reason = byName.empty() ? QStringLiteral("No match")
                              : QStringLiteral("The name fits %1 owners").arg(byName.size());
    return p;
}

// ---- Import ----

QString BankLineKey(const StatementLine& line, int occurrence) {
    // A bank reference is the key itself, cut to 80 characters. Without one, the key is "#" and
    // the first 40 hex digits of SHA-256 over date, cents, simplified reference, simplified payer
    // and occurrence, so identical lines differ only by occurrence.
    if (!line.bankReference.isEmpty()) {
        return line.bankReference.left(80);
    }
    const QString text = QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(line.date)
                             .arg(line.amountCents)
                             .arg(line.reference.simplified(), line.payer.simplified())
                             .arg(occurrence);
    return QStringLiteral("#") +
           QString::fromLatin1(
               QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

ImportResult ImportStatement(Database& db, const Statement& statement, const QString& fileName,
                             bool dryRun) {
    ImportResult result;
    const QString account = statement.bankAccount.left(64);
    const PaymentMatcher matcher(db);
    const QString today = DateText(Today());
    std::vector<std::pair<QString, const StatementLine*>> keyed;
    QHash<QString, int> seen;
    // Repeats within one statement are numbered from 0 for each import, so importing the same file
    // again yields the same keys. Without a bank reference the nth identical line gets occurrence
    // n; with one, repeats become "ABC", "ABC/1", "ABC/2".
    for (const StatementLine& l : statement.lines) {
        QString key;
        if (l.bankReference.isEmpty()) {
            const QString base = BankLineKey(l, 0);
            const int n = seen.value(base, 0);
            seen.insert(base, n + 1);
            key = n == 0 ? base : BankLineKey(l, n);
        } else {
            const int n = seen.value(l.bankReference, 0);
            seen.insert(l.bankReference, n + 1);
            key = n == 0 ? BankLineKey(l, 0) : QStringLiteral("%1/%2").arg(l.bankReference).arg(n);
        }
        keyed.emplace_back(key.left(80), &l);
    }
    // A dry run opens no transaction and inserts nothing, but still looks up earlier lines,
    // matches and fills result.lines; statementId keeps its default.
    std::optional<Transaction> tx;
    if (!dryRun) {
        tx.emplace(db);
    }
    int newLines = 0;
    int proposed = 0;
    int unmatched = 0;
    int ignored = 0;
    std::vector<std::pair<BankLine, QString>> toStore;
    for (const auto& [key, l] : keyed) {
        Query q(db, QStringLiteral("SELECT dteImported FROM tBankLine WHERE strBankAccount = ? "
                                   "AND strLineKey = ?"),
                {account, key});
        q.exec();
        // An already imported line is counted, and the earliest import date, compared as text, is
        // kept for the message.
        if (q.next()) {
            ++result.already;
            const QString when = q.str(0);
            if (result.alreadyDate.isEmpty() || when < result.alreadyDate) {
                result.alreadyDate = when;
            }
            continue;
        }
        BankLine b;
        b.line = *l;
        b.proposal = matcher.match(*l);
        // Money out is stored as Ignored, with the matcher's reason "Money out".
        b.status = l->amountCents > 0 ? QStringLiteral("Open") : QStringLiteral("Ignored");
        if (l->amountCents <= 0) {
            ++ignored;
        } else if (b.proposal.ownerId) {
            ++proposed;
        } else {
            ++unmatched;
        }
        ++newLines;
        toStore.emplace_back(b, key);
    }
    if (!dryRun) {
        // The statement row is written first so each line can refer to its id. lngLines counts
        // only the new lines.
        result.statementId = insertRow(
            db, QStringLiteral("tBankStatement"),
            {{"strBankAccount", account},
             {"strStatementID", statement.statementId.left(64)},
             {"strFormat", statement.format},
             {"strFile", fileName.left(255)},
             {"strUser", SessionUser().left(15)},
             {"dteDate", today},
             {"dteStamp", QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))},
             {"lngLines", newLines},
             {"lngAlready", result.already}});
        // The bindings are references, so each stored line keeps its new id in toStore.
        for (auto& [b, key] : toStore) {
            b.id = insertRow(
                db, QStringLiteral("tBankLine"),
                {{"refBankStatementID", result.statementId},
                 {"strBankAccount", account},
                 {"strLineKey", key},
                 {"dteDate", b.line.date},
                 {"lngAmountCents", b.line.amountCents},
                 {"strPayer", b.line.payer.left(140)},
                 {"strPayerAccount", b.line.payerAccount.left(64)},
                 {"strReference", b.line.reference.left(255)},
                 {"strBankRef", b.line.bankReference.left(80)},
                 {"strStatus", b.status},
                 {"refOwnerID", b.proposal.ownerId ? QVariant(b.proposal.ownerId) : QVariant()},
                 {"strReason", b.proposal.reason.left(120)},
                 {"intConfidence", int(b.proposal.confidence)},
                 {"dteImported", today}});
        }
        tx->commit();
    }
    // After a dry run the lines keep their default id.
    for (auto& [b, key] : toStore) {
        result.lines.push_back(b);
    }
    QStringList said;
    if (newLines == 0) {
        said << QStringLiteral("No new lines%1.").arg(dryRun ? QStringLiteral(" would be imported")
                                                             : QStringLiteral(" were imported"));
    } else {
        said << QStringLiteral("%1 %2 %3: %4 with a proposed owner, %5 unmatched, %6 ignored "
                               "(money out).")
                    .arg(newLines)
                    .arg(newLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                    .arg(dryRun ? QStringLiteral("would be imported")
                                : (newLines == 1 ? QStringLiteral("was imported")
                                                 : QStringLiteral("were imported")))
                    .arg(proposed)
                    .arg(unmatched)
                    .arg(ignored);
    }
    if (result.already > 0) {
        said << (result.already == 1
                     ? QStringLiteral("1 line was already imported on %1.").arg(result.alreadyDate)
                     : QStringLiteral("%1 lines were already imported on %2.")
                           .arg(result.already)
                           .arg(result.alreadyDate));
    }
    result.message = said.join(QLatin1Char(' '));
    return result;
}

namespace {

BankLine readLine(const Query& q, const PaymentMatcher* matcher) {
    BankLine b;
    b.id = q.lng(0);
    b.line.date = q.str(1);
    b.line.amountCents = q.lng(2);
    b.line.payer = q.str(3);
    b.line.payerAccount = q.str(4);
    b.line.reference = q.str(5);
    b.line.bankReference = q.str(6);
    b.status = q.str(7);
    b.proposal.ownerId = q.lng(8);
    b.proposal.reason = q.str(9);
    // The stored confidence is clamped to 0 to 3 before it becomes a MatchConfidence.
    b.proposal.confidence = MatchConfidence(std::clamp<qint64>(q.lng(10), 0, 3));
    (void)matcher;
    return b;
}

// The column order is the one readLine reads by index.
const char* kLineColumns =
    "BankLineIR, dteDate, lngAmountCents, strPayer, strPayerAccount, strReference, strBankRef, "
    "strStatus, refOwnerID, strReason, intConfidence";

}  // namespace

std::vector<BankLine> OpenBankLines(Database& db) {
    // Proposals are made again: a payer confirmed since the import counts.
    const PaymentMatcher matcher(db);
    std::vector<BankLine> lines;
    Query q(db, QStringLiteral("SELECT %1 FROM tBankLine WHERE strStatus = 'Open' "
                               "ORDER BY dteDate, BankLineIR")
                    .arg(QLatin1String(kLineColumns)));
    q.exec();
    while (q.next()) {
        BankLine b = readLine(q, &matcher);
        b.proposal = matcher.match(b.line);
        lines.push_back(b);
    }
    return lines;
}

// ---- Posting ----

BankPostResult PostBankLines(Database& db, const std::vector<PostLine>& lines,
                             const QDate& fallbackDate) {
    BankPostResult result;
    // An empty list counts as success, with a message.
    if (lines.empty()) {
        result.ok = true;
        result.message = QStringLiteral("No lines were posted: none is accepted.");
        return result;
    }
    if (!ReceiptsAccount(db)) {
        result.message = NoReceiptsAccountMessage();
        return result;
    }
    // The open month is read once, before any receipt is posted.
    const OpenMonthInfo month = OpenMonth(db);
    // Each refusal below returns before tx.commit(), so no line of the batch is committed.
    Transaction tx(db);
    QSet<qint64> done;
    for (const PostLine& p : lines) {
        Query q(db, QStringLiteral("SELECT %1 FROM tBankLine WHERE BankLineIR = ?")
                        .arg(QLatin1String(kLineColumns)),
                {p.lineId});
        q.exec();
        if (!q.next()) {
            result.message = QStringLiteral("Nothing was posted: bank line %1 does not exist.")
                                 .arg(p.lineId);
            return result;
        }
        const BankLine b = readLine(q, nullptr);
        // A line posted earlier in the same list is refused, whether through done or through its
        // updated status.
        if (b.status != QLatin1String("Open") || done.contains(p.lineId)) {
            result.message =
                QStringLiteral("Nothing was posted: the line of %1 from %2 (%3) is %4, not open.")
                    .arg(b.line.date, b.line.payer, CentsText(b.line.amountCents),
                         b.status == QLatin1String("Open") ? QStringLiteral("given twice")
                                                           : b.status.toLower());
            return result;
        }
        if (b.line.amountCents <= 0) {
            result.message = QStringLiteral("Nothing was posted: the line of %1 (%2) is money out.")
                                 .arg(b.line.date, CentsText(b.line.amountCents));
            return result;
        }
        OwnerBalances balances;
        // The owner is the one given in the PostLine, not the proposal; it must exist, or
        // ReadOwnerBalances fails.
        if (p.ownerId <= 0 || !ReadOwnerBalances(db, p.ownerId, &balances)) {
            result.message = QStringLiteral("Nothing was posted: the line of %1 from %2 (%3) has "
                                            "no owner.")
                                 .arg(b.line.date, b.line.payer, CentsText(b.line.amountCents));
            return result;
        }
        done.insert(p.lineId);
        const std::optional<QDate> lineDate = ParseDateText(b.line.date);
        // The line's own date is used when it parses and falls in the open month; any other line,
        // such as one dated in a closed month, takes fallbackDate.
        const QDate date = lineDate && month.contains(*lineDate) ? *lineDate : fallbackDate;
        const QString ref =
            b.line.reference.isEmpty() ? b.line.bankReference : b.line.reference;
        ReceiptEntry entry;
        entry.ownerId = p.ownerId;
        entry.description =
            (QStringLiteral("Payment - Thank You ") + ref).trimmed().left(50);
        entry.amount = FromCents(b.line.amountCents);
        entry.date = DateText(date);
        // The receipt goes against the owner's oldest debt bucket.
        entry.bucket = OldestDebtBucket(balances.buckets);
        const ReceiptResult posted = PostReceipt(db, entry);
        // A receipt that was not posted is reported as a missing receipts account.
        if (!posted.posted) {
            result.message = NoReceiptsAccountMessage();
            return result;
        }
        execSql(db,
                QStringLiteral("UPDATE tBankLine SET strStatus = 'Posted', refOwnerID = ?, "
                               "refReceiptID = ? WHERE BankLineIR = ?"),
                {p.ownerId, posted.rowId, p.lineId});
        // Remember the payer for the next statements.
        const QString account = PaymentMatcher::normalAccount(b.line.payerAccount);
        const QString name = PaymentMatcher::normalName(b.line.payer);
        if (!account.isEmpty()) {
            execSql(db, QStringLiteral("DELETE FROM tBankPayer WHERE strPayerAccount = ?"),
                    {account});
        }
        if (!name.isEmpty()) {
            execSql(db, QStringLiteral("DELETE FROM tBankPayer WHERE strPayer = ?"), {name});
        }
        if (!account.isEmpty() || !name.isEmpty()) {
            insertRow(db, QStringLiteral("tBankPayer"),
                      {{"strPayerAccount", account},
                       {"strPayer", name},
                       {"refOwnerID", p.ownerId},
                       {"dteDate", entry.date}});
        }
        ++result.posted;
        // The total is summed in cents for the closing message.
        result.cents += b.line.amountCents;
    }
    tx.commit();
    result.ok = true;
    result.message = QStringLiteral("%1 %2 posted, %3 in all.")
                         .arg(result.posted)
                         .arg(result.posted == 1 ? QStringLiteral("receipt was")
                                                 : QStringLiteral("receipts were"))
                         .arg(CentsText(result.cents));
    return result;
}

void SetBankLinesIgnored(Database& db, const std::vector<qint64>& lineIds, bool ignored) {
    Transaction tx(db);
    for (qint64 id : lineIds) {
        // Posted lines never change status; ignored set to false reopens a line. An id that names
        // no line changes nothing.
        execSql(db,
                QStringLiteral("UPDATE tBankLine SET strStatus = ? WHERE BankLineIR = ? AND "
                               "strStatus <> 'Posted'"),
                {ignored ? QStringLiteral("Ignored") : QStringLiteral("Open"), id});
    }
    tx.commit();
}

std::optional<CsvMapping> LoadCsvMapping(Database& db, const QString& name) {
    const QVariant v = scalar(
        db, QStringLiteral("SELECT strSettings FROM tBankCsvMapping WHERE strName = ?"), {name});
    // No row gives an invalid variant, hence nullopt.
    if (!v.isValid()) {
        return std::nullopt;
    }
    return CsvMapping::fromText(name, v.toString());
}

void SaveCsvMapping(Database& db, const CsvMapping& mapping) {
    Transaction tx(db);
    // Delete then insert in one transaction, so the mapping of that name is replaced.
    execSql(db, QStringLiteral("DELETE FROM tBankCsvMapping WHERE strName = ?"), {mapping.name});
    insertRow(db, QStringLiteral("tBankCsvMapping"),
              {{"strName", mapping.name.left(64)}, {"strSettings", mapping.toText()}});
    tx.commit();
}

}  // namespace kelvo
