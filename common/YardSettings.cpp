/*
 * Reads the rates and invoice message from the tSystem row with the lowest SystemIR, and writes
 * the message back to that same row. Both rates go through RateAsFraction, so a percentage and a
 * fraction read alike.
 */
#include "common/YardSettings.h"

#include <cmath>

#include "db/Database.h"
#include "db/NullValues.h"

namespace kelvo {

namespace {

double firstSystemValue(Database& db, const QString& sql) {
    return NullToZero(scalar(db, sql));
}

}  // namespace

double RateAsFraction(double storedRate) {
    if (!std::isfinite(storedRate)) {
        return 0.0;
    }
    double rate = storedRate;
    // Divides repeatedly, so 1500 gives 15 and then 0.15; a value of 1 or less, negatives
    // included, is returned unchanged.
    while (rate > 1) {
        rate /= 100;
    }
    return rate;
}

double GetVatRate(Database& db) {
    static const QString sql =
        QStringLiteral("SELECT dblVAT FROM tSystem ORDER BY SystemIR LIMIT 1");
    return RateAsFraction(firstSystemValue(db, sql));
}

double GetInterestRate(Database& db) {
    static const QString sql =
        QStringLiteral("SELECT dblInterestRate FROM tSystem ORDER BY SystemIR LIMIT 1");
    return RateAsFraction(firstSystemValue(db, sql));
}

QString GetInvoiceMessage(Database& db) {
    return NullToEmpty(scalar(
        db, QStringLiteral("SELECT strInvoiceMessage FROM tSystem ORDER BY SystemIR LIMIT 1")));
}

void SaveInvoiceMessage(Database& db, const QString& message) {
    // min(SystemIR) picks the same row the getters read with ORDER BY SystemIR LIMIT 1; on an
    // empty table it is NULL, so no row is updated.
    execSql(db,
            QStringLiteral("UPDATE tSystem SET strInvoiceMessage = ? "
                           "WHERE SystemIR = (SELECT min(SystemIR) FROM tSystem)"),
            {message});
}

}  // namespace kelvo
