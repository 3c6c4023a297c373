#pragma once
// The one connection to the data file and the thin layer every operation uses:
// prepared statements with bound values, typed null-safe reads, and a
// transaction guard. Every database error is thrown as DbError; nothing here
// swallows one.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "db/DataFolderLock.h"
#include "db/Dialect.h"

namespace kelvo {

// A database failure: the driver's number (if any) and text.
class DbError : public std::runtime_error {
  public:
    DbError(QString description, QString nativeCode = {}, QString sql = {});
    const QString& description() const { return m_description; }
    const QString& nativeCode() const { return m_nativeCode; }
    const QString& sql() const { return m_sql; }

  private:
    QString m_description;
    QString m_nativeCode;
    QString m_sql;
};

// The connection to the server was lost while a COMMIT was under way, so its
// answer never came: the work may or may not be stored. Transaction::commit
// throws it; SettleLostCommit finds out which.
class Database;

// The first row a transaction inserted: found after a lost COMMIT, it shows
// the whole transaction was stored (a server never hands its key out again).
struct InsertedRow {
    QString table;
    QString keyColumn;
    qint64 key = 0;
    int depth = 0;  // the transaction level it was inserted at
};

class CommitAnswerLost : public DbError {
  public:
    CommitAnswerLost(const DbError& error, Database* db, InsertedRow firstInserted)
        : DbError(error), m_db(db), m_firstInserted(std::move(firstInserted)) {}
    // The connection it happened on (reconnect() opens it again).
    Database* database() const { return m_db; }
    const InsertedRow& firstInserted() const { return m_firstInserted; }

  private:
    Database* m_db;
    InsertedRow m_firstInserted;
};

// What opening a data file found. Everything but Ok leaves the connection
// closed and the file as it was.
enum class OpenStatus {
    Ok,
    FolderIsFile,    // the data folder's path names a file
    FileIsFolder,    // the data file's path names a folder
    FolderNotMade,   // the data folder is missing and cannot be made
    NoFile,          // there is no data file (read-only opens make none)
    NoPermission,    // the file (or its folder) cannot be read by this user
    EmptyFile,       // a file of 0 bytes: no yard in it (see OpenOptions)
    NotADatabase,    // not a database at all (text, random or cut-off bytes)
    NotKelvo,        // a database, but not a Kelvo data file
    Damaged,         // the integrity check or the engine found damage
    ForeignSchema,   // tables, columns, indexes, views or triggers Kelvo does not make
    NewerVersion,    // written by a newer version of Kelvo
    UnknownVersion,  // a schema version no version of Kelvo writes
    InUse,           // another Kelvo program has the data folder open
    Locked,          // another program holds the database engine's lock
    NotWritable,     // the file or its folder cannot be written
    NeedsUpgrade,    // an older file, opened read-only, cannot be upgraded
    NoServer,        // the database server cannot be reached or refused the login
    NeedsPassword,   // the server wants a password and none was found or given
    Failed           // anything else (the detail tells)
};

// Why a data file was opened read-only.
enum class ReadOnlyReason { None, Asked, FileNotWritable, FolderNotWritable };

struct OpenOptions {
    // Open without writing anything and without taking the data folder's lock.
    bool readOnly = false;
    // A file or folder this user cannot write opens read-only instead of failing.
    bool readOnlyWhenNotWritable = false;
    // A 0-byte file becomes a new, empty yard (otherwise: EmptyFile).
    bool acceptEmptyFile = false;
    // Data folders only: take the folder's lock (see DataFolderLock).
    bool lockFolder = true;
    // The file is a backup: a schema difference names it so.
    bool backupFile = false;
    // Database servers only: the password the user typed (kept in memory only;
    // empty: the PostgreSQL password file's, if any).
    QString password;
};

struct OpenResult {
    OpenStatus status = OpenStatus::Ok;
    QString dataDir;
    QString filePath;
    QString detail;       // the engine's or the system's own words, if any
    int fileVersion = 0;  // the file's schema version, once read
    ReadOnlyReason readOnly = ReadOnlyReason::None;
    LockHolder holder;  // InUse: who has the folder open
    bool ok() const { return status == OpenStatus::Ok; }
};

// What went wrong and what to do about it, in words for the user.
QString OpenProblemText(const OpenResult& result);
// One line for a read-only file: why it is read-only and what that means.
QString ReadOnlyText(const OpenResult& result);

// Tests only: whether a path may be written and read, in place of asking the
// system (tests run as a user who may read and write everything).
struct FileAccessOverride {
    std::function<bool(const QString& path)> writable;
    std::function<bool(const QString& path)> readable;
};
void SetFileAccessForTesting(std::optional<FileAccessOverride> probe);

// A statement prepared once per connection and reused by every Query with
// the same text (see Database::acquire).
struct PreparedStatement {
    QSqlQuery query;
    bool inUse = false;
    // Servers: the statement returns the new row's key; it writes keys itself.
    bool returnsKey = false;
    QString keyOf;  // the table whose key it returns
    QString followKeysOf;
    // Servers: a statement the server cannot prepare (transaction control,
    // settings), run as text each time; it takes no values.
    QString direct;
    explicit PreparedStatement(const QSqlDatabase& db) : query(db) {}
};

class Database {
  public:
    static constexpr const char* kFileName = "KelvoData.mdb";
    // The copy a restore writes beside the data file before it replaces it.
    static constexpr const char* kRestoringSuffix = ".restoring";
    // Version of the schema this program writes; see migrations in Database.cpp.
    static int schemaVersion();

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) KelvoData.mdb in dataDir, holding the
    // folder's lock while open. The file is checked before anything is
    // written to it; a new file gets every table; an older one is migrated.
    // Returns false (with the reason for the user in *error) when the file
    // cannot be opened or set up; the connection is then closed.
    bool open(const QString& dataDir, QString* error = nullptr);
    OpenResult open(const QString& dataDir, const OpenOptions& options);
    // Opens a file by full path (backup checks, tests); takes no folder lock.
    bool openFile(const QString& filePath, QString* error = nullptr);
    OpenResult openFile(const QString& filePath, const OpenOptions& options);
    // Opens the yard on a PostgreSQL server (see ServerAddress.h); dataDir
    // still holds the yard's Backup folder. A new database gets every table;
    // an older one is migrated. open(dataDir) comes here when the process's
    // database setting names a server.
    OpenResult openServer(const QString& address, const QString& dataDir,
                          const OpenOptions& options = {});
    // A new, empty yard's schema at the given version (1 up to
    // schemaVersion()) in memory: what Kelvo makes, for the schema check to
    // compare a file with. Throws DbError.
    void openReference(int version);
    // Servers: makes what this program makes at `version` in the first
    // schema of the search path (a scratch schema the caller set up in its
    // transaction). Throws DbError.
    void buildServerReference(int version);
    Backend backend() const { return m_backend; }
    // The server's address (empty on the file).
    QString serverAddress() const { return m_serverAddress; }
    void close();
    bool isOpen() const;
    // Opened read-only: every write fails.
    bool isReadOnly() const { return m_readOnly; }
    // Servers: opens the connection to the same yard again (same address,
    // login and session settings) after it was lost; statements prepared on
    // the old one are dropped and no transaction is open. False, with the
    // server's words in *error, when the server cannot be reached. On the
    // file: whether it is open.
    bool reconnect(QString* error = nullptr);
    // Servers: the server's process of this connection (0 on the file).
    qint64 serverProcess() const { return m_serverProcess; }

    QString dataDir() const { return m_dataDir; }
    QString filePath() const { return m_filePath; }
    QSqlDatabase handle() const;

    // Transaction nesting depth (0 = none open); used by Transaction.
    int& transactionDepth() { return m_depth; }
    // Servers: the first row the open transaction inserted (key 0: none yet);
    // Transaction clears it when the outermost one begins.
    InsertedRow& firstInserted() { return m_firstInserted; }

    // The prepared statement for sql, parsed once per connection: the cached
    // one when it is free, else a fresh one (a statement already in use by a
    // live Query, or a full cache). Throws DbError when sql cannot be
    // prepared. Query calls this; the statement is free again when the Query
    // ends.
    std::shared_ptr<PreparedStatement> acquire(const QString& sql);

  private:
    OpenResult openChecked(const QString& filePath, const OpenOptions& options);
    bool connect(const QString& options, QString* error, QString* code);
    void migrate(int version, int target);
    void migrateServer(int version);
    void setServerVersion(int version);
    // The session settings of every server connection; notes its process.
    void startServerSession();
    // Write-ahead log with synchronous=NORMAL on the open file.
    void useWriteAheadLog();
    QHash<QString, std::shared_ptr<PreparedStatement>> m_statements;
    QString m_connectionName;
    std::unique_ptr<DataFolderLock> m_lock;
    bool m_readOnly = false;
    QString m_dataDir;
    QString m_filePath;
    QString m_serverAddress;
    Backend m_backend = Backend::SQLite;
    int m_depth = 0;
    qint64 m_serverProcess = 0;
    InsertedRow m_firstInserted;
};

// A prepared statement. Bind positional values with '?' placeholders, in order,
// or named ones (":name"). exec() throws DbError on failure. The statement
// itself is prepared once per connection and reused (Database::acquire).
class Query {
  public:
    Query(Database& db, const QString& sql);
    Query(Database& db, const QString& sql, std::initializer_list<QVariant> values);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(const QVariant& value);
    Query& bind(const QString& name, const QVariant& value);
    Query& exec();

    bool next();
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const;
    // Typed, null-safe reads: Null reads as 0 / empty text / false.
    double dbl(const QString& name) const;
    qint64 lng(const QString& name) const;
    QString str(const QString& name) const;
    bool bln(const QString& name) const;
    double dbl(int index) const;
    qint64 lng(int index) const;
    QString str(int index) const;

    qint64 lastInsertId() const;
    int rowsAffected() const;
    QSqlQuery& raw() { return m_statement->query; }

  private:
    [[noreturn]] void fail() const;
    int columnIndex(const QString& name) const;
    std::shared_ptr<PreparedStatement> m_statement;
    QSqlQuery& m_q;
    QString m_sql;
    int m_nextBind = 0;
    qint64 m_lastId = 0;
    Database& m_db;
    mutable std::optional<QSqlRecord> m_columns;  // of the current result
};

// A step in code that an upgrade of an existing yard runs after the schema
// scripts, inside the upgrade's transaction, when it brings the yard from
// below `version` to `version` or later (never for a new yard). Registered
// once per version by the layer that owns the rule (the ledger registers its
// own); a program registers its steps before it opens a yard.
using UpgradeStep = std::function<void(Database&)>;
void RegisterUpgradeStep(int version, UpgradeStep step);

// Runs one statement with positional values; returns rows affected.
int execSql(Database& db, const QString& sql, std::initializer_list<QVariant> values = {});
// Runs one statement and returns the first column of the first row (invalid QVariant: no row).
QVariant scalar(Database& db, const QString& sql, std::initializer_list<QVariant> values = {});
// Inserts a row: column names and values; returns the new key.
qint64 insertRow(Database& db, const QString& table,
                 const std::vector<std::pair<QString, QVariant>>& fields);
// Updates the row whose key column equals key.
void updateRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
               const std::vector<std::pair<QString, QVariant>>& fields);

// All-or-nothing scope. The outermost guard begins and commits a transaction;
// inner guards use savepoints. Leaving the scope without commit() rolls back.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    void run(const QString& sql);
    Database& m_db;
    int m_level;
    bool m_done = false;
};

// What became of work whose COMMIT lost its answer.
enum class CommitOutcome {
    Stored,     // the work is in the database
    NotStored,  // it is not: nothing was changed
    Unknown,    // the server cannot be reached again (or the check failed)
};

// After CommitAnswerLost: reconnects, makes sure the lost connection's
// server process has ended (so its COMMIT can no longer land), then asks
// stored(db) whether the work is there (e.g. by a token the work wrote).
CommitOutcome SettleLostCommit(Database& db, const std::function<bool(Database&)>& stored);
// The same, looking for the first row the lost transaction inserted (a
// transaction that inserted nothing: Unknown).
CommitOutcome SettleLostCommit(const CommitAnswerLost& lost);

// The words for each outcome; what: "the run", "the month end", "the charge";
// done: what the work did, in a sentence.
QString LostAnswerText(CommitOutcome outcome, const QString& what, const QString& done = {});

// Tests only: the next outermost COMMIT on a server loses its answer, as when
// the connection drops at that moment. AfterCommit: the COMMIT is done, then
// the connection is dropped before its answer is read; BeforeCommit: the
// connection is dropped before the COMMIT reaches the server. The file
// ignores it (its commits are local).
enum class LostCommitAnswer { None, AfterCommit, BeforeCommit };
void LoseNextCommitAnswerForTesting(LostCommitAnswer how);

// Yes/no values as stored (0/1).
inline int yesNo(bool b) {
    return b ? 1 : 0;
}

}  // namespace kelvo
