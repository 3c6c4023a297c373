/*
 * Reads and writes the single company row of tCompany and the single rates row of tSystem, and
 * turns typed rate text into numbers. Each save runs in one transaction: it reads the current row
 * for the audit text, takes a lock so two first-time saves cannot both insert, refuses with
 * RecordChangedError when the caller's view is stale, then updates or inserts, and writes an audit
 * entry only when the audited text changed. The company columns come from companyFields, so the
 * update, the insert and the stale check all use the same twenty columns.
 */
#include "setup/Settings.h"

#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <utility>
#include <vector>

#include "common/Audit.h"
#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

// Column names paired with the record's values in a fixed order: the eight text fields, then
// strPostAddress1..5, strPhysAddress1..5, the logo path and dblStakes. Index i of each address
// array goes to the column numbered i + 1.
std::vector<std::pair<QString, QVariant>> companyFields(const CompanyRecord& c) {
    std::vector<std::pair<QString, QVariant>> fields = {
        {"strName", c.name},     {"strPhone1", c.phone1},
        {"strPhone2", c.phone2}, {"strCell", c.cell},
        {"strFax", c.fax},       {"strEmail", c.email},
        {"strVATNo", c.vatNo},   {"strCompanyReg", c.companyReg},
    };
    for (int i = 0; i < 5; ++i) {
        fields.emplace_back(QStringLiteral("strPostAddress%1").arg(i + 1),
                            c.postAddress[size_t(i)]);
    }
    for (int i = 0; i < 5; ++i) {
        fields.emplace_back(QStringLiteral("strPhysAddress%1").arg(i + 1),
                            c.physAddress[size_t(i)]);
    }
    fields.emplace_back(QStringLiteral("strLogoPath"), c.logoPath);
    fields.emplace_back(QStringLiteral("dblStakes"), c.stakes);
    return fields;
}

}  // namespace

std::optional<CompanyRecord> ReadCompany(Database& db) {
    // ORDER BY with LIMIT 1 takes the lowest key, the same row the save's key query picks, so
    // reading and writing always agree on which row is the company.
    Query q(db, QStringLiteral("SELECT * FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    CompanyRecord c;
    c.name = q.str("strName");
    c.phone1 = q.str("strPhone1");
    c.phone2 = q.str("strPhone2");
    c.cell = q.str("strCell");
    c.fax = q.str("strFax");
    c.email = q.str("strEmail");
    c.vatNo = q.str("strVATNo");
    c.companyReg = q.str("strCompanyReg");
    for (int i = 0; i < 5; ++i) {
        c.postAddress[size_t(i)] = q.str(QStringLiteral("strPostAddress%1").arg(i + 1));
        c.physAddress[size_t(i)] = q.str(QStringLiteral("strPhysAddress%1").arg(i + 1));
    }
    c.logoPath = q.str("strLogoPath");
    // Null-ness is kept apart from the number, so callers can tell an empty dblStakes from one
    // holding a value.
    c.stakesIsNull = q.isNull("dblStakes");
    c.stakes = q.dbl("dblStakes");
    // The stamp records the row as read, keyed by CompanyIR, for the stale check in SaveCompany.
    // noneStored is left false here.
    c.loaded = RecordStamp::Of(q, QStringLiteral("tCompany"), QStringLiteral("CompanyIR"),
                               q.lng("CompanyIR"));
    return c;
}

namespace {
// The company's details as the audit trail keeps them.
QString companyText(const CompanyRecord& c) {
    QStringList address;
    for (const QString& line : c.postAddress) {
        if (!line.trimmed().isEmpty()) {
            // Blank postal lines are dropped and the rest trimmed, so "1 Main St", "", " Town "
            // becomes "1 Main St, Town" in the audit text.
            address << line.trimmed();
        }
    }
    return QStringLiteral("Name %1; VAT No %2; Company Reg %3; E-mail %4; Phone %5; Address %6")
        .arg(c.name, c.vatNo, c.companyReg, c.email, c.phone1, address.join(QStringLiteral(", ")));
}
}  // namespace

void SaveCompany(Database& db, const CompanyRecord& company) {
    Transaction tx(db);
    // Read before the lock and the write, so the audit's before text is the row as it stood when
    // this transaction began. An empty table gives an empty before text.
    const std::optional<CompanyRecord> earlier = ReadCompany(db);
    // A second save waits and then sees the row this one adds.
    LockTableOnServer(db, QStringLiteral("tCompany"), TableLock::AgainstWritersAndItself);
    const QVariant key =
        scalar(db, QStringLiteral("SELECT CompanyIR FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    // The caller read an empty table, but a row exists now: another computer added it, and
    // overwriting that row would lose its save.
    if (key.isValid() && company.noneStored) {
        throw RecordChangedError(RecordState::Changed);
    }
    // A set stamp keeps to the update path even when no row is found now, so the save is judged
    // against the stamp instead of adding a fresh row.
    if (key.isValid() || company.loaded.isSet()) {
        const auto fields = companyFields(company);
        // The stamp is compared only over the columns about to be written.
        EnsureUnchanged(db, company.loaded, ColumnsOf(fields));
        updateRow(db, QStringLiteral("tCompany"), QStringLiteral("CompanyIR"), key.toLongLong(),
                  fields);
    } else {
        // Reached only with no row and no stamp; the table lock above makes a second saver wait,
        // and it then finds this row and takes the update path.
        insertRow(db, QStringLiteral("tCompany"), companyFields(company));
    }
    // companyText covers only the name, VAT number, registration, e-mail, first phone and postal
    // address. A save that changes only the fax, cell, second phone, physical address, logo or
    // stakes writes no audit entry.
    const QString before = earlier ? companyText(*earlier) : QString();
    const QString after = companyText(company);
    if (before != after) {
        AuditEntry e;
        e.kind = QLatin1String(audit::kCompanyDetails);
        e.table = QStringLiteral("tCompany");
        e.before = before;
        e.after = after;
        WriteAudit(db, e);
    }
    tx.commit();
}

std::optional<SystemRates> ReadSystemRates(Database& db) {
    Query q(db, QStringLiteral("SELECT SystemIR, dblInterestRate, dblVAT FROM tSystem ORDER BY "
                               "SystemIR LIMIT 1"));
    q.exec();
    if (!q.next()) {
        return std::nullopt;
    }
    // Columns are read by position, matching the SELECT order: 0 is the key, 1 the interest rate,
    // 2 the VAT.
    return SystemRates{
        q.dbl(1), q.dbl(2),
        RecordStamp::Of(q, QStringLiteral("tSystem"), QStringLiteral("SystemIR"), q.lng(0))};
}

void SaveSystemRates(Database& db, const SystemRates& rates) {
    // Shared by the locking read and the plain read after the table lock, so both pick the lowest
    // key.
    static const QString first =
        QStringLiteral("SELECT SystemIR FROM tSystem ORDER BY SystemIR LIMIT 1");
    Transaction tx(db);
    const std::optional<SystemRates> earlier = ReadSystemRates(db);
    // The row is there nearly always: it alone is locked, as the invoice
    // numbers lock it, so a save never waits for the whole table.
    QVariant key = scalar(db, first + ForUpdate(db.backend()));
    // ForUpdate can lock only an existing row. When the table is empty, the table lock below is
    // what serialises two first inserts.
    if (!key.isValid()) {
        // None: a second save waits here and then sees the row this one adds.
        LockTableOnServer(db, QStringLiteral("tSystem"), TableLock::AgainstWritersAndItself);
        // Read again after the lock, without ForUpdate, to pick up a row another save added while
        // this one waited.
        key = scalar(db, first);
    }
    if (key.isValid() && rates.noneStored) {
        throw RecordChangedError(RecordState::Changed);
    }
    if (key.isValid() || rates.loaded.isSet()) {
        const std::vector<std::pair<QString, QVariant>> fields = {
            {"dblInterestRate", rates.interestRate}, {"dblVAT", rates.vat}};
        EnsureUnchanged(db, rates.loaded, ColumnsOf(fields));
        updateRow(db, QStringLiteral("tSystem"), QStringLiteral("SystemIR"), key.toLongLong(),
                  fields);
    } else {
        // A new row starts its invoice numbering at 1, as a new data file does.
        insertRow(db, QStringLiteral("tSystem"),
                  {{"dblInterestRate", rates.interestRate},
                   {"dblVAT", rates.vat},
                   {"lngNextInvoiceNo", 1}});
    }
    // Two decimals, so 15 and 0.15 give "Interest rate 15.00; VAT rate 0.15". A change smaller
    // than 0.005, such as 15 to 15.001, formats the same and is not audited.
    const auto ratesText = [](double interest, double vat) {
        return QStringLiteral("Interest rate %1; VAT rate %2")
            .arg(QString::number(interest, 'f', 2), QString::number(vat, 'f', 2));
    };
    const QString before =
        earlier ? ratesText(earlier->interestRate, earlier->vat) : QString();
    const QString after = ratesText(rates.interestRate, rates.vat);
    if (before != after) {
        AuditEntry e;
        e.kind = QLatin1String(audit::kRates);
        e.table = QStringLiteral("tSystem");
        e.before = before;
        e.after = after;
        WriteAudit(db, e);
    }
    tx.commit();
}

double LeadingNumericValue(const QString& text) {
    // Only the start is anchored, so " .5kg" matches ".5" and gives 0.5.
    static const QRegularExpression kLeading(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = kLeading.match(text);
    if (!m.hasMatch()) {
        return 0.0;
    }
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    // An exponent too large for a double, such as "1e999", gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<double> ParseRate(const QString& text) {
    // Anchored at both ends, with one optional "%" and blanks allowed after the number: "15 %"
    // gives 15, while "15%x" and "" give no value.
    static const QRegularExpression kRate(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*%?\\s*$"));
    const QRegularExpressionMatch m = kRate.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    // Overflowing input such as "1e999" is refused like any other non-number.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kelvo
