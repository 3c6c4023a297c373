#include "setup/Settings.h"

#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <utility>
#include <vector>

#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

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
    c.stakesIsNull = q.isNull("dblStakes");
    c.stakes = q.dbl("dblStakes");
    c.loaded = RecordStamp::Of(q, QStringLiteral("tCompany"), QStringLiteral("CompanyIR"),
                               q.lng("CompanyIR"));
    return c;
}

void SaveCompany(Database& db, const CompanyRecord& company) {
    Transaction tx(db);
    // A second save waits and then sees the row this one adds.
    LockTableOnServer(db, QStringLiteral("tCompany"), TableLock::AgainstWritersAndItself);
    const QVariant key =
        scalar(db, QStringLiteral("SELECT CompanyIR FROM tCompany ORDER BY CompanyIR LIMIT 1"));
    if (key.isValid() && company.noneStored) {
        throw RecordChangedError(RecordState::Changed);
    }
    if (key.isValid() || company.loaded.isSet()) {
        const auto fields = companyFields(company);
        EnsureUnchanged(db, company.loaded, ColumnsOf(fields));
        updateRow(db, QStringLiteral("tCompany"), QStringLiteral("CompanyIR"), key.toLongLong(),
                  fields);
    } else {
        insertRow(db, QStringLiteral("tCompany"), companyFields(company));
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
    return SystemRates{
        q.dbl(1), q.dbl(2),
        RecordStamp::Of(q, QStringLiteral("tSystem"), QStringLiteral("SystemIR"), q.lng(0))};
}

void SaveSystemRates(Database& db, const SystemRates& rates) {
    static const QString first =
        QStringLiteral("SELECT SystemIR FROM tSystem ORDER BY SystemIR LIMIT 1");
    Transaction tx(db);
    // The row is there nearly always: it alone is locked, as the invoice
    // numbers lock it, so a save never waits for the whole table.
    QVariant key = scalar(db, first + ForUpdate(db.backend()));
    if (!key.isValid()) {
        // None: a second save waits here and then sees the row this one adds.
        LockTableOnServer(db, QStringLiteral("tSystem"), TableLock::AgainstWritersAndItself);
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
    tx.commit();
}

double LeadingNumericValue(const QString& text) {
    static const QRegularExpression kLeading(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = kLeading.match(text);
    if (!m.hasMatch()) {
        return 0.0;
    }
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<double> ParseRate(const QString& text) {
    static const QRegularExpression kRate(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*%?\\s*$"));
    const QRegularExpressionMatch m = kRate.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kelvo
