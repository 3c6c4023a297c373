/*
 * Reads query values as plain numbers and text: a Null or invalid value becomes zero or empty
 * text, and a value that fails to convert to a number becomes zero.
 */
#include "db/NullValues.h"

namespace kelvo {

double NullToZero(const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        return 0.0;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString NullToEmpty(const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        return {};
    }
    return v.toString();
}

}  // namespace kelvo
