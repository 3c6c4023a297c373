#pragma once
// Guards against two copies of the data file: one in the installation folder
// and one the operating system's file virtualisation put in the user's store
// folder. On platforms without that virtualisation the store folder never
// exists and the check ends at once.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelvo {

struct DatabaseLocationFolders {
    QString store;       // V, ending in a separator
    QString install;     // P, ending in a separator
    QString programDir;  // the data folder, ending in a separator
};

// The folders of the platform that has file virtualisation.
DatabaseLocationFolders DefaultDatabaseLocationFolders(const QString& dataDir);
// The folders to check on this platform; none where the system has no file
// virtualisation (every system but Windows), so the check does not run there.
std::optional<DatabaseLocationFolders> PlatformDatabaseLocationFolders(const QString& dataDir);

struct DatabaseLocationOutcome {
    QStringList messages;  // to show in order, OK button, no icon
    bool openedConnection = false;
};

// openConnection opens the data file and returns whether it is open;
// closeConnection closes it again. Both are called only when a copy exists.
DatabaseLocationOutcome CheckDatabaseLocation(const DatabaseLocationFolders& folders,
                                              const QDate& today,
                                              const std::function<bool()>& openConnection,
                                              const std::function<void()>& closeConnection);

}  // namespace kelvo
