#pragma once
// Refusals of typed values that name the field and the form expected.

#include <QString>

namespace kelvo {

// The refusal of a typed date: "Date: 2011/02/31 is not a date. Enter
// yyyy/mm/dd."; an empty text: "Date: a date must be entered. Enter
// yyyy/mm/dd.". An empty field name reads "Date".
QString NotADateMessage(const QString& field, const QString& typed);

}  // namespace kelvo
