#pragma once
// Who works on this computer now: the user who logged in (the program) or
// the system's user (the command-line tool), and the computer's name. The
// records of month ends and backups name them.

#include <QString>

namespace kelvo {

// The user who logged in; before any login, the system's login name; empty
// when neither is known.
QString CurrentUserName();
// Set by a successful login (empty: back to the system's login name).
void SetCurrentUserName(const QString& name);

// This computer's name on the network.
QString ComputerName();

// The same, cut to the lengths the run log stores (15 and 64 characters).
QString SessionUser();
void SetSessionUser(const QString& name);
QString SessionComputer();

}  // namespace kelvo
