#pragma once
#include <QString>
#include <optional>

#include "db/DatabaseLocation.h"

namespace kelvo {

class Database;
class MainWindow;

// The start-up steps, in order. Returns false when the program must end
// (no connection, or the login was cancelled); the main window is then not
// shown. folders: where to look for a second copy of the data file; none on a
// system without file virtualisation, where that check does not run.
//
// welcome: a new data folder (or an empty server database) opens with the
// welcome dialog, and an administrator who still has the old default password
// is asked for one of their own after the login. The program asks so unless
// KELVO_ADMIN_PASSWORD gives the password (automation and tests).
bool RunStartup(MainWindow& main, Database& db, const QString& dataDir,
                const std::optional<DatabaseLocationFolders>& folders, bool welcome = false);

// Asked after the reason when the data folder is open in another Kelvo program.
inline QString OpenReadOnlyQuestion() {
    return QStringLiteral(
        "\n\nDo you want to open it read-only? Yes: you can look at everything but change "
        "nothing. No: Kelvo ends.");
}

// Asked after the reason when the data file is empty.
inline QString StartNewYardQuestion() {
    return QStringLiteral(
        "\n\nDo you want to start a new, empty yard in this file? No: Kelvo ends and the file "
        "stays as it is.");
}

}  // namespace kelvo
