#pragma once
// SQL nulls as the program reads them. (common/SystemFunctions.h declares
// the same two for the code that includes only it.)

#include <QString>
#include <QVariant>

namespace kelvo {

// 0 when the value is Null (or not a number), else the value.
double NullToZero(const QVariant& v);
// Empty text when the value is Null, else the value as text.
QString NullToEmpty(const QVariant& v);

}  // namespace kelvo
