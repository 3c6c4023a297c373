#pragma once
// SQL pieces that give the results the yard's earlier database engine gave
// for its functions, written for SQLite. Every argument is an SQL expression
// written by the program (a column, a literal, a '?' placeholder), never a
// value typed by a user.
//
//   a & b          JetConcat({a, b})       Null joins as an empty text
//   number & text  JetNumberText(x)        50 -> "50", 12.5 -> "12.5"
//   IIf(c, a, b)   JetIIf(c, a, b)         a Null condition takes b; c is a
//                  comparison, a and b of one type (a number beside a text:
//                  JetNumberText(x)), as the database server requires
//   x = True       JetTrue(x)              yes/no stored as 0/1 (or -1)
//   Last(x) over rows ordered by x: the last row in that order
//                  JetLastInOrder(x, from, where)
//   x Between 'a' And 'b' on yyyy/mm/dd text dates: unchanged, both ends included
//   Left(x, n)     JetLeft(x, n)           the first n characters
//   x Like 'abc*' typed by a user, as a prefix
//                  JetLikePrefix(x) with the value JetLikePrefixValue(text):
//                  the text's own % and _ match only themselves
//   Format(DateAdd('d', n, d), 'yyyy/MM/dd') on a yyyy/mm/dd text date
//                  JetDateAddDays(d, n)    Null when d is no date

#include <QString>
#include <QStringList>

namespace kelvo {

inline QString JetConcat(const QStringList& parts) {
    QStringList wrapped;
    for (const QString& p : parts) {
        wrapped << QStringLiteral("IFNULL(%1, '')").arg(p);
    }
    return QStringLiteral("(") + wrapped.join(QStringLiteral(" || ")) + QStringLiteral(")");
}

inline QString JetNumberText(const QString& x) {
    return QStringLiteral(
               "(CASE WHEN (%1) IS NULL THEN '' WHEN (%1) = CAST((%1) AS BIGINT) "
               "THEN CAST(CAST((%1) AS BIGINT) AS TEXT) ELSE CAST((%1) AS TEXT) END)")
        .arg(x);
}

inline QString JetIIf(const QString& condition, const QString& whenTrue, const QString& whenFalse) {
    return QStringLiteral("(CASE WHEN (%1) THEN (%2) ELSE (%3) END)")
        .arg(condition, whenTrue, whenFalse);
}

inline QString JetTrue(const QString& x) {
    return QStringLiteral("(%1 <> 0)").arg(x);
}
inline QString JetFalse(const QString& x) {
    return QStringLiteral("(%1 = 0)").arg(x);
}

// "(SELECT x FROM from WHERE where ORDER BY x DESC LIMIT 1)": the value of the
// last row when the rows are ordered by x (Null when there is none).
inline QString JetLastInOrder(const QString& x, const QString& from, const QString& where) {
    return QStringLiteral("(SELECT %1 FROM %2 WHERE %3 ORDER BY %1 DESC LIMIT 1)")
        .arg(x, from, where);
}

inline QString JetLeft(const QString& x, int n) {
    return QStringLiteral("SUBSTR(%1, 1, %2)").arg(x).arg(n);
}

// "x LIKE ? ESCAPE '\'": binds JetLikePrefixValue(text).
inline QString JetLikePrefix(const QString& x) {
    return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(x);
}
// The text with \, % and _ escaped, followed by the wildcard %.
inline QString JetLikePrefixValue(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

// The yyyy/mm/dd text of the day n days after the yyyy/mm/dd text date d.
inline QString JetDateAddDays(const QString& date, const QString& days) {
    return QStringLiteral(
               "REPLACE(DATE(REPLACE(%1, '/', '-'), (IFNULL(%2, 0) || ' days')), '-', '/')")
        .arg(date, days);
}

}  // namespace kelvo
