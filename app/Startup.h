#pragma once
#include <QString>

namespace kelvo {

class Database;
class MainWindow;
struct DatabaseLocationFolders;

// The start-up steps, in order. Returns false when the program must end
// (no connection, or the login was cancelled); the main window is then not shown.
bool RunStartup(MainWindow& main, Database& db, const QString& dataDir,
                const DatabaseLocationFolders& folders);

inline QString OpenConnectionFailedText() {
    return QStringLiteral("The database file kelvodata.mdb must be in the same directory!");
}

}  // namespace kelvo
