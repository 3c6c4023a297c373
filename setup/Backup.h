#pragma once
// Backup, restore and compaction of the data file.
//
// A backup is a consistent copy of the open file taken by the database engine
// itself (so the write-ahead log is included), or on a database server the
// server's own dump, written into a folder of its own that no other backup
// shares: <data folder>/Backup/<folder>/KelvoData.bak, with a manifest beside
// it telling what made it. A backup never replaces another. A restore accepts
// only a file that opens as a Kelvo data file, keeps the live file as a
// backup of its own, and swaps the files with one rename. Compaction rebuilds
// the file in place, which the engine does atomically. Every operation leaves
// the connection open.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kelvo {

class Database;

struct FileOpResult {
    bool ok = false;
    QString message;  // the reason for the user when !ok
    QString path;     // the backup written (backups) or the file restored
    QString done;     // when ok: what was done, in words for the user
    qint64 size = -1;         // the backup's size in bytes (backups)
    qint64 sizeBefore = -1;   // the data's size before compaction
    qint64 sizeAfter = -1;    // and after it
};

inline constexpr const char* kBackupFileName = "KelvoData.bak";
// The manifest beside each backup.
inline constexpr const char* kBackupManifestName = "Backup.txt";

// What made a backup, as its manifest tells.
struct BackupManifest {
    QString made;        // "Month end of May 2011", "Manual backup", "Kept before a restore"
    QString month;       // "yyyy/mm": the month a month end closed, else the open month
    QDateTime stamp;     // when it was made
    QString user;        // who made it
    QString computer;    // on which computer
    int schemaVersion = 0;
};

// The manifest's text, one "Name: value" line each.
QString BackupManifestText(const BackupManifest& manifest);
// The manifest of the backup folder; none when it has none or it is unreadable.
std::optional<BackupManifest> ReadBackupManifest(const QString& folder);

// One backup in the Backup folder, for the user to choose from.
struct BackupListing {
    QString folder;    // the folder's name
    QString path;      // its KelvoData.bak
    qint64 size = 0;
    QDateTime date;    // the manifest's time, else the file's
    std::optional<BackupManifest> manifest;

    // "May 2011", or empty when the manifest names no month.
    QString monthText() const;
    // "2011/06/02 17:45"
    QString dateText() const;
    // "Month end of May 2011"; for a folder without a manifest, empty.
    QString madeText() const;
};
// Every folder of backupRoot holding a KelvoData.bak, newest first.
std::vector<BackupListing> ListBackups(const QString& backupRoot);
// The backups as lines for the command line: folder, month, date, size and
// what made each; "There are no backups in <root>." when there are none.
QString BackupListText(const QString& backupRoot, const std::vector<BackupListing>& backups);
// "512 bytes", "1.2 MB"
QString DataSizeText(qint64 bytes);

// <data folder>/Backup
QString BackupRoot(const QString& dataDir);
// The Backup folder of the open yard (beside the data file, or in the data
// folder of a yard on a database server).
QString BackupRootOf(const Database& db);
// The File menu's backup folder for a day: "yyyy-mm-dd".
QString ManualBackupFolderName(const QDate& day);

// Backs the open data up into a new folder of <Backup>: folderName, or when
// a folder of that name exists already folderName-2, folderName-3 and so on.
// The folder name is one plain name (no separators, not "." or ".."). The
// manifest's time, user, computer and schema version are filled in when
// empty. A failure leaves no folder behind and every other backup as it was.
// Must not run inside a transaction.
FileOpResult BackupDatabaseToFolder(Database& db, const QString& folderName,
                                    BackupManifest manifest = {});
// The File menu's backup: a folder named after the day ("Manual backup").
FileOpResult BackupDatabase(Database& db, const QDate& day);

// Empty when the file at path is a sound Kelvo data file this program can
// open (a database, integrity ok, the program's tables, a schema version not
// newer than the program's); otherwise the reason for the user.
QString CheckKelvoFile(const QString& path);

// The message for a chosen file whose name is not "KelvoData.bak".
QString InvalidBackupNameText();
// Whether the chosen path names a backup file (its name is exactly KelvoData.bak).
bool IsBackupFileName(const QString& path);

// Replaces the open data file with the backup at path. The file is checked
// first; the live file is kept as <Backup>/before-restore-<yyyyMMdd-hhmmss>/;
// then the connection closes, the checked copy replaces the live file with
// one rename and the connection opens again (upgrading an older file). On a
// refusal or failure the live file is unchanged and the connection open.
FileOpResult RestoreDatabase(Database& db, const QString& path,
                             const QDateTime& now = QDateTime::currentDateTime());

// Rebuilds the open file (on a server, the yard's tables) without its free
// space; the result tells the size before and after. Must not run inside a
// transaction. The data is never at risk: the engine commits the rebuilt file
// as one transaction.
FileOpResult CompactDataFile(Database& db);

}  // namespace kelvo
