#include "setup/Backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/Audit.h"
#include "common/Session.h"
#include "common/SystemFunctions.h"
#include "db/BatchWrite.h"
#include "db/Database.h"
#include "db/ServerTools.h"
#include "ledger/OpenMonth.h"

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

QString ManualBackupFolderName(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

const QString kStampFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Makes a new folder in root named name, else name-2, name-3 and so on: the
// first that did not exist, made by this call alone and readable by its owner
// only from the start. Empty when none can be made.
QString claimFolder(const QString& root, const QString& name, QString* error) {
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            n == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(n);
        const QString path = QDir(root).filePath(candidate);
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            return path;
        }
        if (errno != EEXIST) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
    }
    *error = QStringLiteral("too many backups of that name");
    return {};
}

// Makes an empty file readable by its owner only, which the copy is then
// written into (so it is never readable by others, not even for a moment).
bool createOwnerOnlyFile(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

bool writeManifest(const QString& folder, const BackupManifest& manifest) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(kBackupManifestName));
    QString error;
    if (!createOwnerOnlyFile(path, &error)) {
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray text = BackupManifestText(manifest).toUtf8();
    return f.write(text) == text.size() && f.flush();
}

}  // namespace

QString BackupManifestText(const BackupManifest& m) {
    QString text;
    text += QStringLiteral("Made: %1\n").arg(m.made);
    if (!m.month.isEmpty()) {
        text += QStringLiteral("Month: %1\n").arg(m.month);
    }
    text += QStringLiteral("Date: %1\n").arg(m.stamp.toString(kStampFormat));
    text += QStringLiteral("User: %1\n").arg(m.user);
    text += QStringLiteral("Computer: %1\n").arg(m.computer);
    text += QStringLiteral("Schema version: %1\n").arg(m.schemaVersion);
    return text;
}

std::optional<BackupManifest> ReadBackupManifest(const QString& folder) {
    QFile f(QDir(folder).filePath(QString::fromLatin1(kBackupManifestName)));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) {
        return std::nullopt;
    }
    BackupManifest m;
    bool any = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            continue;
        }
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (name == QLatin1String("Made")) {
            m.made = value;
            any = true;
        } else if (name == QLatin1String("Month")) {
            m.month = value;
        } else if (name == QLatin1String("Date")) {
            m.stamp = QDateTime::fromString(value, kStampFormat);
        } else if (name == QLatin1String("User")) {
            m.user = value;
        } else if (name == QLatin1String("Computer")) {
            m.computer = value;
        } else if (name == QLatin1String("Schema version")) {
            m.schemaVersion = value.toInt();
        }
    }
    if (!any) {
        return std::nullopt;
    }
    return m;
}

QString BackupListing::monthText() const {
    return manifest && !manifest->month.isEmpty() ? MonthName(manifest->month) : QString();
}

QString BackupListing::dateText() const {
    return date.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString BackupListing::madeText() const {
    if (!manifest) {
        return {};
    }
    QString text = manifest->made;
    if (!manifest->user.isEmpty()) {
        text += QStringLiteral(" by %1").arg(manifest->user);
    }
    return text;
}

std::vector<BackupListing> ListBackups(const QString& backupRoot) {
    std::vector<BackupListing> out;
    const QDir root(backupRoot);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = root.filePath(name);
        const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(kBackupFileName)));
        if (!file.isFile()) {
            continue;
        }
        BackupListing b;
        b.folder = name;
        b.path = file.absoluteFilePath();
        b.size = file.size();
        b.manifest = ReadBackupManifest(folder);
        b.date = b.manifest && b.manifest->stamp.isValid() ? b.manifest->stamp
                                                           : file.lastModified();
        out.push_back(std::move(b));
    }
    std::stable_sort(out.begin(), out.end(), [](const BackupListing& a, const BackupListing& b) {
        return a.date != b.date ? a.date > b.date : a.folder > b.folder;
    });
    return out;
}

QString DataSizeText(qint64 bytes) {
    if (bytes < 1024) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    return QLocale(QLocale::English)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString BackupListText(const QString& backupRoot, const std::vector<BackupListing>& backups) {
    if (backups.empty()) {
        return QStringLiteral("There are no backups in %1.\n")
            .arg(QDir::toNativeSeparators(backupRoot));
    }
    QString out = QStringLiteral("Backups in %1, newest first:\n")
                      .arg(QDir::toNativeSeparators(backupRoot));
    for (const BackupListing& b : backups) {
        QStringList cells{b.folder.leftJustified(24), b.monthText().leftJustified(15),
                          b.dateText(), DataSizeText(b.size).rightJustified(10)};
        if (!b.madeText().isEmpty()) {
            cells << b.madeText();
        }
        out += QStringLiteral("  ") + cells.join(QStringLiteral("  ")).trimmed() +
               QLatin1Char('\n');
    }
    return out;
}

FileOpResult BackupDatabaseToFolder(Database& db, const QString& folderName,
                                    BackupManifest manifest) {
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
    if (!QDir().mkpath(root)) {
        return failed(QStringLiteral("The backup folder %1 cannot be made.")
                          .arg(QDir::toNativeSeparators(root)));
    }
    QFile::setPermissions(root, kOwnerFolder);
    QString error;
    const QString folder = claimFolder(root, folderName, &error);
    if (folder.isEmpty()) {
        return failed(QStringLiteral("The backup folder %1 cannot be made: %2")
                          .arg(QDir::toNativeSeparators(QDir(root).filePath(folderName)), error));
    }
    const QString target = QDir(folder).filePath(QString::fromLatin1(kBackupFileName));
    const QString staged = target + QStringLiteral(".new");
    // The folder is this backup's alone: a failure takes it away whole.
    auto discard = [&](const QString& message) {
        QDir(folder).removeRecursively();
        return failed(message);
    };
    if (!createOwnerOnlyFile(staged, &error)) {
        return discard(QStringLiteral("The backup could not be written: %1").arg(error));
    }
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
    if (!syncFile(staged) || !renameOver(staged, target, &error)) {
        return discard(QStringLiteral("The backup could not be put in place: %1").arg(error));
    }
    if (!manifest.stamp.isValid()) {
        manifest.stamp = QDateTime::currentDateTime();
    }
    if (manifest.user.isEmpty()) {
        manifest.user = CurrentUserName();
    }
    if (manifest.computer.isEmpty()) {
        manifest.computer = ComputerName();
    }
    if (manifest.schemaVersion == 0) {
        manifest.schemaVersion = Database::schemaVersion();
    }
    if (manifest.made.isEmpty()) {
        manifest.made = QStringLiteral("Backup");
    }
    if (!writeManifest(folder, manifest)) {
        return discard(QStringLiteral("The backup's manifest could not be written in %1.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
    FileOpResult r;
    r.ok = true;
    r.path = target;
    r.size = QFileInfo(target).size();
    r.done = QStringLiteral("The data was backed up to %1 (%2).")
                 .arg(QDir::toNativeSeparators(target), DataSizeText(r.size));
    return r;
}

FileOpResult BackupDatabase(Database& db, const QDate& day) {
    BackupManifest manifest;
    manifest.made = QStringLiteral("Manual backup");
    try {
        manifest.month = OpenMonth(db).key();
    } catch (const DbError&) {
        // The backup matters more than the month it names.
    }
    return BackupDatabaseToFolder(db, ManualBackupFolderName(day), manifest);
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
// The live data, kept as a backup of its own before a restore replaces it.
FileOpResult keepBeforeRestore(Database& db, const QDateTime& now) {
    BackupManifest manifest;
    manifest.made = QStringLiteral("Kept before a restore");
    try {
        manifest.month = OpenMonth(db).key();
    } catch (const DbError&) {
    }
    return BackupDatabaseToFolder(
        db, QStringLiteral("before-restore-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")),
        manifest);
}

// What a restore did, for the user.
FileOpResult restoreDone(Database& db, const QString& source, const FileOpResult& kept) {
    FileOpResult r;
    r.ok = true;
    r.path = kept.path;
    r.done = QStringLiteral("The backup %1 was restored. The data as it was before is kept in %2.")
                 .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(kept.path));
    // The restored yard's trail records what replaced it: the file itself
    // could not be changed in the same transaction.
    try {
        Transaction tx(db);
        AuditEntry e;
        e.kind = QLatin1String(audit::kRestore);
        e.before = QStringLiteral("Kept in %1").arg(QDir::toNativeSeparators(kept.path));
        e.after = QStringLiteral("Restored from %1").arg(QDir::toNativeSeparators(source));
        WriteAudit(db, e);
        tx.commit();
    } catch (const DbError& e) {
        r.done += QStringLiteral(" The audit trail could not record the restore: %1")
                      .arg(e.description());
    }
    return r;
}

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
    const FileOpResult kept = keepBeforeRestore(db, now);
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
    return restoreDone(db, source, kept);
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
    const FileOpResult kept = keepBeforeRestore(db, now);
    if (!kept.ok) {
        return failed(QStringLiteral("The data file could not be kept before the restore. %1")
                          .arg(kept.message));
    }
    // The backup's own consistent copy, written beside the live file into
    // an owner-only file. A copy an earlier, stopped restore left goes first.
    const QString staged = live + QLatin1String(Database::kRestoringSuffix);
    removeWithCompanions(staged);
    QString createError;
    if (!createOwnerOnlyFile(staged, &createError)) {
        return failed(QStringLiteral("The backup could not be copied: %1").arg(createError));
    }
    try {
        RawConnection from(source);
        from.first(QStringLiteral("VACUUM INTO ?"), staged);
    } catch (const DbError& e) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The backup could not be copied: %1").arg(e.description()));
    }
    // The copy is checked as a whole before it replaces the live file.
    const QString stagedProblem = checkOpenable(staged);
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::remove(staged + QLatin1String(suffix));
    }
    if (!stagedProblem.isEmpty()) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("This file cannot be restored. %1").arg(stagedProblem));
    }
    if (!syncFile(staged)) {
        removeWithCompanions(staged);
        return failed(QStringLiteral("The backup could not be copied: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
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
    return restoreDone(db, source, kept);
}

namespace {
// The size of the open data: the file with its log, or the server's database.
qint64 dataSize(Database& db) {
    if (db.backend() == Backend::PostgreSQL) {
        return scalar(db, QStringLiteral("SELECT pg_database_size(current_database())"))
            .toLongLong();
    }
    return QFileInfo(db.filePath()).size() +
           QFileInfo(db.filePath() + QStringLiteral("-wal")).size();
}
}  // namespace

FileOpResult CompactDataFile(Database& db) {
    if (!db.isOpen() || db.transactionDepth() != 0) {
        return failed(QStringLiteral("The data file is busy; try again."));
    }
    FileOpResult r;
    try {
        r.sizeBefore = dataSize(db);
        Query(db, QStringLiteral("VACUUM")).exec();
        if (db.backend() == Backend::SQLite) {
            Query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
        }
        r.sizeAfter = dataSize(db);
    } catch (const DbError& e) {
        return failed(
            QStringLiteral("The data file could not be compacted: %1").arg(e.description()));
    }
    r.ok = true;
    r.path = db.filePath();
    const QString what =
        db.backend() == Backend::PostgreSQL
            ? QStringLiteral("The yard's database on the server")
            : QStringLiteral("The data file %1").arg(QDir::toNativeSeparators(db.filePath()));
    r.done = QStringLiteral("%1 was compacted: %2 before, %3 after.")
                 .arg(what, DataSizeText(r.sizeBefore), DataSizeText(r.sizeAfter));
    return r;
}

}  // namespace kelvo
