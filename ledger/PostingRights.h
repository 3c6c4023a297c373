#pragma once
// Whether the user at this computer may post money: the Debtors right. The
// login sets it for the user who logged in; before any login (the command
// line, a program run without users) posting is allowed.
//
// The debtors windows are out of reach without the right (their menu is
// hidden); the health and training records, which can raise a horse charge,
// check it themselves before any charge is posted, changed or reversed.

#include <QString>

namespace kelvo {

bool MayPostMoney();
void SetMayPostMoney(bool may);

// Why a charge was refused: "Only a user with the Debtors right can charge
// owners. The charge was not saved."
QString NoDebtorsRightMessage();

}  // namespace kelvo
