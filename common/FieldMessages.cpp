/*
 * Builds the refusal text for a typed date, naming the field (or "Date" when none is given) and
 * the yyyy/mm/dd form expected.
 */
#include "common/FieldMessages.h"

namespace kelvo {

QString NotADateMessage(const QString& field, const QString& typed) {
    const QString t = typed.trimmed();
    const QString what = t.isEmpty() ? QStringLiteral("a date must be entered")
                                     : t + QStringLiteral(" is not a date");
    return QStringLiteral("%1: %2. Enter yyyy/mm/dd.")
        .arg(field.isEmpty() ? QStringLiteral("Date") : field, what);
}

}  // namespace kelvo
