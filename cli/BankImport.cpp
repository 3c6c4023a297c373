// kelvo-cli bank-import: reads a bank statement (CAMT.053, OFX or CSV through
// a kept column mapping), keeps its new lines with the owner proposed for
// each payment, prints the proposals and, with --post-confident, posts those
// matched by an invoice number, an account number or a remembered payer as
// receipts.

#include <QDir>
#include <QFileInfo>

#include "bank/BankLines.h"
#include "cli/Commands.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"
#include "db/ServerAddress.h"
#include "ledger/OpenMonth.h"
#include "reports/CsvWriter.h"

namespace kelvo::cli {

// Option errors return 2 before the yard is opened; statement and database errors inside the try
// return 1. The statement is read, its new lines are imported and printed with their proposals,
// and with --post-confident the confident ones are posted or, on a dry run, counted.
int RunBankImport(const QStringList& args, QTextStream& out, QTextStream& err) {
    auto fail = [&](const QString& message, int code) {
        err << "bank-import: " << message << '\n';
        err.flush();
        return code;
    };
    if (WantsHelp(args)) {
        out << "Usage: kelvo-cli bank-import --data-dir DIR --file F [--format auto|camt|ofx|csv]\n"
               "       [--mapping NAME] [--dry-run] [--post-confident] [--format-out csv]\n\n"
               "Reads a bank statement, keeps its new lines and proposes the owner of each\n"
               "payment; lines imported before are left alone.\n"
               "  --format          the statement's form (default auto: by its first bytes)\n"
               "  --mapping         the CSV column mapping kept under this name (a CSV\n"
               "                    statement needs one)\n"
               "  --dry-run         show the proposals, store nothing\n"
               "  --post-confident  post the payments matched by an invoice number, an\n"
               "                    account number or a remembered payer as receipts\n"
               "  --format-out csv  print the proposals as CSV instead of a table\n";
        out.flush();
        return 0;
    }
    const QString dataDir = Option(args, QStringLiteral("data-dir"));
    if (dataDir.isEmpty()) {
        return fail(QStringLiteral("--data-dir DIR is required"), 2);
    }
    const QString path = Option(args, QStringLiteral("file"));
    if (path.isEmpty()) {
        return fail(QStringLiteral("--file F is required"), 2);
    }
    // Only these exact lowercase words are accepted; an empty value or "auto" keeps Auto.
    const QString formatText = Option(args, QStringLiteral("format"));
    StatementFormat format = StatementFormat::Auto;
    if (formatText == QLatin1String("camt")) {
        format = StatementFormat::Camt;
    } else if (formatText == QLatin1String("ofx")) {
        format = StatementFormat::Ofx;
    } else if (formatText == QLatin1String("csv")) {
        format = StatementFormat::Csv;
    } else if (!formatText.isEmpty() && formatText != QLatin1String("auto")) {
        return fail(QStringLiteral("--format must be auto, camt, ofx or csv (got \"%1\")")
                        .arg(formatText),
                    2);
    }
    const QString formatOut = Option(args, QStringLiteral("format-out"));
    if (!formatOut.isEmpty() && formatOut != QLatin1String("csv")) {
        return fail(QStringLiteral("--format-out must be csv (got \"%1\")").arg(formatOut), 2);
    }
    // Flag matches only the exact argument, so "--dry-run=yes" is not a dry run.
    const bool dryRun = Flag(args, QStringLiteral("dry-run"));
    const bool postConfident = Flag(args, QStringLiteral("post-confident"));
    Database db;
    if (const QString problem = OpenYard(db, dataDir); !problem.isEmpty()) {
        return fail(problem, 1);
    }
    try {
        QFile head(path);
        // Auto detection reads the first 4096 bytes. If the file cannot be opened here, the format
        // stays Auto and ReadStatementFile meets the file as given.
        if (format == StatementFormat::Auto && head.open(QIODevice::ReadOnly)) {
            format = DetectStatementFormat(head.read(4096));
            head.close();
        }
        std::optional<CsvMapping> mapping;
        // The mapping is looked up only once the format is CSV, also when auto detection chose it.
        // --mapping is then required and is ignored for CAMT and OFX.
        if (format == StatementFormat::Csv) {
            const QString name = Option(args, QStringLiteral("mapping"));
            if (name.isEmpty()) {
                return fail(QStringLiteral("a CSV statement needs --mapping NAME, a column mapping "
                                           "kept from the Bank Statement window"),
                            2);
            }
            mapping = LoadCsvMapping(db, name);
            if (!mapping) {
                return fail(QStringLiteral("there is no column mapping \"%1\"").arg(name), 2);
            }
        }
        Statement statement = ReadStatementFile(path, format, mapping ? &*mapping : nullptr);
        // Only a CSV statement can have a mapping, so only then does a statement without an
        // account take the mapping's name as its bank account.
        if (statement.bankAccount.isEmpty() && mapping) {
            statement.bankAccount = mapping->name;
        }
        // Only the file name, not its folder, goes with the import, and dryRun keeps it from
        // storing anything.
        const ImportResult imported =
            ImportStatement(db, statement, QFileInfo(path).fileName(), dryRun);
        const PaymentMatcher matcher(db);
        const bool csv = formatOut == QLatin1String("csv");
        CsvWriter writer;
        const QStringList headings = {
            QStringLiteral("Line"),   QStringLiteral("Date"),      QStringLiteral("Amount"),
            QStringLiteral("Payer"),  QStringLiteral("Reference"), QStringLiteral("Account"),
            QStringLiteral("Owner"),  QStringLiteral("Reason"),    QStringLiteral("Confidence"),
            QStringLiteral("Status")};
        // CSV headings are always written, so an import with no new lines prints just the heading
        // row. The table heading appears only when there are lines.
        if (csv) {
            writer.addHeadings(headings);
        } else if (!imported.lines.empty()) {
            // A negative field width left-justifies and a positive one right-justifies, so Amount
            // is right-aligned in 12 characters and the other columns are left-aligned.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                       .arg(QStringLiteral("Line"), -5)
                       .arg(QStringLiteral("Date"), -10)
                       .arg(QStringLiteral("Amount"), 12)
                       .arg(QStringLiteral("Payer"), -24)
                       .arg(QStringLiteral("Reference"), -24)
                       .arg(QStringLiteral("Owner"), -30)
                       .arg(QStringLiteral("Reason"));
        }
        std::vector<PostLine> confident;
        for (const BankLine& b : imported.lines) {
            // An owner shows as a five-digit key with leading zeros and the name, e.g. key 42 as
            // "00042" followed by the name. A proposal with no owner shows nothing.
            const QString owner =
                b.proposal.ownerId
                    ? QStringLiteral("%1 %2")
                          .arg(b.proposal.ownerId, 5, 10, QLatin1Char('0'))
                          .arg(matcher.ownerName(b.proposal.ownerId))
                    : QString();
            // Only confident proposals on lines still "Open" are queued; confident lines with any
            // other status are left out. The queue is also filled on a dry run, for the count
            // printed below.
            if (b.proposal.confident && b.status == QLatin1String("Open")) {
                confident.push_back({b.id, b.proposal.ownerId});
            }
            if (csv) {
                // The amount is cents divided by 100 with two decimals, e.g. 12345 cents as
                // 123.45. The owner key column is empty when there is no owner.
                writer.addRow({CsvInteger(b.line.sourceLine), CsvText(b.line.date),
                               CsvNumber(double(b.line.amountCents) / 100.0, 2),
                               CsvText(b.line.payer), CsvText(b.line.reference),
                               b.proposal.ownerId ? CsvInteger(b.proposal.ownerId) : QString(),
                               CsvText(matcher.ownerName(b.proposal.ownerId)),
                               CsvText(b.proposal.reason),
                               CsvText(ConfidenceText(b.proposal.confidence)),
                               CsvText(b.status)});
            } else {
                // The reason is followed directly by " (confidence)" unless the confidence is
                // None. Payer, reference and owner are cut to their column widths so the columns
                // stay aligned.
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8\n")
                           .arg(b.line.sourceLine, -5)
                           .arg(b.line.date, -10)
                           .arg(CentsText(b.line.amountCents), 12)
                           .arg(b.line.payer.left(24), -24)
                           .arg(b.line.reference.left(24), -24)
                           .arg(owner.left(30), -30)
                           .arg(b.proposal.reason)
                           .arg(b.proposal.confidence == MatchConfidence::None
                                    ? QString()
                                    : QStringLiteral(" (%1)").arg(
                                          ConfidenceText(b.proposal.confidence)));
            }
        }
        if (csv) {
            // The CSV rows are collected first and printed in one go after the loop, decoded from
            // UTF-8.
            out << QString::fromUtf8(writer.data());
        }
        // The import's own message is printed in every mode, after the table or CSV.
        out << imported.message << '\n';
        if (postConfident) {
            // A dry run posts nothing and only counts: 1 gives "1 matched payment", 3 gives "3
            // matched payments".
            if (dryRun) {
                out << QStringLiteral("%1 matched %2 would be posted as receipts; nothing was "
                                      "stored (dry run).\n")
                           .arg(confident.size())
                           .arg(confident.size() == 1 ? QStringLiteral("payment")
                                                      : QStringLiteral("payments"));
            } else {
                // Receipts are dated by DefaultWorkDate of the yard's open month.
                const BankPostResult posted =
                    PostBankLines(db, confident, DefaultWorkDate(OpenMonth(db)));
                if (!posted.ok) {
                    // The proposals already written are flushed so they appear before the error
                    // message.
                    out.flush();
                    return fail(posted.message, 1);
                }
                out << posted.message << '\n';
            }
        }
        out.flush();
        return 0;
    } catch (const StatementError& e) {
        // A statement that cannot be read ends with the reader's message and code 1.
        return fail(e.message() + QStringLiteral(". Nothing was stored."), 1);
    } catch (const DbError& e) {
        return fail(QStringLiteral("database error: %1").arg(e.description()), 1);
    }
}

}  // namespace kelvo::cli
