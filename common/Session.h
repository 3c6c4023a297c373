#pragma once
// Who works on which computer: the names the program's records of its runs
// carry.

#include <QString>

namespace kelvo {

// The user who logged in; before a login (and in kelvo-cli) the system's
// user name.
QString SessionUser();
void SetSessionUser(const QString& name);
// This computer's network name.
QString SessionComputer();

}  // namespace kelvo
