#pragma once
// Bank statement lines kept in the yard: importing a statement (each line
// once per bank account, however often the statement or an overlapping one is
// read), proposing the owner each payment comes from, and posting accepted
// lines as owner receipts through the ledger's receipt posting.

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "bank/StatementReaders.h"

namespace kelvo {

class Database;

// How sure a proposal is.
enum class MatchConfidence { None = 0, Low = 1, Medium = 2, High = 3 };
QString ConfidenceText(MatchConfidence c);  // "", "Low", "Medium", "High"

struct MatchProposal {
    qint64 ownerId = 0;  // 0: no owner proposed
    QString reason;
    MatchConfidence confidence = MatchConfidence::None;
    // Matched by an invoice number, an account number or a remembered payer:
    // what --post-confident posts without a look.
    bool confident = false;
};

// Proposes owners for payments. Reads the owners, the invoices and the
// remembered payers once; match() then only looks them up.
class PaymentMatcher {
  public:
    explicit PaymentMatcher(Database& db);
    MatchProposal match(const StatementLine& line) const;
    // The owner's name as shown beside a proposal ("Smith, John").
    QString ownerName(qint64 ownerId) const;

    // Lower case letters and digits only, accents dropped, words kept apart by
    // one space.
    static QString normalName(const QString& name);
    static QString normalAccount(const QString& account);

  private:
    struct Owner {
        qint64 id = 0;
        QString surname;  // normalName
        QString display;
        qint64 closingCents = 0;
        std::vector<qint64> invoiceTotals;
    };
    bool nameClose(const QString& payer, const Owner& owner) const;
    std::vector<Owner> m_owners;
    QHash<qint64, size_t> m_ownerIndex;
    QHash<qint64, std::pair<qint64, qint64>> m_invoices;  // number -> owner, total in cents
    QHash<QString, qint64> m_payerAccounts;
    QHash<QString, qint64> m_payerNames;
};

// A stored line as the review window and the command line show it.
struct BankLine {
    qint64 id = 0;  // BankLineIR; 0 in a dry run
    StatementLine line;
    QString status;  // "Open", "Ignored", "Posted"
    MatchProposal proposal;
};

struct ImportResult {
    std::vector<BankLine> lines;  // the new lines (a dry run: as they would be stored)
    int already = 0;              // lines of the file that were imported before
    QString alreadyDate;          // when the first of them was imported
    qint64 statementId = 0;
    QString message;              // what the import did, in sentences
};

// The key a line is kept under: the bank's reference, else "#" and a hash of
// date, amount, reference and payer (and which of the identical lines of the
// statement it is).
QString BankLineKey(const StatementLine& line, int occurrence);

// Stores the statement's lines not imported before, with their proposals, in
// one transaction (a dry run stores nothing). Money out is stored as Ignored.
// bankAccount is the statement's own account, else the CSV mapping's name.
ImportResult ImportStatement(Database& db, const Statement& statement, const QString& fileName,
                             bool dryRun = false);

// The lines waiting to be posted (status Open), oldest first.
std::vector<BankLine> OpenBankLines(Database& db);

struct PostLine {
    qint64 lineId = 0;
    qint64 ownerId = 0;
};
struct BankPostResult {
    int posted = 0;
    qint64 cents = 0;
    QString message;
    bool ok = false;  // false: nothing was posted (message says why)
};
// Posts each line as a receipt of its owner (the receipts account, oldest
// debt first, "Payment - Thank You" and the bank reference, dated the line's
// date when that lies in the open month, else fallbackDate), marks it Posted
// with its receipt's key and remembers the payer for later matches; all in
// one transaction. A line that is not Open, money out, or an owner that does
// not exist refuses the whole posting.
BankPostResult PostBankLines(Database& db, const std::vector<PostLine>& lines,
                             const QDate& fallbackDate);

// Marks lines Ignored (or Open again), in one transaction.
void SetBankLinesIgnored(Database& db, const std::vector<qint64>& lineIds, bool ignored);

// The CSV mapping kept under a name (the bank account); none when not kept.
std::optional<CsvMapping> LoadCsvMapping(Database& db, const QString& name);
void SaveCsvMapping(Database& db, const CsvMapping& mapping);

// "12,345.67" style text of cents for the bank lines' lists.
QString CentsText(qint64 cents);

}  // namespace kelvo
