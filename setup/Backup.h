#pragma once
// Backup, restore and compaction of the data file.
//
// A backup is a consistent copy of the open file taken by the database engine
// itself (so the write-ahead log is included), written beside its final name
// and checked before it replaces an earlier backup of the same folder:
// <data folder>/Backup/<folder>/KelvoData.bak. A restore accepts only a file
// that opens as a Kelvo data file, keeps the live file as a backup of its own,
// and swaps the files with one rename. Compaction rebuilds the file in place,
// which the engine does atomically. Every operation leaves the connection open.

#include <QDateTime>
#include <QString>

namespace kelvo {

class Database;

struct FileOpResult {
    bool ok = false;
    QString message;  // the reason for the user when !ok
    QString path;     // the backup written (backups) or the file restored
};

inline constexpr const char* kBackupFileName = "KelvoData.bak";

// <data folder>/Backup
QString BackupRoot(const QString& dataDir);
// The Backup folder of the open yard (beside the data file, or in the data
// folder of a yard on a database server).
QString BackupRootOf(const Database& db);
// The File menu's backup folder for a day: "yyyyMMM" (2011Mar) in the
// system language's abbreviated month names.
QString MonthFolderName(const QDate& day);

// Backs the open file up into <Backup>/<folderName>/KelvoData.bak. The folder
// name is one plain name (no separators, not "." or ".."). A failure leaves
// any earlier backup of that folder as it was. Must not run inside a
// transaction.
FileOpResult BackupDatabaseToFolder(Database& db, const QString& folderName);
// The File menu's backup: today's month folder.
FileOpResult BackupDatabase(Database& db);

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

// Rebuilds the open file without its free space. Must not run inside a
// transaction. The data is never at risk: the engine commits the rebuilt file
// as one transaction.
FileOpResult CompactDataFile(Database& db);

}  // namespace kelvo
