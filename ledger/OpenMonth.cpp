/*
 * Works out the open month from the database and gives the texts and default dates built on it.
 * OpenMonth tries, in turn, the latest closed month, the earliest current ledger row and today's
 * month. It turns the first day it settles on into an OpenMonthInfo spanning that whole month.
 */
#include "ledger/OpenMonth.h"

#include <QLocale>

#include "common/SystemFunctions.h"
#include "db/Database.h"

namespace kelvo {

namespace {

QDate monthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}

// The first day of a "yyyy/mm" or "yyyy/mm/dd" text; invalid when it is none.
QDate monthOf(const QString& text) {
    // The year comes from characters 0–3 and the month from 5–6, and the separator is not checked.
    // "2011/05" gives 2011/05/01, while "2011/5" (six characters) and "2011/13" give an invalid
    // date.
    if (text.size() < 7) {
        return {};
    }
    bool yOk = false;
    bool mOk = false;
    const int y = text.left(4).toInt(&yOk);
    const int m = text.mid(5, 2).toInt(&mOk);
    if (!yOk || !mOk || m < 1 || m > 12) {
        return {};
    }
    return QDate(y, m, 1);
}

OpenMonthInfo infoFor(const QDate& first) {
    // One month on, then one day back: 2012/02/01 gives 2012/02/29.
    return {first, first.addMonths(1).addDays(-1)};
}

}  // namespace

QString OpenMonthInfo::name() const {
    // The English locale keeps the name from following the computer's language.
    return QLocale(QLocale::English).toString(first, QStringLiteral("MMMM yyyy"));
}

QString OpenMonthInfo::key() const {
    return first.toString(QStringLiteral("yyyy/MM"));
}

OpenMonthInfo OpenMonth(Database& db) {
    // MAX on text works because "yyyy/mm" sorts in date order. When both sources are empty, the
    // NULL becomes an empty string and monthOf rejects it. A closed "2011/05" opens June 2011.
    static const QString closedSql = QStringLiteral(
        "SELECT MAX(m) FROM (SELECT MAX(strMonth) AS m FROM tMonthEnd "
        "UNION ALL SELECT MAX(SUBSTR(dteInvoiceDate, 1, 7)) FROM tInvoice) AS closed");
    const QDate closed = monthOf(NullToEmpty(scalar(db, closedSql)));
    if (closed.isValid()) {
        return infoFor(closed.addMonths(1));
    }
    static const QString earliestSql = QStringLiteral(
        "SELECT MIN(d) FROM (SELECT MIN(dteDate) AS d FROM tGLHorseCharge "
        "UNION ALL SELECT MIN(dteDate) FROM tGLHorseCredit "
        "UNION ALL SELECT MIN(dteDate) FROM tGLOwnerCharge "
        "UNION ALL SELECT MIN(dteDate) FROM tGLOwnerCredit) AS earliest");
    const QDate earliest = monthOf(NullToEmpty(scalar(db, earliestSql)));
    if (earliest.isValid()) {
        return infoFor(earliest);
    }
    return infoFor(monthStart(Today()));
}

QDate DefaultWorkDate(const OpenMonthInfo& month) {
    const QDate today = Today();
    return month.contains(today) ? today : month.last;
}

QString OutsideOpenMonthQuestion(const QDate& date, const OpenMonthInfo& month) {
    return QStringLiteral(
               "%1 is outside the open month, %2. It will be billed on %3's invoice. Post it?")
        .arg(DateText(date), month.name(),
             QLocale(QLocale::English).toString(month.first, QStringLiteral("MMMM")));
}

QString MonthName(const QString& monthKey) {
    const QDate first = monthOf(monthKey);
    return first.isValid() ? infoFor(first).name() : monthKey;
}

}  // namespace kelvo
