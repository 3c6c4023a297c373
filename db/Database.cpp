#include "db/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <vector>

#include "common/SystemFunctions.h"

namespace kelvo {

namespace {

QAtomicInt g_connectionCounter;

// Statements kept prepared per connection; texts beyond this (statements with
// varying IN lists, for instance) push the idle ones out.
constexpr int kStatementCacheSize = 512;

// Statements of a schema script: each ends with ';' at the end of a line;
// whole-line '--' comments are dropped.
QStringList splitScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& rawLine : script.split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith("--") || line.isEmpty()) {
            continue;
        }
        current += rawLine + '\n';
        if (line.endsWith(';')) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        statements << current.trimmed();
    }
    return statements;
}

void runScript(Database& db, const QString& script) {
    for (const QString& statement : splitScript(script)) {
        QSqlQuery q(db.handle());
        if (!q.exec(statement)) {
            throw DbError(q.lastError().text(), q.lastError().nativeErrorCode(), statement);
        }
    }
}

QString readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("Missing built-in resource %1").arg(path));
    }
    return QString::fromUtf8(f.readAll());
}

// Schema changes after version 1, in order: migrations[i] brings a file from
// version i+1 to i+2. A new file is created from schema.sql at version 1 and
// then runs every migration, so both roads end at the same schema.
const std::vector<const char*> kMigrations = {
    // 2: tUser.strPassword holds a salted password hash (up to 128 characters)
    // instead of the typed text, and is compared exactly: the table is rebuilt
    // without the case-blind collation on that column. Clear-text passwords of
    // older files are hashed by HashClearTextPasswords (setup/Users.h) before
    // the login.
    R"sql(
CREATE TABLE tUserHashed (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    strUserName TEXT COLLATE NOCASE, -- 15
    strPassword TEXT, -- 128: a salted hash, or empty when no password was set
    blnDebtors INTEGER NOT NULL DEFAULT 0,
    blnMonthEnd INTEGER NOT NULL DEFAULT 0,
    blnTrainer INTEGER NOT NULL DEFAULT 0,
    blnBreeder INTEGER NOT NULL DEFAULT 0,
    blnCurrent INTEGER NOT NULL DEFAULT 0,
    blnHistory INTEGER NOT NULL DEFAULT 0,
    blnSetup INTEGER NOT NULL DEFAULT 0,
    blnOrig INTEGER NOT NULL DEFAULT 0
);
INSERT INTO tUserHashed (UserID, strUserName, strPassword, blnDebtors, blnMonthEnd, blnTrainer,
    blnBreeder, blnCurrent, blnHistory, blnSetup, blnOrig)
    SELECT UserID, strUserName, strPassword, blnDebtors, blnMonthEnd, blnTrainer, blnBreeder,
    blnCurrent, blnHistory, blnSetup, blnOrig FROM tUser;
DROP TABLE tUser;
ALTER TABLE tUserHashed RENAME TO tUser;
)sql",
    // 3: the fixed look-up rows a yard's file starts with, added only to an
    // empty table: the genders (key 3 the mare, key 4 the stallion, which the
    // breeding records rely on) and the covering as breeding activity type 1.
    R"sql(
INSERT INTO tGender (GenderIR, strDescription)
    SELECT column1, column2 FROM (VALUES (1, 'Colt'), (2, 'Filly'), (3, 'Mare'), (4, 'Stallion'), (5, 'Gelding'))
    WHERE NOT EXISTS (SELECT 1 FROM tGender);
INSERT INTO tBreedingActivityType (BreedingActivityTypeIR, strDescription, strAbbreviation)
    SELECT 1, 'Covering', 'C' WHERE NOT EXISTS (SELECT 1 FROM tBreedingActivityType);
)sql",
    // 4: the breeding catalogues a stud starts with, each added only while its
    // table is empty (the activity types: while it holds no more than the
    // covering): the "not in foal" status, the usual pregnancy test results
    // and activity types.
    R"sql(
INSERT INTO tBreedingStatus (strDescription)
    SELECT column1 FROM (VALUES ('Not In Foal'), ('In Foal'))
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingStatus);
INSERT INTO tBreedingPregnancyTest (strDescription)
    SELECT column1 FROM (VALUES ('Positive'), ('Negative'), ('Twins'), ('Inconclusive'))
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingPregnancyTest);
INSERT INTO tBreedingActivityType (strDescription, strAbbreviation)
    SELECT column1, column2 FROM (VALUES ('Teasing', 'T'), ('In Season', 'S'),
        ('Ovulation', 'O'), ('Vet Examination', 'V'))
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingActivityType WHERE BreedingActivityTypeIR <> 1);
)sql",
};

}  // namespace

DbError::DbError(QString description, QString nativeCode, QString sql)
    : std::runtime_error(description.toStdString()),
      m_description(std::move(description)),
      m_nativeCode(std::move(nativeCode)),
      m_sql(std::move(sql)) {}

int Database::schemaVersion() {
    return 1 + int(kMigrations.size());
}

Database::~Database() {
    close();
}

bool Database::open(const QString& dataDir, QString* error) {
    QDir dir(dataDir);
    if (!dir.exists() && !QDir().mkpath(dataDir)) {
        if (error) {
            *error = QStringLiteral("Cannot create the data folder %1").arg(dataDir);
        }
        return false;
    }
    m_dataDir = dir.absolutePath();
    return openFile(dir.absoluteFilePath(QString::fromLatin1(kFileName)), error);
}

bool Database::openFile(const QString& filePath, QString* error) {
    close();
    m_filePath = QFileInfo(filePath).absoluteFilePath();
    if (m_dataDir.isEmpty()) {
        m_dataDir = QFileInfo(m_filePath).absolutePath();
    }
    const bool isNew = !QFileInfo::exists(m_filePath);
    if (isNew) {
        // The file holds the yard's clients and money: readable by its owner only.
        QFile f(m_filePath);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error) {
                *error = f.errorString();
            }
            return false;
        }
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_connectionName = QStringLiteral("kelvo-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open()) {
            if (error) {
                *error = db.lastError().text();
            }
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            m_connectionName.clear();
            return false;
        }
    }
    try {
        QSqlQuery q(handle());
        // A file that is not a database fails here.
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) ||
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            throw DbError(q.lastError().text());
        }
        q.finish();  // an open read would lock the tables a migration rebuilds
        useWriteAheadLog();
        migrate();
    } catch (const DbError& e) {
        if (error) {
            *error = e.description();
        }
        close();
        return false;
    }
    return true;
}

void Database::migrate() {
    int version = scalar(*this, QStringLiteral("PRAGMA user_version")).toInt();
    if (version > schemaVersion()) {
        throw DbError(QStringLiteral("The data file was written by a newer version of Kelvo."));
    }
    if (version == schemaVersion()) {
        return;
    }
    Transaction tx(*this);
    if (version == 0) {
        const int tables =
            scalar(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                .toInt();
        if (tables != 0) {
            throw DbError(QStringLiteral("The data file holds tables but no schema version."));
        }
        runScript(*this, readResource(QStringLiteral(":/db/schema.sql")));
        version = 1;
    }
    for (; version < schemaVersion(); ++version) {
        runScript(*this, QString::fromUtf8(kMigrations[size_t(version - 1)]));
    }
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion()))) {
        throw DbError(q.lastError().text());
    }
    tx.commit();
}

void Database::useWriteAheadLog() {
    // A commit appends to the log and is synced to disk only at checkpoints:
    // a power cut can lose the last transactions but never corrupts the file.
    // A file that cannot change its journal (read-only, in use) keeps it.
    QSqlQuery q(handle());
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

std::shared_ptr<PreparedStatement> Database::acquire(const QString& sql) {
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd() && !found.value()->inUse) {
        found.value()->inUse = true;
        return found.value();
    }
    auto statement = std::make_shared<PreparedStatement>(handle());
    statement->query.setForwardOnly(true);
    if (!statement->query.prepare(sql)) {
        const QSqlError e = statement->query.lastError();
        throw DbError(e.text(), e.nativeErrorCode(), sql);
    }
    statement->inUse = true;
    if (found == m_statements.constEnd()) {
        if (m_statements.size() >= kStatementCacheSize) {
            m_statements.removeIf([](const auto& entry) { return !entry.value()->inUse; });
        }
        m_statements.insert(sql, statement);
    }
    return statement;
}

void Database::close() {
    m_statements.clear();
    if (m_connectionName.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_depth = 0;
}

bool Database::isOpen() const {
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::handle() const {
    if (m_connectionName.isEmpty()) {
        throw DbError(QStringLiteral("The database connection is closed."));
    }
    return QSqlDatabase::database(m_connectionName, false);
}

// ---- Query ----

Query::Query(Database& db, const QString& sql)
    : m_statement(db.acquire(sql)), m_q(m_statement->query), m_sql(sql) {}

Query::Query(Database& db, const QString& sql, std::initializer_list<QVariant> values)
    : Query(db, sql) {
    for (const QVariant& v : values) {
        bind(v);
    }
}

Query::~Query() {
    // Ends any open read so the statement holds no lock, and frees it for the
    // next Query with the same text.
    m_q.finish();
    m_statement->inUse = false;
}

Query& Query::bind(const QVariant& value) {
    m_q.bindValue(m_nextBind++, value);
    return *this;
}

Query& Query::bind(const QString& name, const QVariant& value) {
    m_q.bindValue(name, value);
    return *this;
}

Query& Query::exec() {
    m_nextBind = 0;
    m_columns.reset();
    if (!m_q.exec()) {
        fail();
    }
    return *this;
}

bool Query::next() {
    return m_q.next();
}

QVariant Query::value(int index) const {
    return m_q.value(index);
}

int Query::columnIndex(const QString& name) const {
    if (!m_columns) {
        m_columns = m_q.record();
    }
    return m_columns->indexOf(name);
}

QVariant Query::value(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0) {
        throw DbError(QStringLiteral("No column %1 in the result").arg(name), {}, m_sql);
    }
    return m_q.value(index);
}

bool Query::isNull(const QString& name) const {
    return value(name).isNull();
}
double Query::dbl(const QString& name) const {
    return NullToZero(value(name));
}
qint64 Query::lng(const QString& name) const {
    return value(name).toLongLong();
}
QString Query::str(const QString& name) const {
    return NullToEmpty(value(name));
}
bool Query::bln(const QString& name) const {
    return value(name).toLongLong() != 0;
}
double Query::dbl(int index) const {
    return NullToZero(value(index));
}
qint64 Query::lng(int index) const {
    return value(index).toLongLong();
}
QString Query::str(int index) const {
    return NullToEmpty(value(index));
}

qint64 Query::lastInsertId() const {
    return m_q.lastInsertId().toLongLong();
}
int Query::rowsAffected() const {
    return m_q.numRowsAffected();
}

void Query::fail() const {
    const QSqlError e = m_q.lastError();
    throw DbError(e.text(), e.nativeErrorCode(), m_sql);
}

int execSql(Database& db, const QString& sql, std::initializer_list<QVariant> values) {
    Query q(db, sql, values);
    q.exec();
    return q.rowsAffected();
}

QVariant scalar(Database& db, const QString& sql, std::initializer_list<QVariant> values) {
    Query q(db, sql, values);
    q.exec();
    if (!q.next()) {
        return {};
    }
    return q.value(0);
}

qint64 insertRow(Database& db, const QString& table,
                 const std::vector<std::pair<QString, QVariant>>& fields) {
    QStringList names;
    QStringList marks;
    for (const auto& f : fields) {
        names << f.first;
        marks << QStringLiteral("?");
    }
    const QString sql = fields.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, names.join(", "), marks.join(", "));
    Query q(db, sql);
    for (const auto& f : fields) {
        q.bind(f.second);
    }
    q.exec();
    return q.lastInsertId();
}

void updateRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
               const std::vector<std::pair<QString, QVariant>>& fields) {
    if (fields.empty()) {
        return;
    }
    QStringList sets;
    for (const auto& f : fields) {
        sets << f.first + QStringLiteral(" = ?");
    }
    Query q(db,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(", "), keyColumn));
    for (const auto& f : fields) {
        q.bind(f.second);
    }
    q.bind(key);
    q.exec();
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : m_db(db), m_level(db.transactionDepth()) {
    run(m_level == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                     : QStringLiteral("SAVEPOINT kelvo_sp%1").arg(m_level));
    ++m_db.transactionDepth();
}

Transaction::~Transaction() {
    if (m_done) {
        return;
    }
    --m_db.transactionDepth();
    try {
        if (m_level == 0) {
            run(QStringLiteral("ROLLBACK"));
        } else {
            run(QStringLiteral("ROLLBACK TO kelvo_sp%1").arg(m_level));
            run(QStringLiteral("RELEASE kelvo_sp%1").arg(m_level));
        }
    } catch (const DbError&) {
        // A failed rollback leaves nothing more to undo from a destructor.
    }
}

void Transaction::commit() {
    if (m_done) {
        return;
    }
    run(m_level == 0 ? QStringLiteral("COMMIT")
                     : QStringLiteral("RELEASE kelvo_sp%1").arg(m_level));
    m_done = true;
    --m_db.transactionDepth();
}

void Transaction::run(const QString& sql) {
    Query(m_db, sql).exec();
}

}  // namespace kelvo
