#include "setup/Backup.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/BatchWrite.h"
#include "db/Database.h"
#include "db/ServerTools.h"

namespace kelvo {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

FileOpResult failed(const QString& message) {
    FileOpResult r;
    r.message = message;
    return r;
}

QString dataDirOf(const Database& db) {
    if (db.backend() == Backend::PostgreSQL) {
        return db.dataDir();
    }
    return QFileInfo(db.filePath()).absolutePath();
}

// Writes the file's data to the disk before it is renamed into place.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

// Replaces target with source in one step (the rename of the system).
bool renameOver(const QString& source, const QString& target, QString* error) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
        0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// A consistent copy of the open file (write-ahead log included) into target,
// which must not exist.
void copyOpenFile(Database& db, const QString& target) {
    Query(db, QStringLiteral("VACUUM INTO ?"), {target}).exec();
}

// A read-only engine connection to a file, outside the program's checks.
class RawConnection {
  public:
    explicit RawConnection(const QString& path)
        : m_name(QStringLiteral("kelvo-file-%1").arg(quintptr(this))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
        if (!m_open) {
            m_error = db.lastError().text();
        }
    }
    ~RawConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs sql (with an optional bound value) and returns its first value;
    // throws DbError.
    QVariant first(const QString& sql, const QVariant& value = {}) {
        if (!m_open) {
            throw DbError(m_error);
        }
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
        }
        if (value.isValid()) {
            q.addBindValue(value);
        }
        if (!q.exec()) {
            throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
        }
        return q.next() ? q.value(0) : QVariant();
    }

  private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Empty when the file opens as a Kelvo data file (an older one included) and
// the engine's integrity check passes; otherwise the reason.
QString checkOpenable(const QString& path) {
    {
        Database probe;
        OpenOptions options;
        options.readOnly = true;
        options.lockFolder = false;
        options.backupFile = true;
        const OpenResult r = probe.openFile(path, options);
        // Only the tables, indexes, views and triggers Kelvo makes.
        if (r.status == OpenStatus::ForeignSchema) {
            return r.detail;
        }
        // An older file is upgraded once it is the data file.
        if (!r.ok() && r.status != OpenStatus::NeedsUpgrade) {
            return OpenProblemText(r);
        }
    }
    try {
        RawConnection file(path);
        const QString verdict = file.first(QStringLiteral("PRAGMA integrity_check(1)")).toString();
        if (verdict != QLatin1String("ok")) {
            return QStringLiteral("The file is damaged (%1).").arg(verdict);
        }
    } catch (const DbError& e) {
        return QStringLiteral("The file cannot be read (%1).").arg(e.description());
    }
    return {};
}

bool plainFolderName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace

QString BackupRoot(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("Backup"));
}

QString BackupRootOf(const Database& db) {
    return BackupRoot(dataDirOf(db));
}

QString MonthFolderName(const QDate& day) {
    return QLocale::system().toString(day, QStringLiteral("yyyyMMM"));
}

FileOpResult BackupDatabaseToFolder(Database& db, const QString& folderName) {
    if (!db.isOpen()) {
        return failed(QStringLiteral("There is no open data file to back up."));
    }
    if (!plainFolderName(folderName)) {
        return failed(QStringLiteral("\"%1\" is no backup folder name.").arg(folderName));
    }
    if (db.transactionDepth() != 0) {
        return failed(QStringLiteral("A backup cannot be made while changes are being saved."));
    }
    const QString root = BackupRootOf(db);
    const QString folder = QDir(root).filePath(folderName);
    if (!QDir().mkpath(folder)) {
        return failed(QStringLiteral("The backup folder %1 cannot be made.")
                          .arg(QDir::toNativeSeparators(folder)));
    }
    QFile::setPermissions(root, kOwnerFolder);
    QFile::setPermissions(folder, kOwnerFolder);
    const QString target = QDir(folder).filePath(QString::fromLatin1(kBackupFileName));
    const QString staged = target + QStringLiteral(".new");
    removeWithCompanions(staged);
    auto discard = [&](const QString& message) {
        removeWithCompanions(staged);
        return failed(message);
    };
    if (db.backend() == Backend::PostgreSQL) {
        // The server's own dump, checked by its own reader.
        const QString dumped = DumpServerYard(db, staged);
        if (!dumped.isEmpty()) {
            return discard(QStringLiteral("The backup could not be written: %1").arg(dumped));
        }
    } else {
        try {
            copyOpenFile(db, staged);
        } catch (const DbError& e) {
            return discard(
                QStringLiteral("The backup could not be written: %1").arg(e.description()));
        }
    }
    QFile::setPermissions(staged, kOwnerFile);
    const QString problem =
        db.backend() == Backend::PostgreSQL ? CheckServerDump(staged) : checkOpenable(staged);
    if (!problem.isEmpty()) {
        return discard(QStringLiteral("The backup failed its check: %1").arg(problem));
    }
    // The check opened the copy: whatever it left beside it goes.
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::remove(staged + QLatin1String(suffix));
    }
    QString error;
    if (!syncFile(staged) || !renameOver(staged, target, &error)) {
        return discard(QStringLiteral("The backup could not be put in place: %1").arg(error));
    }
    FileOpResult r;
    r.ok = true;
    r.path = target;
    return r;
}

FileOpResult BackupDatabase(Database& db) {
    return BackupDatabaseToFolder(db, MonthFolderName(QDate::currentDate()));
}

QString CheckKelvoFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return QStringLiteral("There is no file %1.").arg(QDir::toNativeSeparators(path));
    }
    return checkOpenable(path);
}

QString InvalidBackupNameText() {
    return QStringLiteral(
        "Invalid File! All Backup Files are named 'KelvoData.bak', and are stored in the "
        "'Backup' Directory under the appropriate month.");
}

bool IsBackupFileName(const QString& path) {
    return QFileInfo(path).fileName() == QLatin1String(kBackupFileName);
}

namespace {
// The restore of a yard on a database server: the dump is checked, the live
// yard is kept as a backup, and the server replaces every table in one
// transaction.
FileOpResult restoreServer(Database& db, const QString& source, const QDateTime& now) {
    const QFileInfo info(source);
    const QString problem =
        info.exists() && info.isFile()
            ? CheckServerDump(source)
            : QStringLiteral("There is no file %1.").arg(QDir::toNativeSeparators(source));
    if (!problem.isEmpty()) {
        return failed(QStringLiteral("This file cannot be restored. %1").arg(problem));
    }
    const FileOpResult kept = BackupDatabaseToFolder(
        db, QStringLiteral("before-restore-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (!kept.ok) {
        return failed(
            QStringLiteral("The data could not be kept before the restore. %1").arg(kept.message));
    }
    bool refused = false;
    const QString restored = RestoreServerYard(db, source, &refused);
    if (!restored.isEmpty()) {
        return failed(refused ? QStringLiteral("This file cannot be restored. %1").arg(restored)
                              : QStringLiteral("The backup could not be restored: %1")
                                    .arg(restored));
    }
    // Statements prepared on the replaced tables are prepared again.
    const QString address = db.serverAddress();
    const QString dataDir = db.dataDir();
    OpenOptions options;
    options.password = db.handle().password();  // one typed at the start
    db.close();
    const OpenResult reopened = db.openServer(address, dataDir, options);
    if (!reopened.ok()) {
        return failed(QStringLiteral("The restored data could not be opened: %1")
                          .arg(OpenProblemText(reopened)));
    }
    // A restore brings no planner statistics: without them the whole-yard
    // statements are planned for empty tables until the server's own analysis
    // comes round. The restore itself is done either way.
    // Nor are its pages marked all visible: the ledger and the partnerships
    // are vacuumed so balances are summed from their indexes at once.
    try {
        Query(db, QStringLiteral("ANALYZE")).exec();
        TidyAfterBulkLoad(db, {QStringLiteral("tGLOwnerCharge"), QStringLiteral("tGLOwnerCredit"),
                               QStringLiteral("tGLHorseCharge"), QStringLiteral("tGLHorseCredit"),
                               QStringLiteral("tHorseOwner")});
    } catch (const DbError&) {
    }
    FileOpResult r;
    r.ok = true;
    r.path = kept.path;
    return r;
}
}  // namespace

FileOpResult RestoreDatabase(Database& db, const QString& path, const QDateTime& now) {
    if (!IsBackupFileName(path)) {
        return failed(InvalidBackupNameText());
    }
    if (!db.isOpen() || db.transactionDepth() != 0) {
        return failed(QStringLiteral("The data file is busy; try again."));
    }
    const QString source = QFileInfo(path).absoluteFilePath();
    const QString live = db.filePath();
    const QString dataDir = dataDirOf(db);
    if (db.backend() == Backend::PostgreSQL) {
        return restoreServer(db, source, now);
    }
    if (source == QFileInfo(live).absoluteFilePath()) {
        return failed(QStringLiteral("The file chosen is the data file itself."));
    }
    const QString problem = CheckKelvoFile(source);
    if (!problem.isEmpty()) {
        return failed(QStringLiteral("This file cannot be restored. %1").arg(problem));
    }
    // The live file is kept before anything else happens.
    const FileOpResult kept = BackupDatabaseToFolder(
        db, QStringLiteral("before-restore-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (!kept.ok) {
        return failed(QStringLiteral("The data file could not be kept before the restore. %1")
                          .arg(kept.message));
    }
    // The backup's own consistent copy, written beside the live file.
    const QString staged = live + QStringLiteral(".restoring");
    removeWithCompanions(staged);
    try {
        RawConnection from(source);
        from.first(QStringLiteral("VACUUM INTO ?"), staged);
    } catch (const DbError& e) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The backup could not be copied: %1").arg(e.description()));
    }
    QFile::setPermissions(staged, kOwnerFile);
    const QString stagedProblem = checkOpenable(staged);
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::remove(staged + QLatin1String(suffix));
    }
    if (!stagedProblem.isEmpty() || !syncFile(staged)) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The backup could not be copied: %1").arg(stagedProblem));
    }
    // Everything of the live file is in the file itself, so its log can go.
    try {
        Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    } catch (const DbError& e) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The data file is busy: %1").arg(e.description()));
    }
    db.close();
    // A log left beside the new file would be read into it.
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    QString error;
    const bool replaced = renameOver(staged, live, &error);
    QString openError;
    const bool reopened = db.open(dataDir, &openError);
    if (!replaced) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The data file could not be replaced: %1").arg(error));
    }
    if (!reopened) {
        return failed(QStringLiteral("The restored file could not be opened: %1").arg(openError));
    }
    FileOpResult r;
    r.ok = true;
    r.path = kept.path;
    return r;
}

FileOpResult CompactDataFile(Database& db) {
    if (!db.isOpen() || db.transactionDepth() != 0) {
        return failed(QStringLiteral("The data file is busy; try again."));
    }
    try {
        Query(db, QStringLiteral("VACUUM")).exec();
        if (db.backend() == Backend::SQLite) {
            Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
        }
    } catch (const DbError& e) {
        return failed(
            QStringLiteral("The data file could not be compacted: %1").arg(e.description()));
    }
    FileOpResult r;
    r.ok = true;
    r.path = db.filePath();
    return r;
}

}  // namespace kelvo
