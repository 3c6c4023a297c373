#include "ledger/Invoices.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "db/BatchWrite.h"
#include "common/Audit.h"
#include "db/Database.h"
#include "db/YardLock.h"
#include "ledger/Ledger.h"
#include "reports/ReportData.h"

namespace kelvo {

namespace {

struct OwnerRow {
    QString date;
    QString description;
    double debit = 0;
    double credit = 0;
    bool vat = false;
    Bucket bucket = Bucket::Current;
    qint64 account = 0;
};

struct HorseRow {
    QString date;
    QString description;
    double charge = 0;  // credits negated
    bool vat = false;
    int kind = 0;  // 0 a charge, 1 a credit
    qint64 key = 0;
};

struct Horse {
    QString name;
    std::vector<HorseRow> rows;
};

struct Partnership {
    qint64 horseId = 0;
    double percentage = 0;
    bool charge = false;
};

struct InvoiceOwner {
    qint64 id = 0;
    QVariantList copied;  // title ... VAT number, in the order of kCopiedColumns
    bool chargeVat = false;
    AgedBalances previous;
    qint64 monthNumber = 0;  // the invoice number he holds for the month (0: none)
};

// The owner's columns each invoice copies.
const BatchColumn kCopiedColumns[] = {
    {"strTitle", BatchType::Text},        {"strInitials", BatchType::Text},
    {"strFName", BatchType::Text},        {"strSurname", BatchType::Text},
    {"strPostAddress1", BatchType::Text}, {"strPostAddress2", BatchType::Text},
    {"strPostAddress3", BatchType::Text}, {"strPostAddress4", BatchType::Text},
    {"strPostAddress5", BatchType::Text}, {"dblOpeningBalance", BatchType::Real}};

// An invoice line's columns.
const BatchColumn kLineColumns[] = {
    {"refInvoiceID", BatchType::Integer}, {"strHorseName", BatchType::Text},
    {"dteDate", BatchType::Text},         {"strDescription", BatchType::Text},
    {"dblDebit", BatchType::Real},        {"dblCredit", BatchType::Real},
    {"strVatIndicator", BatchType::Text}};

QString tableName(InvoiceTables t, bool items) {
    if (t == InvoiceTables::Scratch) {
        return items ? QStringLiteral("tmpInvoiceItem") : QStringLiteral("tmpInvoice");
    }
    return items ? QStringLiteral("tInvoiceItem") : QStringLiteral("tInvoice");
}

// " WHERE column IN (...)" for a chosen set of owners, nothing for all.
QString ownerFilter(const InvoiceBuild& build, const QString& column) {
    if (build.allOwners) {
        return {};
    }
    return QStringLiteral(" WHERE %1 IN (%2)").arg(column, KeyList(build.ownerIds));
}

std::vector<InvoiceOwner> readOwners(Database& db, const InvoiceBuild& build) {
    QString columns;
    for (const BatchColumn& c : kCopiedColumns) {
        columns += QLatin1String(c.name) + QStringLiteral(", ");
    }
    Query q(db, QStringLiteral("SELECT OwnerIR, %1strVATNo, bChargeVAT, dblPrevNinety, "
                               "dblPrevSixty, dblPrevThirty, dblPrevCurrent, lngMonthInvNo "
                               "FROM tOwner%2 ORDER BY strSurname, %3OwnerIR")
                    .arg(columns, ownerFilter(build, QStringLiteral("OwnerIR")),
                         build.orderByFirstName ? QStringLiteral("strFName, ") : QString()));
    q.exec();
    const int n = int(std::size(kCopiedColumns));
    std::vector<InvoiceOwner> owners;
    while (q.next()) {
        InvoiceOwner o;
        o.id = q.lng(0);
        for (int i = 0; i <= n; ++i) {
            o.copied << q.value(1 + i);
        }
        o.chargeVat = q.value(n + 2).toLongLong() != 0;
        auto age = [&](int i) {
            const double v = q.dbl(n + 3 + i);
            return build.zeroNegligiblePrevious ? ZeroIfNegligible(v) : v;
        };
        o.previous.ninety = age(0);
        o.previous.sixty = age(1);
        o.previous.thirty = age(2);
        o.previous.current = age(3);
        o.monthNumber = q.lng(n + 7);
        owners.push_back(std::move(o));
    }
    return owners;
}

// The rows of an owner and of a horse are taken by date, in the order of the
// date column's case-blind comparison: sorted by the date in lower case
// (LOWER folds what that comparison folds), which is folded once per row
// rather than at every comparison as the column's own comparison does on a
// database server.
QHash<qint64, std::vector<OwnerRow>> readOwnerRows(Database& db, const InvoiceBuild& build) {
    const QString filter = ownerFilter(build, QStringLiteral("refOwnerID"));
    Query q(db, QStringLiteral("SELECT refOwnerID, dteDate, strDescription, dblAmount, 0 AS Kind, "
                               "bVATCharge, strBalance, refGLAccountNameID, GLOwnerChargeIR AS IR, "
                               "LOWER(dteDate) AS DateOrder FROM tGLOwnerCharge%1 "
                               "UNION ALL SELECT refOwnerID, dteDate, strDescription, dblAmount, "
                               "1 AS Kind, bVATCharge, strBalance, refGLAccountNameID, "
                               "GLOwnerCreditIR AS IR, LOWER(dteDate) AS DateOrder "
                               "FROM tGLOwnerCredit%1 ORDER BY 1, 10, 5, 9")
                    .arg(filter));
    q.exec();
    QHash<qint64, std::vector<OwnerRow>> rows;
    while (q.next()) {
        OwnerRow r;
        r.date = q.str(1);
        r.description = q.str(2);
        (q.lng(4) == 0 ? r.debit : r.credit) = q.dbl(3);
        r.vat = q.value(5).toLongLong() != 0;
        r.bucket = BucketFromCode(q.str(6));
        r.account = q.lng(7);
        rows[q.lng(0)].push_back(std::move(r));
    }
    return rows;
}

QHash<qint64, std::vector<Partnership>> readPartnerships(Database& db, const InvoiceBuild& build) {
    Query q(db, QStringLiteral("SELECT refOwnerID, refHorseID, dblPercentage, bCharge "
                               "FROM tHorseOwner%1 ORDER BY HorseOwnerIR")
                    .arg(ownerFilter(build, QStringLiteral("refOwnerID"))));
    q.exec();
    QHash<qint64, std::vector<Partnership>> partnerships;
    while (q.next()) {
        partnerships[q.lng(0)].push_back({q.lng(1), q.dbl(2), q.value(3).toLongLong() != 0});
    }
    return partnerships;
}

// The current rows of every horse the chosen owners hold shares in; rows of a
// horse that no longer exists are left out (the inner join).
QHash<qint64, Horse> readHorses(Database& db, const InvoiceBuild& build) {
    QString filter;
    if (!build.allOwners) {
        filter = QStringLiteral(" WHERE tHorse.HorseIR IN (SELECT refHorseID FROM tHorseOwner%1)")
                     .arg(ownerFilter(build, QStringLiteral("refOwnerID")));
    }
    Query q(db, QStringLiteral("SELECT tHorse.HorseIR, tHorse.strName, c.dteDate, "
                               "c.strDescription, c.dblAmount AS Charge, c.bVATCharge, 0 AS Kind, "
                               "c.GLHorseChargeIR AS IR, LOWER(c.dteDate) AS DateOrder "
                               "FROM tGLHorseCharge AS c "
                               "INNER JOIN tHorse ON c.refHorseID = tHorse.HorseIR%1 "
                               "UNION ALL SELECT tHorse.HorseIR, tHorse.strName, r.dteDate, "
                               "r.strDescription, -r.dblAmount AS Charge, r.bVATCharge, 1 AS Kind, "
                               "r.GLHorseCreditIR AS IR, LOWER(r.dteDate) AS DateOrder "
                               "FROM tGLHorseCredit AS r "
                               "INNER JOIN tHorse ON r.refHorseID = tHorse.HorseIR%1 "
                               "ORDER BY 1, 9, 7, 8")
                    .arg(filter));
    q.exec();
    QHash<qint64, Horse> horses;
    while (q.next()) {
        Horse& h = horses[q.lng(0)];
        h.name = q.str(1);
        h.rows.push_back({q.str(2), q.str(3), q.dbl(4), q.value(5).toLongLong() != 0,
                          int(q.lng(6)), q.lng(7)});
    }
    return horses;
}

// Each charged owner's whole-cent share of each current horse row the build
// reaches (HorseSharesSql, the rule every posting moves balances by), by row
// kind (0 charge, 1 credit), row key and owner; never below zero.
class HorseShares {
  public:
    HorseShares(Database& db, const InvoiceBuild& build) {
        QString horses = QStringLiteral("1 = 1");
        if (!build.allOwners) {
            horses = QStringLiteral("{horse} IN (SELECT refHorseID FROM tHorseOwner WHERE "
                                    "refOwnerID IN (%1))")
                         .arg(KeyList(build.ownerIds));
        }
        QString rowHorses = horses;
        rowHorses.replace(QLatin1String("{horse}"), QLatin1String("r.refHorseID"));
        const QString rows =
            QStringLiteral(
                "SELECT 0 AS kind, r.GLHorseChargeIR AS k, r.refHorseID AS horse, r.dblAmount "
                "AS amount, 1 AS sg, r.bVATCharge AS vat FROM tGLHorseCharge r WHERE %1 "
                "UNION ALL SELECT 1 AS kind, r.GLHorseCreditIR AS k, r.refHorseID AS horse, "
                "r.dblAmount AS amount, -1 AS sg, r.bVATCharge AS vat FROM tGLHorseCredit r "
                "WHERE %1")
                .arg(rowHorses);
        Query q(db, QStringLiteral("WITH ") + HorseSharesSql(rows, horses) +
                        QStringLiteral(" SELECT kind, k, owner, cents FROM shares"));
        q.exec();
        while (q.next()) {
            m_cents.insert(id(int(q.lng(0)), q.lng(1), q.lng(2)), q.lng(3));
        }
    }
    // The owner's share of the row in cents (credits as a positive share).
    qint64 of(int kind, qint64 key, qint64 owner) const {
        return m_cents.value(id(kind, key, owner), 0);
    }

  private:
    struct Id {
        int kind;
        qint64 key;
        qint64 owner;
        bool operator==(const Id&) const = default;
    };
    friend size_t qHash(const Id& i, size_t seed) {
        return qHashMulti(seed, i.kind, i.key, i.owner);
    }
    static Id id(int kind, qint64 key, qint64 owner) { return {kind, key, owner}; }
    QHash<Id, qint64> m_cents;
};

// The invoice numbers of one build: the counter of tSystem read (and, on a
// server, locked) once and moved on in memory as each owner without a number
// for the month gets the next one, or gives back the last one handed out;
// both written once at the end.
class InvoiceNumbers {
  public:
    explicit InvoiceNumbers(Database& db) : m_db(db) {
        Query system(db, QStringLiteral("SELECT SystemIR, lngNextInvoiceNo FROM tSystem ORDER BY "
                                        "SystemIR LIMIT 1") +
                             ForUpdate(db.backend()));
        system.exec();
        if (system.next()) {
            m_systemId = system.lng(0);
            m_next = m_stored = system.lng(1);
        }
    }

    // The owner's number: the one he holds, else the next (0 without a
    // tSystem row, which hands out nothing).
    qint64 take(qint64 owner, qint64 held) {
        if (held != 0) {
            return held;
        }
        if (!m_systemId) {
            return 0;
        }
        m_owners.emplace_back(owner, m_next);
        return m_next++;
    }
    // Gives n back when it was the last one handed out.
    void release(qint64 n) {
        if (m_systemId && m_next - 1 == n) {
            m_next = n;
        }
    }
    void clearOwner(qint64 owner) { m_owners.emplace_back(owner, 0); }

    void write() {
        if (m_systemId && m_next != m_stored) {
            execSql(m_db,
                    QStringLiteral("UPDATE tSystem SET lngNextInvoiceNo = ? WHERE SystemIR = ?"),
                    {m_next, *m_systemId});
        }
        // The last number given to each owner.
        QHash<qint64, qint64> last;
        std::vector<qint64> order;
        for (const auto& [owner, n] : m_owners) {
            if (!last.contains(owner)) {
                order.push_back(owner);
            }
            last[owner] = n;
        }
        BatchUpdate numbers(m_db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"),
                            {{"lngMonthInvNo", BatchUpdate::Type::Integer}});
        for (qint64 owner : order) {
            numbers.add(owner, {last.value(owner)});
        }
        numbers.flush();
    }

  private:
    Database& m_db;
    std::optional<qint64> m_systemId;
    qint64 m_next = 0;
    qint64 m_stored = 0;
    std::vector<std::pair<qint64, qint64>> m_owners;  // owner, number, in the order given
};

// The rows one build writes, many to a statement: invoices are held with
// their lines until a batch of them is full, then written complete, their new
// keys read back and their lines written after them in the order added; the
// owners' new ages and balances likewise.
class InvoiceWriter {
  public:
    InvoiceWriter(Database& db, InvoiceTables tables)
        : m_db(db),
          m_invoices(db, tableName(tables, false), invoiceColumns(), BatchInsert::Keys::Collect),
          m_lines(db, tableName(tables, true), kLineColumns),
          m_owners(db, QStringLiteral("tOwner"), QStringLiteral("OwnerIR"),
                   {{"dblCurrent", BatchUpdate::Type::Real},
                    {"dblThirty", BatchUpdate::Type::Real},
                    {"dblSixty", BatchUpdate::Type::Real},
                    {"dblNinety", BatchUpdate::Type::Real},
                    {"dblClosingBalance", BatchUpdate::Type::Real}}),
          // Invoices are held with their lines until written: at most this many.
          m_invoiceBatch(size_t(std::min(m_invoices.rowsPerStatement(), 512))) {}

    struct Line {
        QString horseLabel = QStringLiteral(" ");
        QString date;
        QString description;
        QVariant debit;
        QVariant credit;
        bool vatMark = false;
    };

    // A new invoice; its lines follow with addLine, its totals with complete.
    void startInvoice(qint64 number, const QString& date, const InvoiceOwner& owner) {
        m_current = Pending{};
        m_current.values << number << date << owner.copied << owner.id;
    }
    void addLine(Line&& l) { m_current.lines.push_back(std::move(l)); }
    int lineCount() const { return int(m_current.lines.size()); }
    // Keeps the invoice with its totals, to be written.
    void complete(const QVariant& vat, const AgedBalances& ages, double closing, double vatable,
                  double vatTotal, double nonVat) {
        m_current.values << vat << ages.current << ages.thirty << ages.sixty << ages.ninety
                         << closing << vatable << vatTotal << nonVat
                         << FromCents(ToCents(vatTotal) + ToCents(vatable) + ToCents(nonVat));
        m_pending.push_back(std::move(m_current));
        m_current = Pending{};
        if (m_pending.size() == m_invoiceBatch) {
            writeInvoices();
        }
    }

    void writeOwner(qint64 owner, const AgedBalances& ages, double closing) {
        m_owners.add(owner, {ages.current, ages.thirty, ages.sixty, ages.ninety, closing});
    }

    // Writes everything still held; returns the key of the first invoice written.
    qint64 flush() {
        writeInvoices();
        m_lines.flush();
        m_owners.flush();
        return m_invoices.keys().empty() ? 0 : m_invoices.keys().front();
    }
    int invoicesWritten() const { return int(m_invoices.keys().size()); }

  private:
    struct Pending {
        QVariantList values;  // in the order of invoiceColumns()
        std::vector<Line> lines;
    };

    static std::vector<BatchColumn> invoiceColumns() {
        std::vector<BatchColumn> columns = {{"lngInvoiceNo", BatchType::Integer},
                                            {"dteInvoiceDate", BatchType::Text}};
        columns.insert(columns.end(), std::begin(kCopiedColumns), std::end(kCopiedColumns));
        columns.push_back({"strVATNoOwner", BatchType::Text});
        columns.push_back({"refOwnerID", BatchType::Integer});
        for (const char* c : {"dblVAT", "dblCurrent", "dblThirty", "dblSixty", "dblNinety",
                              "dblClosingBalance", "dblVExcl", "dblVVat", "dblNV", "dblTotal"}) {
            columns.push_back({c, BatchType::Real});
        }
        return columns;
    }

    void writeInvoices() {
        const size_t before = m_invoices.keys().size();
        for (const Pending& p : m_pending) {
            m_invoices.add(p.values);
        }
        m_invoices.flush();
        static const QString mark = QStringLiteral("*");
        for (size_t i = 0; i < m_pending.size(); ++i) {
            const qint64 invoice = m_invoices.keys()[before + i];
            for (const Line& l : m_pending[i].lines) {
                m_lines.add({invoice, l.horseLabel, l.date, l.description, l.debit, l.credit,
                             l.vatMark ? mark : QString()});
            }
        }
        m_pending.clear();
    }

    Database& m_db;
    BatchInsert m_invoices;
    BatchInsert m_lines;
    BatchUpdate m_owners;
    size_t m_invoiceBatch;
    Pending m_current;
    std::vector<Pending> m_pending;
};

}  // namespace

QString InvoiceHorseLabel(double percentage, const QString& horseName) {
    return QString::number(percentage, 'g', 15) + QStringLiteral("%   ") + horseName.toUpper();
}

InvoiceBuild CurrentInvoiceBuild(const std::vector<qint64>& ownerIds, const QString& invoiceDate) {
    InvoiceBuild b;
    b.ownerIds = ownerIds;
    b.invoiceDate = invoiceDate;
    return b;
}

InvoiceBuild MonthEndInvoiceBuild(const QString& monthEndDate) {
    InvoiceBuild b;
    b.tables = InvoiceTables::Stored;
    b.invoiceDate = monthEndDate;
    b.allOwners = true;
    b.orderByFirstName = true;
    b.zeroNegligiblePrevious = false;
    b.resetMonthNumberOfEmpty = false;
    return b;
}

InvoiceBuildResult BuildInvoices(Database& db, const InvoiceBuild& build) {
    // Computers sharing a server build one at a time, and postings wait.
    const YardActionLock turn(db, QStringLiteral("invoice build"), true);
    Transaction tx(db);
    if (build.tables == InvoiceTables::Scratch) {
        execSql(db, QStringLiteral("DELETE FROM tmpInvoiceItem"));
        execSql(db, QStringLiteral("DELETE FROM tmpInvoice"));
    }
    InvoiceBuildResult result;
    // The whole-yard reads below run on a server without parallel workers:
    // for rows of one yard these cost more in starting up and merging than
    // they save, above all on a machine whose cores are busy.
    if (db.backend() == Backend::PostgreSQL) {
        execSql(db, QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 0"));
    }
    const qint64 rate = RateMillionths(GetVatRate(db));
    const QString& date = build.invoiceDate;
    const std::vector<InvoiceOwner> owners = readOwners(db, build);
    const auto ownerRows = readOwnerRows(db, build);
    const auto partnerships = readPartnerships(db, build);
    const auto horses = readHorses(db, build);
    const HorseShares shares(db, build);
    InvoiceNumbers numbers(db);
    InvoiceWriter out(db, build.tables);

    for (const InvoiceOwner& owner : owners) {
        const qint64 number = numbers.take(owner.id, owner.monthNumber);
        const bool chargeVat = owner.chargeVat;
        // Every figure in whole cents, as the postings moved the balances.
        qint64 ages[4] = {ToCents(owner.previous.current), ToCents(owner.previous.thirty),
                          ToCents(owner.previous.sixty), ToCents(owner.previous.ninety)};
        qint64 vatTotal = 0, vatable = 0, nonVat = 0;
        out.startInvoice(number, date, owner);

        // The owner's own charges, credits and receipts.
        for (const OwnerRow& row : ownerRows.value(owner.id)) {
            const bool isCredit = row.debit == 0;
            const qint64 signedAmount = isCredit ? -ToCents(row.credit) : ToCents(row.debit);
            const bool taxed = row.vat && chargeVat;
            InvoiceWriter::Line line;
            line.date = row.date;
            line.description = row.description;
            line.vatMark = taxed;
            if (taxed) {
                line.debit = FromCents(signedAmount);
                vatable += signedAmount;
            } else {
                line.credit = FromCents(signedAmount);
                if (!isCredit || row.account != 3) {
                    nonVat += signedAmount;
                }
            }
            out.addLine(std::move(line));
            // A charge of zero or less moves no age.
            const qint64 a = row.debit > 0 ? ToCents(row.debit) : -ToCents(row.credit);
            qint64 vatLine = 0;
            if (taxed) {
                vatLine = RateOfCents(signedAmount, rate);
                ages[int(row.bucket)] += RateOfCents(a, rate);
            }
            if (vatLine != 0) {
                InvoiceWriter::Line v;
                v.date = date;
                v.description = QStringLiteral("VAT");
                v.debit = FromCents(vatLine);
                v.credit = FromCents(signedAmount + vatLine);
                out.addLine(std::move(v));
                vatTotal += vatLine;
            }
            ages[int(row.bucket)] += a;
        }

        // The owner's shares of his horses' rows: one block per horse he is
        // charged in (several charged lines in one horse are one share, the
        // percentages added), and one per line he holds uncharged.
        const std::vector<Partnership>& lines = partnerships.value(owner.id);
        std::vector<Partnership> blocks;
        for (const Partnership& p : lines) {
            if (p.charge) {
                const auto same = std::find_if(blocks.begin(), blocks.end(), [&](const Partnership& b) {
                    return b.charge && b.horseId == p.horseId;
                });
                if (same != blocks.end()) {
                    same->percentage += p.percentage;
                    continue;
                }
            }
            blocks.push_back(p);
        }
        for (const Partnership& p : blocks) {
            const auto horse = horses.constFind(p.horseId);
            if (horse == horses.constEnd() || horse->rows.empty()) {
                continue;
            }
            const QString label = InvoiceHorseLabel(p.percentage, horse->name);
            qint64 shareTotal = 0, horseVat = 0;
            for (const HorseRow& row : horse->rows) {
                InvoiceWriter::Line line;
                line.horseLabel = label;
                line.date = row.date;
                line.description = row.description;
                qint64 debit = 0;
                if (p.charge) {
                    const qint64 share = shares.of(row.kind, row.key, owner.id);
                    debit = row.kind == 1 ? -share : share;
                    line.vatMark = chargeVat && row.vat;
                    shareTotal += debit;
                    (line.vatMark ? vatable : nonVat) += debit;
                    if (line.vatMark) {
                        horseVat += RateOfCents(debit, rate);
                    }
                }
                line.debit = FromCents(debit);
                out.addLine(std::move(line));
                ages[0] += debit;
            }
            ages[0] += horseVat;
            if (horseVat != 0) {
                InvoiceWriter::Line v;
                v.horseLabel = label;
                v.date = date;
                v.description = QStringLiteral("VAT on items marked *");
                v.debit = FromCents(horseVat);
                out.addLine(std::move(v));
            }
            vatTotal += horseVat;
            InvoiceWriter::Line total;
            total.horseLabel = label;
            total.date = date;
            total.description = QStringLiteral("Total for ") + horse->name.toUpper() +
                                QStringLiteral("  ") + QString::number(p.percentage, 'g', 15) +
                                QStringLiteral("%");
            total.credit = FromCents(shareTotal + horseVat);
            out.addLine(std::move(total));
        }

        // The month end's settlement on whole cents (held exactly as doubles).
        AgedBalances settled;
        settled.current = double(ages[0]);
        settled.thirty = double(ages[1]);
        settled.sixty = double(ages[2]);
        settled.ninety = double(ages[3]);
        SettleAgedBalances(settled);
        AgedBalances final;
        final.current = FromCents(qint64(std::llround(settled.current)));
        final.thirty = FromCents(qint64(std::llround(settled.thirty)));
        final.sixty = FromCents(qint64(std::llround(settled.sixty)));
        final.ninety = FromCents(qint64(std::llround(settled.ninety)));
        const double closing = FromCents(qint64(std::llround(settled.current)) +
                                         qint64(std::llround(settled.thirty)) +
                                         qint64(std::llround(settled.sixty)) +
                                         qint64(std::llround(settled.ninety)));
        out.writeOwner(owner.id, final, closing);
        // An empty invoice is not kept and its number is given back.
        if (final.current == 0 && final.thirty == 0 && final.sixty == 0 && final.ninety == 0 &&
            out.lineCount() == 0) {
            numbers.release(number);
            if (build.resetMonthNumberOfEmpty) {
                numbers.clearOwner(owner.id);
            }
            ++result.released;
            continue;
        }
        out.complete(chargeVat ? QVariant(FromCents(vatTotal)) : QVariant(), final, closing,
                     FromCents(vatable), FromCents(vatTotal), FromCents(nonVat));
    }
    result.firstInvoiceIR = out.flush();
    result.invoices = out.invoicesWritten();
    numbers.write();
    tx.commit();
    return result;
}

InvoiceBuildResult BuildInvoiceScratch(Database& db, const std::vector<qint64>& ownerIds,
                                       const QString& invoiceDate) {
    return BuildInvoices(db, CurrentInvoiceBuild(ownerIds, invoiceDate));
}

// ---- Pro rata ----

int ProRataPercent(int daysIn, int daysAway) {
    if (daysIn <= 0) {
        daysIn = 30;
    }
    daysAway = std::clamp(daysAway, 0, daysIn);
    const double percent = double(daysIn - daysAway) / daysIn * 100.0;
    return int(std::nearbyint(percent));  // the default rounding mode: halves to even
}

namespace {

QString HorseRowTable(HorseRowKind kind) {
    return kind == HorseRowKind::Credit ? QStringLiteral("tGLHorseCredit")
                                        : QStringLiteral("tGLHorseCharge");
}
QString HorseRowKey(HorseRowKind kind) {
    return kind == HorseRowKind::Credit ? QStringLiteral("GLHorseCreditIR")
                                        : QStringLiteral("GLHorseChargeIR");
}

}  // namespace

RecordStamp ListedHorseRow(HorseRowKind kind, qint64 rowId, double listedAmount,
                           double listedOriginal) {
    const double sign = kind == HorseRowKind::Credit ? -1.0 : 1.0;
    return RecordStamp(HorseRowTable(kind), HorseRowKey(kind), rowId,
                       {{QStringLiteral("dblAmount"), sign * listedAmount},
                        {QStringLiteral("dblOriginalAmt"), sign * listedOriginal}});
}

bool ToggleProRata(Database& db, HorseRowKind kind, qint64 rowId, int percent, int daysIn,
                   int daysAway, const RecordStamp& listed) {
    const bool credit = kind == HorseRowKind::Credit;
    const QString table = HorseRowTable(kind);
    const QString key = HorseRowKey(kind);
    Transaction tx(db);
    // What the user saw decides which way the row goes: a row reduced or
    // restored elsewhere meanwhile is left as it is.
    EnsureUnchanged(db, listed);
    // Locked: a second toggle elsewhere waits and then sees this one's result.
    Query row(db,
              QStringLiteral("SELECT refHorseID, dblAmount, dblOriginalAmt, bVATCharge FROM %1 "
                             "WHERE %2 = ?")
                      .arg(table, key) +
                  ForUpdate(db.backend()),
              {rowId});
    row.exec();
    if (!row.next()) {
        return false;
    }
    const qint64 horse = row.lng(0);
    const double stored = row.dbl(1);
    const double original = row.dbl(2);
    const bool vat = row.value(3).toLongLong() != 0;
    double newAmount = 0;
    if (original == 0) {
        // The reduced amount in whole cents, halves away from zero.
        const qint64 cents = ToCents(stored) * percent;
        newAmount = FromCents(cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100));
        updateRow(db, table, key, rowId,
                  {{"dblAmount", newAmount},
                   {"dblOriginalAmt", stored},
                   {"intDaysIn", daysIn},
                   {"intDaysAway", daysAway},
                   {"dblperProRata", percent}});
    } else {
        newAmount = original;
        updateRow(db, table, key, rowId,
                  {{"dblAmount", original},
                   {"dblOriginalAmt", 0},
                   {"intDaysIn", 0},
                   {"intDaysAway", 0},
                   {"dblperProRata", 0}});
    }
    // The owners were moved by the stored amount: that is reversed and the
    // new amount posted (shares of a difference are not the difference of
    // the shares).
    if (credit) {
        ReverseHorseCredit(db, horse, -stored, vat);
        ReverseHorseCredit(db, horse, newAmount, vat);
    } else {
        ReverseHorseCharge(db, horse, stored, vat);
        ReverseHorseCharge(db, horse, -newAmount, vat);
    }
    AuditEntry e;
    e.kind = QLatin1String(credit ? audit::kHorseCreditProRata : audit::kHorseChargeProRata);
    e.table = table;
    e.record = rowId;
    e.horseId = horse;
    e.amount = newAmount;
    e.before = QStringLiteral("Amount %1").arg(AuditMoney(stored));
    e.after = original == 0 ? QStringLiteral("Amount %1; Pro rata %2%")
                                  .arg(AuditMoney(newAmount))
                                  .arg(percent)
                            : QStringLiteral("Amount %1").arg(AuditMoney(newAmount));
    WriteAudit(db, e);
    tx.commit();
    return true;
}

}  // namespace kelvo
