#include "db/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <atomic>
#include <vector>

#include "db/NullValues.h"
#include "db/SchemaCheck.h"
#include "db/ServerAddress.h"
#include "db/YardLock.h"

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

// Whether an "ALTER TABLE t ADD COLUMN c ..." statement of the file's script
// names a column the table already has (a file taken back to an earlier
// version runs its migrations again: a column added stays).
bool addsExistingColumn(Database& db, const QString& statement) {
    static const QRegularExpression add(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+COLUMN\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = add.match(statement);
    if (!m.hasMatch() || db.backend() != Backend::SQLite) {
        return false;
    }
    QSqlQuery q(db.handle());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(m.captured(1)))) {
        return false;
    }
    while (q.next()) {
        if (q.value(1).toString().compare(m.captured(2), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void runScript(Database& db, const QString& script) {
    for (const QString& statement : splitScript(script)) {
        if (addsExistingColumn(db, statement)) {
            continue;
        }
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

// A schema change: the file's script, translated for a server, or the
// server's own script where the two differ.
struct Migration {
    const char* file;
    const char* server = nullptr;
    // Statements only one of the two takes, after the shared script (a
    // trigger, written in each engine's own language).
    const char* fileOnly = nullptr;
    const char* serverOnly = nullptr;

    Migration(const char* both) : file(both) {}
    Migration(const char* forFile, const char* forServer) : file(forFile), server(forServer) {}
    Migration(const char* both, const char* forFileOnly, const char* forServerOnly)
        : file(both), fileOnly(forFileOnly), serverOnly(forServerOnly) {}

    QString fileScript() const {
        return QString::fromUtf8(file) + QLatin1Char('\n') + QString::fromUtf8(fileOnly ? fileOnly : "");
    }
    QString serverScript() const {
        const QString shared =
            server ? QString::fromUtf8(server) : ServerSchemaScript(QString::fromUtf8(file));
        return shared + QLatin1Char('\n') + QString::fromUtf8(serverOnly ? serverOnly : "");
    }
};

// Schema changes after version 1, in order: migrations[i] brings a file from
// version i+1 to i+2. A new file is created from schema.sql at version 1 and
// then runs every migration, so both roads end at the same schema. A server
// may run a migration again (its version row is written afterwards), so each
// is written to be harmless the second time.
const std::vector<Migration> kMigrations = {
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
    SELECT column1, column2 FROM (VALUES (1, 'Colt'), (2, 'Filly'), (3, 'Mare'), (4, 'Stallion'), (5, 'Gelding')) AS v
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
    SELECT column1 FROM (VALUES ('Not In Foal'), ('In Foal')) AS v
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingStatus);
INSERT INTO tBreedingPregnancyTest (strDescription)
    SELECT column1 FROM (VALUES ('Positive'), ('Negative'), ('Twins'), ('Inconclusive')) AS v
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingPregnancyTest);
INSERT INTO tBreedingActivityType (strDescription, strAbbreviation)
    SELECT column1, column2 FROM (VALUES ('Teasing', 'T'), ('In Season', 'S'),
        ('Ovulation', 'O'), ('Vet Examination', 'V')) AS v
    WHERE NOT EXISTS (SELECT 1 FROM tBreedingActivityType WHERE BreedingActivityTypeIR <> 1);
)sql",
    // 5: on a server, the indexes the balances are summed through also hold
    // the figures summed, so a recalculation reads the index alone instead of
    // a table page per ledger row. Within one key a server's index keeps the
    // rows in table order, as before, so sums are added in the same order.
    // The file keeps its indexes: it reads rows in place cheaply, and an
    // index over more columns would change the order it adds them in.
    {"", R"sql(
CREATE INDEX IF NOT EXISTS ix_tGLHorseCharge_refHorseID_sums ON tGLHorseCharge (refHorseID)
    INCLUDE (dblAmount, bVATCharge);
DROP INDEX IF EXISTS ix_tGLHorseCharge_refHorseID;
CREATE INDEX IF NOT EXISTS ix_tGLHorseCredit_refHorseID_sums ON tGLHorseCredit (refHorseID)
    INCLUDE (dblAmount, bVATCharge);
DROP INDEX IF EXISTS ix_tGLHorseCredit_refHorseID;
CREATE INDEX IF NOT EXISTS ix_tGLOwnerCharge_refOwnerID_sums ON tGLOwnerCharge (refOwnerID)
    INCLUDE (strBalance, dblAmount, bVATCharge);
DROP INDEX IF EXISTS ix_tGLOwnerCharge_refOwnerID;
CREATE INDEX IF NOT EXISTS ix_tGLOwnerCredit_refOwnerID_sums ON tGLOwnerCredit (refOwnerID)
    INCLUDE (strBalance, dblAmount, bVATCharge);
DROP INDEX IF EXISTS ix_tGLOwnerCredit_refOwnerID;
CREATE INDEX IF NOT EXISTS ix_tHorseOwner_refOwnerID_shares ON tHorseOwner (refOwnerID)
    INCLUDE (refHorseID, bCharge, dblPercentage);
DROP INDEX IF EXISTS ix_tHorseOwner_refOwnerID;
CREATE INDEX IF NOT EXISTS ix_tHorseOwner_refHorseID_shares ON tHorseOwner (refHorseID)
    INCLUDE (refOwnerID, bCharge, dblPercentage);
DROP INDEX IF EXISTS ix_tHorseOwner_refHorseID;
)sql"},
    // 6: the yard's own records of its month ends, interest and recurring
    // runs and the earlier version's import (each written in the same
    // transaction as the work it records, so a lost answer to a commit can be
    // settled by looking for its token); at most one month end per month; the
    // history of horse charges keeps the amount before a pro-rata reduction
    // (Null for rows of older files), as the current rows do; the VAT
    // report of each closed month is kept as its month end made it, with the
    // last key of each history table before the month's rows moved there.
    R"sql(
CREATE TABLE IF NOT EXISTS tMonthEnd (
    MonthEndIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strMonth TEXT COLLATE NOCASE NOT NULL, -- 7, yyyy/mm: the month closed
    dteDate TEXT COLLATE NOCASE, -- 10, the month end's date
    strUser TEXT COLLATE NOCASE, -- 15
    strComputer TEXT COLLATE NOCASE, -- 64
    dteStamp TEXT COLLATE NOCASE, -- 19, yyyy/mm/dd hh:mm:ss when it was saved
    lngInvoices INTEGER NOT NULL DEFAULT 0,
    dblTotal REAL NOT NULL DEFAULT 0, -- the invoices' closing balances added
    dblVAT REAL NOT NULL DEFAULT 0, -- the VAT charged on the invoices
    strBackup TEXT COLLATE NOCASE, -- 255, the backup folder kept before it
    strToken TEXT COLLATE NOCASE -- 40, unique to this month end
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_tMonthEnd_strMonth ON tMonthEnd (strMonth);
CREATE TABLE IF NOT EXISTS tRunLog (
    RunLogIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strKind TEXT COLLATE NOCASE NOT NULL, -- 20: Interest, Recurring
    strMonth TEXT COLLATE NOCASE NOT NULL, -- 7, yyyy/mm: the open month it ran in
    dteDate TEXT COLLATE NOCASE, -- 10, the date its rows bear
    strUser TEXT COLLATE NOCASE, -- 15
    strComputer TEXT COLLATE NOCASE, -- 64
    dteStamp TEXT COLLATE NOCASE, -- 19
    lngRows INTEGER NOT NULL DEFAULT 0,
    lngOwners INTEGER NOT NULL DEFAULT 0,
    lngHorses INTEGER NOT NULL DEFAULT 0,
    dblTotal REAL NOT NULL DEFAULT 0, -- including VAT
    strToken TEXT COLLATE NOCASE -- 40
);
CREATE INDEX IF NOT EXISTS ix_tRunLog_strKind_strMonth ON tRunLog (strKind, strMonth);
CREATE TABLE IF NOT EXISTS tImportLog (
    ImportLogIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strKind TEXT COLLATE NOCASE NOT NULL, -- 20: Legacy
    strSource TEXT COLLATE NOCASE, -- 255
    strUser TEXT COLLATE NOCASE, -- 15
    dteStamp TEXT COLLATE NOCASE, -- 19
    lngOwners INTEGER NOT NULL DEFAULT 0,
    lngHorses INTEGER NOT NULL DEFAULT 0,
    lngPartnerships INTEGER NOT NULL DEFAULT 0,
    lngItems INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE tMonthHorseCharge ADD COLUMN dblOriginalAmt REAL;
CREATE TABLE IF NOT EXISTS tMonthVatReport (
    MonthVatReportIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strMonth TEXT COLLATE NOCASE NOT NULL, -- 7, yyyy/mm: the month closed
    dteDate TEXT COLLATE NOCASE, -- 10, its month end's date
    strDescription TEXT COLLATE NOCASE, -- 255
    dblTotal REAL,
    intGroup INTEGER,
    intGroupOrder INTEGER
);
CREATE INDEX IF NOT EXISTS ix_tMonthVatReport_dteDate ON tMonthVatReport (dteDate);
ALTER TABLE tMonthVatReport ADD COLUMN lngOwnerChargeKey INTEGER;
ALTER TABLE tMonthVatReport ADD COLUMN lngOwnerCreditKey INTEGER;
ALTER TABLE tMonthVatReport ADD COLUMN lngHorseChargeKey INTEGER;
ALTER TABLE tMonthVatReport ADD COLUMN lngHorseCreditKey INTEGER;
)sql",
    // 7: bank statements read in: each statement imported, each of its lines
    // (one per bank account and line key: the bank's reference, else a hash
    // of date, amount, reference and payer), the payers remembered from
    // confirmed matches and the CSV column mapping of each bank account.
    R"sql(
CREATE TABLE IF NOT EXISTS tBankStatement (
    BankStatementIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strBankAccount TEXT COLLATE NOCASE, -- 64
    strStatementID TEXT COLLATE NOCASE, -- 64
    strFormat TEXT COLLATE NOCASE, -- 10
    strFile TEXT COLLATE NOCASE, -- 255
    strUser TEXT COLLATE NOCASE, -- 15
    dteDate TEXT COLLATE NOCASE, -- 10, yyyy/mm/dd of the import
    dteStamp TEXT COLLATE NOCASE, -- 19
    lngLines INTEGER NOT NULL DEFAULT 0,
    lngAlready INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS tBankLine (
    BankLineIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refBankStatementID INTEGER,
    strBankAccount TEXT COLLATE NOCASE, -- 64
    strLineKey TEXT COLLATE NOCASE, -- 80
    dteDate TEXT COLLATE NOCASE, -- 10
    lngAmountCents INTEGER NOT NULL DEFAULT 0, -- money in positive, money out negative
    strPayer TEXT COLLATE NOCASE, -- 140
    strPayerAccount TEXT COLLATE NOCASE, -- 64
    strReference TEXT COLLATE NOCASE, -- 255
    strBankRef TEXT COLLATE NOCASE, -- 80
    strStatus TEXT COLLATE NOCASE, -- 10: Open, Ignored, Posted
    refOwnerID INTEGER, -- the proposed or confirmed owner
    strReason TEXT COLLATE NOCASE, -- 120
    intConfidence INTEGER NOT NULL DEFAULT 0, -- 0 none, 1 low, 2 medium, 3 high
    refReceiptID INTEGER, -- GLOwnerCreditIR of its receipt once posted
    dteImported TEXT COLLATE NOCASE -- 10
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_tBankLine_account_key ON tBankLine (strBankAccount, strLineKey);
CREATE INDEX IF NOT EXISTS ix_tBankLine_refReceiptID ON tBankLine (refReceiptID);
CREATE TABLE IF NOT EXISTS tBankPayer (
    BankPayerIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strPayerAccount TEXT COLLATE NOCASE, -- 64
    strPayer TEXT COLLATE NOCASE, -- 140
    refOwnerID INTEGER,
    dteDate TEXT COLLATE NOCASE -- 10
);
CREATE TABLE IF NOT EXISTS tBankCsvMapping (
    BankCsvMappingIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strName TEXT COLLATE NOCASE, -- 64: the bank account or a name given
    strSettings TEXT COLLATE NOCASE -- 1000
);
)sql",
    // 8: the outgoing mail server and sender (never its password), the log of
    // every message sent, the reminder texts and owners held back from them.
    R"sql(
CREATE TABLE IF NOT EXISTS tMailSettings (
    MailSettingsIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strServer TEXT COLLATE NOCASE, -- 255
    lngPort INTEGER NOT NULL DEFAULT 587,
    strSecurity TEXT COLLATE NOCASE, -- 10: STARTTLS, TLS, None
    strUser TEXT COLLATE NOCASE, -- 255
    strFromName TEXT COLLATE NOCASE, -- 255
    strFromAddress TEXT COLLATE NOCASE, -- 255
    strReplyTo TEXT COLLATE NOCASE, -- 255
    strCopyTo TEXT COLLATE NOCASE -- 255
);
CREATE TABLE IF NOT EXISTS tSendLog (
    SendLogIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strBatch TEXT COLLATE NOCASE NOT NULL, -- 40: Invoices yyyy/mm/dd, Test ...
    strKind TEXT COLLATE NOCASE NOT NULL, -- 20: Invoice, Test
    refOwnerID INTEGER,
    lngInvoiceNo INTEGER,
    strAddress TEXT COLLATE NOCASE, -- 1000
    dteStamp TEXT COLLATE NOCASE, -- 19
    strMessageID TEXT COLLATE NOCASE, -- 255
    strResult TEXT COLLATE NOCASE, -- 20: Sending, Sent, Failed, Unconfirmed
    strReply TEXT COLLATE NOCASE, -- 1000, the server's answer
    strUser TEXT COLLATE NOCASE -- 15
);
CREATE INDEX IF NOT EXISTS ix_tSendLog_strBatch ON tSendLog (strBatch, refOwnerID);
ALTER TABLE tSendLog ADD COLUMN intLevel INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS tReminderSettings (
    ReminderSettingsIR INTEGER PRIMARY KEY AUTOINCREMENT,
    lngDaysBetween INTEGER NOT NULL DEFAULT 14,
    strBankDetails TEXT COLLATE NOCASE -- 1000
);
CREATE TABLE IF NOT EXISTS tReminderText (
    ReminderTextIR INTEGER PRIMARY KEY AUTOINCREMENT,
    intLevel INTEGER NOT NULL, -- 1, 2, 3: 30, 60, 90+ days
    strSubject TEXT COLLATE NOCASE, -- 255
    strBody TEXT COLLATE NOCASE -- 4000
);
ALTER TABLE tOwner ADD COLUMN bHoldReminders INTEGER NOT NULL DEFAULT 0;
)sql",
    // 9: the audit trail: one row for every change of the money and of the
    // terms it is worked out by (postings and deletions of ledger rows, runs,
    // invoice builds, month ends, restores, imports, rates, company details,
    // users and rights, owners' terms), written in the same transaction as
    // the change. Rows are only ever added: triggers refuse to change or
    // delete them.
    {R"sql(
CREATE TABLE IF NOT EXISTS tAuditLog (
    AuditLogIR INTEGER PRIMARY KEY AUTOINCREMENT,
    dteStamp TEXT COLLATE NOCASE NOT NULL, -- 19, yyyy/mm/dd hh:mm:ss
    strUser TEXT COLLATE NOCASE, -- 15
    strComputer TEXT COLLATE NOCASE, -- 64
    strKind TEXT COLLATE NOCASE NOT NULL, -- 40
    strTable TEXT COLLATE NOCASE, -- 40
    lngRecord INTEGER NOT NULL DEFAULT 0,
    lngOwner INTEGER NOT NULL DEFAULT 0,
    lngHorse INTEGER NOT NULL DEFAULT 0,
    dblAmount REAL NOT NULL DEFAULT 0,
    strBefore TEXT COLLATE NOCASE,
    strAfter TEXT COLLATE NOCASE,
    strDescription TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ix_tAuditLog_dteStamp ON tAuditLog (dteStamp);
CREATE INDEX IF NOT EXISTS ix_tAuditLog_lngOwner ON tAuditLog (lngOwner);
CREATE INDEX IF NOT EXISTS ix_tAuditLog_lngHorse ON tAuditLog (lngHorse);
)sql",
     R"sql(
CREATE TRIGGER IF NOT EXISTS tr_tAuditLog_no_update BEFORE UPDATE ON tAuditLog BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END;
CREATE TRIGGER IF NOT EXISTS tr_tAuditLog_no_delete BEFORE DELETE ON tAuditLog BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END;
)sql",
     R"sql(
CREATE OR REPLACE FUNCTION kelvo_audit_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'The audit trail cannot be changed.'; END $$;
DROP TRIGGER IF EXISTS tr_tauditlog_no_change ON tAuditLog;
CREATE TRIGGER tr_tauditlog_no_change BEFORE UPDATE OR DELETE ON tAuditLog FOR EACH ROW EXECUTE FUNCTION kelvo_audit_refuse();
DROP TRIGGER IF EXISTS tr_tauditlog_no_truncate ON tAuditLog;
CREATE TRIGGER tr_tauditlog_no_truncate BEFORE TRUNCATE ON tAuditLog FOR EACH STATEMENT EXECUTE FUNCTION kelvo_audit_refuse();
)sql"},
};

// Steps in code that an upgrade runs after the scripts, by the version they
// bring a file to (see RegisterUpgradeStep).
std::vector<std::pair<int, UpgradeStep>>& upgradeSteps() {
    static std::vector<std::pair<int, UpgradeStep>> steps;
    return steps;
}

// Runs the registered steps for an upgrade from version `from` (an existing
// yard: 1 or more), in the upgrade's transaction.
void runUpgradeSteps(Database& db, int from) {
    if (from < 1) {
        return;
    }
    for (const auto& [version, step] : upgradeSteps()) {
        if (from < version && version <= Database::schemaVersion()) {
            step(db);
        }
    }
}

// The engine's wait for another program's lock while the file is checked,
// and afterwards while the program works.
constexpr int kCheckBusyMs = 250;
constexpr int kWorkBusyMs = 30000;

std::optional<FileAccessOverride> g_access;

bool canWrite(const QString& path) {
    if (g_access && g_access->writable) {
        return g_access->writable(path);
    }
    return QFileInfo(path).isWritable();
}

bool canRead(const QString& path) {
    if (g_access && g_access->readable) {
        return g_access->readable(path);
    }
    return QFileInfo(path).isReadable();
}

// The engine's primary result code (the extended codes carry it in the low byte).
int primaryCode(const QString& nativeCode) {
    bool ok = false;
    const int code = nativeCode.toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

OpenStatus statusForEngineCode(const QString& nativeCode) {
    switch (primaryCode(nativeCode)) {
        case 26:  // not a database
            return OpenStatus::NotADatabase;
        case 11:  // corrupt
            return OpenStatus::Damaged;
        case 5:  // busy
        case 6:  // locked
            return OpenStatus::Locked;
        case 3:   // permission
        case 23:  // authorisation
            return OpenStatus::NoPermission;
        case 8:  // read-only
            return OpenStatus::NotWritable;
        default:
            return OpenStatus::Failed;
    }
}

// A read-only open that could not set up the engine's shared memory.
bool canReopenImmutable(const QString& nativeCode) {
    const int code = primaryCode(nativeCode);
    return code == 14 || code == 8;
}

// The first problems PRAGMA quick_check finds; empty when the file is sound.
QStringList quickCheck(Database& db) {
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
    }
    QStringList problems;
    while (q.next() && problems.size() < 3) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok")) {
            problems << line;
        }
    }
    return problems;
}

// Whether a versioned file holds the tables every Kelvo file has.
bool hasKelvoTables(Database& db) {
    const int found =
        scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name IN ('tCompany', 'tSystem', 'tUser', 'tOwner', 'tHorse', "
                                  "'tGL')"))
            .toInt();
    return found == 6;
}

// Whether the file starts as every database file of the engine does and is
// long enough to hold its first page.
bool hasDatabaseHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return true;  // the engine tells why it cannot read the file
    }
    const QByteArray head = f.read(16);
    return f.size() >= 512 && head == QByteArray("SQLite format 3", 16);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

void RegisterUpgradeStep(int version, UpgradeStep step) {
    for (const auto& [v, s] : upgradeSteps()) {
        if (v == version) {
            return;  // registered once
        }
    }
    upgradeSteps().emplace_back(version, std::move(step));
}

void SetFileAccessForTesting(std::optional<FileAccessOverride> probe) {
    g_access = std::move(probe);
}

namespace {

// The words for a yard on a database server, which is no file: r.filePath
// holds the server's address as the user may see it (never a password).
// Empty where the file's words fit both.
QString ServerProblemText(const OpenResult& r) {
    const QString yard = QStringLiteral("The yard database %1 on the server").arg(r.filePath);
    switch (r.status) {
        case OpenStatus::NotKelvo:
            return QStringLiteral(
                       "The database %1 on the server is not a Kelvo yard: it holds the tables "
                       "of another program.\nPoint Kelvo at the yard's database (Setup > "
                       "Database Connection), or ask whoever looks after the server.")
                .arg(r.filePath);
        case OpenStatus::EmptyFile:
            return QStringLiteral(
                       "The database %1 on the server holds no yard yet, and a read-only start "
                       "cannot set one up.\nStart Kelvo once with permission to write.")
                .arg(r.filePath);
        case OpenStatus::NewerVersion:
            return yard + QStringLiteral(
                              " was written by a newer version of Kelvo (schema version %1; "
                              "this version reads up to %2).\nOpen it with that newer version. "
                              "Nothing has been changed.")
                              .arg(r.fileVersion)
                              .arg(Database::schemaVersion());
        case OpenStatus::NeedsUpgrade:
            return yard + QStringLiteral(
                              " comes from an older version of Kelvo (schema version %1) and "
                              "must be upgraded before it can be read, but it can only be "
                              "opened read-only now.\nStart Kelvo once with permission to "
                              "write.")
                              .arg(r.fileVersion);
        case OpenStatus::Failed:
            return yard + QStringLiteral(" cannot be opened: %1").arg(r.detail);
        default:
            return {};
    }
}

}  // namespace

QString OpenProblemText(const OpenResult& r) {
    if (IsServerAddress(r.filePath)) {
        if (const QString text = ServerProblemText(r); !text.isEmpty()) {
            return text;
        }
    }
    const QString file = native(r.filePath);
    const QString folder = native(r.dataDir);
    const QString restore = QStringLiteral(
        "Nothing has been written to it. Keep a copy of the file, then restore the "
        "last backup (the Backup folder beside it) or ask for help before entering "
        "any data.");
    switch (r.status) {
        case OpenStatus::Ok:
            return {};
        case OpenStatus::FolderIsFile:
            return QStringLiteral(
                       "The data folder %1 is a file, not a folder.\nStart Kelvo with "
                       "the folder that holds the yard's data file (--data-dir), or "
                       "move that file out of the way.")
                .arg(folder);
        case OpenStatus::FileIsFolder:
            return QStringLiteral(
                       "%1 is a folder, not a data file.\nMove that folder out of the "
                       "way, or start Kelvo with the folder that holds the yard's data "
                       "file (--data-dir).")
                .arg(file);
        case OpenStatus::FolderNotMade:
            return QStringLiteral(
                       "The data folder %1 does not exist and cannot be made.\nCheck "
                       "the path and that you may write there.")
                .arg(folder);
        case OpenStatus::NoFile:
            return QStringLiteral("There is no data file %1.\nCheck the data folder (--data-dir).")
                .arg(file);
        case OpenStatus::NoPermission:
            return QStringLiteral(
                       "You have no permission to read the data file %1.\nAsk whoever "
                       "looks after this computer to give your user account access "
                       "to the file and its folder.")
                .arg(file);
        case OpenStatus::EmptyFile:
            return QStringLiteral(
                       "The data file %1 is empty (0 bytes): it holds no yard. A full "
                       "disk or a failed copy can leave a file like this.\nIf your "
                       "yard should be in it, restore the last backup.")
                .arg(file);
        case OpenStatus::NotADatabase:
            return QStringLiteral(
                       "The file %1 is not a Kelvo data file: it is not a database, or "
                       "its beginning is damaged.\nIf it should hold your yard, keep a "
                       "copy and restore the last backup; otherwise move it out of "
                       "the way.")
                .arg(file);
        case OpenStatus::NotKelvo:
            return QStringLiteral(
                       "The file %1 is a database of another program, not a Kelvo data "
                       "file.\nStart Kelvo with the folder that holds the yard's data "
                       "file (--data-dir), or move this file out of the way.")
                .arg(file);
        case OpenStatus::Damaged:
            return QStringLiteral("The data file %1 is damaged (%2).\n").arg(file, r.detail) +
                   restore;
        case OpenStatus::ForeignSchema:
            return QStringLiteral(
                       "The data file %1 is not as this version of Kelvo makes it: %2\n")
                       .arg(file, r.detail) +
                   restore;
        case OpenStatus::NewerVersion:
            return QStringLiteral(
                       "The data file %1 was written by a newer version of Kelvo "
                       "(schema version %2; this version reads up to %3).\nOpen it "
                       "with that newer version. Nothing has been changed.")
                .arg(file)
                .arg(r.fileVersion)
                .arg(Database::schemaVersion());
        case OpenStatus::UnknownVersion:
            return QStringLiteral(
                       "The data file %1 has the schema version %2, which no version of "
                       "Kelvo writes (this version reads 0 to %3).\nThe file is "
                       "damaged or not a Kelvo data file: keep a copy and restore the "
                       "last backup. Nothing has been changed.")
                .arg(file)
                .arg(r.fileVersion)
                .arg(Database::schemaVersion());
        case OpenStatus::InUse:
            return QStringLiteral("The data folder %1 is already open in %2.")
                .arg(folder, r.holder.describe());
        case OpenStatus::Locked:
            return QStringLiteral(
                       "The data file %1 is locked by another program that is using it "
                       "right now.\nClose that program (or wait until it has "
                       "finished) and try again.")
                .arg(file);
        case OpenStatus::NotWritable:
            return QStringLiteral(
                       "The data file %1 cannot be changed: you have no permission to "
                       "write the file or its folder.\nAsk whoever looks after this "
                       "computer for write access.")
                .arg(file);
        case OpenStatus::NeedsUpgrade:
            return QStringLiteral(
                       "The data file %1 comes from an older version of Kelvo (schema "
                       "version %2) and must be upgraded before it can be read, but it "
                       "can only be opened read-only now.\nOpen it once with "
                       "permission to write, with no other Kelvo program on it.")
                .arg(file)
                .arg(r.fileVersion);
        case OpenStatus::NoServer:
            return QStringLiteral(
                       "The database server for %1 cannot be reached or refused the login: "
                       "%2\nCheck that the server is running, the address, and your user "
                       "name and password.")
                .arg(r.filePath, r.detail);
        case OpenStatus::NeedsPassword:
            return QStringLiteral(
                       "The database server for %1 asks for a password and none was given "
                       "(%2).\nKeep it in the PostgreSQL password file (~/.pgpass) or type it "
                       "when Kelvo asks.")
                .arg(r.filePath, r.detail);
        case OpenStatus::Failed:
            break;
    }
    return QStringLiteral("The data file %1 cannot be opened: %2").arg(file, r.detail);
}

QString ReadOnlyText(const OpenResult& r) {
    const QString tail =
        QStringLiteral(" You can look at everything, but nothing can be changed or saved.");
    switch (r.readOnly) {
        case ReadOnlyReason::None:
            return {};
        case ReadOnlyReason::Asked:
            return QStringLiteral(
                       "Read-only: the data folder %1 is open in another Kelvo "
                       "program.")
                       .arg(native(r.dataDir)) +
                   tail;
        case ReadOnlyReason::FileNotWritable:
            return QStringLiteral("Read-only: you have no permission to change the data file %1.")
                       .arg(native(r.filePath)) +
                   tail;
        case ReadOnlyReason::FolderNotWritable:
            return QStringLiteral(
                       "Read-only: you have no permission to write in the data folder "
                       "%1.")
                       .arg(native(r.dataDir)) +
                   tail;
    }
    return {};
}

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
    const OpenResult r = open(dataDir, OpenOptions{});
    if (!r.ok() && error) {
        *error = OpenProblemText(r);
    }
    return r.ok();
}

bool Database::openFile(const QString& filePath, QString* error) {
    const OpenResult r = openFile(filePath, OpenOptions{});
    if (!r.ok() && error) {
        *error = OpenProblemText(r);
    }
    return r.ok();
}

OpenResult Database::open(const QString& dataDir, const OpenOptions& options) {
    close();
    const QString setting = DatabaseSetting();
    if (IsServerAddress(setting)) {
        return openServer(setting, dataDir, options);
    }
    OpenResult r;
    const QFileInfo dirInfo(dataDir);
    r.dataDir = dirInfo.absoluteFilePath();
    r.filePath = QDir(r.dataDir).absoluteFilePath(QString::fromLatin1(kFileName));
    if (dirInfo.exists() && !dirInfo.isDir()) {
        r.status = OpenStatus::FolderIsFile;
        return r;
    }
    if (!dirInfo.exists()) {
        if (options.readOnly) {
            r.status = OpenStatus::NoFile;
            return r;
        }
        if (!QDir().mkpath(r.dataDir)) {
            r.status = OpenStatus::FolderNotMade;
            return r;
        }
    }
    m_dataDir = r.dataDir;
    OpenOptions o = options;
    ReadOnlyReason reason = ReadOnlyReason::None;
    if (!o.readOnly && o.lockFolder) {
        auto lock = std::make_unique<DataFolderLock>(m_dataDir);
        switch (lock->acquire()) {
            case DataFolderLock::Result::Locked:
                m_lock = std::move(lock);
                break;
            case DataFolderLock::Result::Held:
                r.status = OpenStatus::InUse;
                r.holder = lock->holder();
                return r;
            case DataFolderLock::Result::Unavailable:
                if (canWrite(m_dataDir)) {
                    r.status = OpenStatus::Failed;
                    r.detail =
                        QStringLiteral("the folder's lock file %1 cannot be made: %2")
                            .arg(QDir::toNativeSeparators(lock->path()), lock->errorString());
                    return r;
                }
                if (!o.readOnlyWhenNotWritable) {
                    r.status = OpenStatus::NotWritable;
                    return r;
                }
                // Nobody can write through this folder: reading needs no lock.
                o.readOnly = true;
                reason = ReadOnlyReason::FolderNotWritable;
                break;
        }
    }
    if (m_lock) {
        // A restore stopped before its copy replaced the data file left the
        // copy beside it: the data file is as it was, and the copy goes.
        const QString unfinished = r.filePath + QLatin1String(kRestoringSuffix);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            QFile::remove(unfinished + QLatin1String(suffix));
        }
    }
    OpenResult checked = openChecked(r.filePath, o);
    checked.dataDir = r.dataDir;
    if (checked.ok() && reason != ReadOnlyReason::None) {
        checked.readOnly = reason;
    }
    if (m_readOnly) {
        m_lock.reset();  // a reader leaves the folder to a writer
    }
    return checked;
}

OpenResult Database::openFile(const QString& filePath, const OpenOptions& options) {
    close();
    return openChecked(filePath, options);
}

namespace {
// Advisory lock number the schema set-up of a new or older database holds, so
// two computers starting at once do not both build it.
constexpr qint64 kSchemaLock = 0x4B656C766F00;

// An address refused (one holding a password, say) as messages may repeat
// it: without the password.
QString WithoutPassword(const QString& address) {
    QUrl url(address);
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

// Whether the server's refusal means it wants a password it did not get.
bool wantsPassword(const QString& text) {
    return text.contains(QLatin1String("no password supplied")) ||
           text.contains(QLatin1String("password authentication failed"));
}
}  // namespace

OpenResult Database::openServer(const QString& address, const QString& dataDir,
                                const OpenOptions& options) {
    close();
    OpenResult r;
    QString parseError;
    const std::optional<ServerAddress> a = ParseServerAddress(address, &parseError);
    r.filePath = a ? a->text() : WithoutPassword(address);
    r.dataDir = dataDir.isEmpty() ? QString() : QFileInfo(dataDir).absoluteFilePath();
    if (!a) {
        r.status = OpenStatus::NoServer;
        r.detail = parseError;
        return r;
    }
    m_connectionName = QStringLiteral("kelvo-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        if (!db.isValid()) {
            r.status = OpenStatus::NoServer;
            r.detail = QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed");
            QSqlDatabase::removeDatabase(m_connectionName);
            m_connectionName.clear();
            return r;
        }
        db.setDatabaseName(a->database);
        if (!a->host.isEmpty()) {
            db.setHostName(a->host);
        }
        if (a->port != 0) {
            db.setPort(a->port);
        }
        if (!a->user.isEmpty()) {
            db.setUserName(a->user);
        }
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Kelvo"));
        // A typed password stays with the connection (in memory only): the
        // server's tools and a reconnection after a restore need it again.
        if (!options.password.isEmpty()) {
            db.setPassword(options.password);
        }
        const bool opened = db.open();
        if (!opened) {
            const QString text = db.lastError().text();
            r.status = wantsPassword(text) ? OpenStatus::NeedsPassword : OpenStatus::NoServer;
            r.detail = db.lastError().databaseText().trimmed();
            if (r.detail.isEmpty()) {
                r.detail = text;
            }
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            m_connectionName.clear();
            return r;
        }
    }
    m_backend = Backend::PostgreSQL;
    m_serverAddress = r.filePath;
    m_filePath.clear();
    m_dataDir = r.dataDir;
    auto fail = [&](OpenStatus status, const QString& detail) {
        r.status = status;
        r.detail = detail;
        close();
        return r;
    };
    try {
        startServerSession();
        const auto version = [&]() -> int {
            if (scalar(*this, QStringLiteral("SELECT to_regclass('kelvo_schema') IS NOT NULL"))
                    .toBool()) {
                return scalar(*this, QStringLiteral("SELECT max(version) FROM kelvo_schema"))
                    .toInt();
            }
            const int tables =
                scalar(*this, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname "
                                             "= current_schema()"))
                    .toInt();
            return tables == 0 ? 0 : -1;
        };
        int found = version();
        r.fileVersion = found;
        if (found < 0) {
            return fail(OpenStatus::NotKelvo,
                        QStringLiteral("the database holds tables of another program"));
        }
        if (found > schemaVersion()) {
            return fail(OpenStatus::NewerVersion, {});
        }
        if (options.readOnly) {
            if (found < schemaVersion()) {
                return fail(found == 0 ? OpenStatus::EmptyFile : OpenStatus::NeedsUpgrade, {});
            }
            Query(*this, QStringLiteral("SET default_transaction_read_only = on")).exec();
            m_readOnly = true;
            r.readOnly = ReadOnlyReason::Asked;
        } else if (found < schemaVersion()) {
            Transaction tx(*this);
            Query(*this, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kSchemaLock}).exec();
            found = version();  // another computer may have set it up meanwhile
            migrateServer(found);
            tx.commit();
        }
    } catch (const DbError& e) {
        return fail(OpenStatus::Failed, e.description());
    }
    return r;
}

void Database::startServerSession() {
    Query(*this, QStringLiteral("SET client_min_messages TO warning")).exec();
    // The yard's statements are short: compiling them to machine code
    // (which the server starts for any statement it thinks costly, such
    // as an update of every owner from his rows) takes longer than it saves.
    Query(*this, QStringLiteral("SET jit = off")).exec();
    m_serverProcess = scalar(*this, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

bool Database::reconnect(QString* error) {
    if (m_backend != Backend::PostgreSQL || m_connectionName.isEmpty()) {
        return isOpen();
    }
    m_statements.clear();
    m_depth = 0;
    const QString oldName = m_connectionName;
    m_connectionName = QStringLiteral("kelvo-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase old = QSqlDatabase::database(oldName, false);
        // The clone keeps the address, the login (a typed password too) and
        // the connection options.
        QSqlDatabase fresh = QSqlDatabase::cloneDatabase(old, m_connectionName);
        old.close();
        old = QSqlDatabase();
        QSqlDatabase::removeDatabase(oldName);
        if (!fresh.open()) {
            if (error) {
                *error = fresh.lastError().databaseText().trimmed();
                if (error->isEmpty()) {
                    *error = fresh.lastError().text();
                }
            }
            return false;
        }
    }
    try {
        startServerSession();
        if (m_readOnly) {
            Query(*this, QStringLiteral("SET default_transaction_read_only = on")).exec();
        }
    } catch (const DbError& e) {
        if (error) {
            *error = e.description();
        }
        return false;
    }
    return true;
}

void Database::migrateServer(int version) {
    if (version >= schemaVersion()) {
        return;
    }
    if (version == 0) {
        for (const QString& statement : ServerSupportStatements()) {
            Query(*this, statement).exec();
        }
        runScript(*this, ServerSchemaScript(readResource(QStringLiteral(":/db/schema.sql"))));
        version = 1;
    }
    // Keys the scripts wrote themselves, before the next one adds rows.
    const auto followKeys = [this] {
        for (const KeyColumn& key : TableKeys()) {
            Query(*this, FollowKeysStatement(key.table)).exec();
        }
    };
    const int from = version;
    for (; version < schemaVersion(); ++version) {
        followKeys();
        runScript(*this, kMigrations[size_t(version - 1)].serverScript());
    }
    followKeys();
    runUpgradeSteps(*this, from);
    setServerVersion(schemaVersion());
}

void Database::setServerVersion(int version) {
    Query(*this, QStringLiteral("DELETE FROM kelvo_schema")).exec();
    Query(*this, QStringLiteral("INSERT INTO kelvo_schema (version) VALUES (?)"), {version}).exec();
}

bool Database::connect(const QString& options, QString* error, QString* code) {
    m_connectionName = QStringLiteral("kelvo-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (options.contains(QLatin1String("QSQLITE_OPEN_URI"))) {
        // Files of a read-only folder that cannot hold the engine's shared
        // memory beside them: read as they are.
        db.setDatabaseName(QUrl::fromLocalFile(m_filePath).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
    } else {
        db.setDatabaseName(m_filePath);
    }
    db.setConnectOptions(options);
    if (db.open()) {
        return true;
    }
    *error = db.lastError().text();
    *code = db.lastError().nativeErrorCode();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    return false;
}

OpenResult Database::openChecked(const QString& filePath, const OpenOptions& options) {
    OpenResult r;
    m_filePath = QFileInfo(filePath).absoluteFilePath();
    r.filePath = m_filePath;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (m_dataDir.isEmpty()) {
        m_dataDir = folder;
    }
    r.dataDir = m_dataDir;
    auto fail = [&](OpenStatus status, const QString& detail = {}) {
        r.status = status;
        r.detail = detail;
        close();
        return r;
    };
    bool readOnly = options.readOnly;
    const QFileInfo info(m_filePath);
    if (info.exists() && info.isDir()) {
        return fail(OpenStatus::FileIsFolder);
    }
    if (!info.exists() || (info.size() == 0 && options.acceptEmptyFile &&
                           QFileInfo(m_filePath + QStringLiteral("-wal")).size() == 0)) {
        if (readOnly) {
            return fail(info.exists() ? OpenStatus::EmptyFile : OpenStatus::NoFile);
        }
        // The file holds the yard's clients and money: readable by its owner only.
        QFile f(m_filePath);
        if (!f.open(QIODevice::WriteOnly)) {
            return fail(canWrite(folder) ? OpenStatus::Failed : OpenStatus::NotWritable,
                        f.errorString());
        }
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        if (!canRead(m_filePath) || !canRead(folder)) {
            return fail(OpenStatus::NoPermission);
        }
        // Pages still in the write-ahead log (a program stopped before they
        // were copied into the file) belong to the file.
        const bool inLog = QFileInfo(m_filePath + QStringLiteral("-wal")).size() > 0;
        if (info.size() == 0 && !inLog) {
            return fail(OpenStatus::EmptyFile);
        }
        // The engine would take a file too short for its first page for an
        // empty database and build a new one in it.
        if (!inLog && !hasDatabaseHeader(m_filePath)) {
            return fail(OpenStatus::NotADatabase);
        }
        if (!readOnly) {
            // Writing needs the file and its folder (for the engine's journal).
            const bool fileWritable = canWrite(m_filePath);
            if (!fileWritable || !canWrite(folder)) {
                if (!options.readOnlyWhenNotWritable) {
                    return fail(OpenStatus::NotWritable);
                }
                readOnly = true;
                r.readOnly = fileWritable ? ReadOnlyReason::FolderNotWritable
                                          : ReadOnlyReason::FileNotWritable;
            }
        } else {
            r.readOnly = ReadOnlyReason::Asked;
        }
    }
    m_readOnly = readOnly;

    // Another program's lock is reported at once, not after a long wait.
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kCheckBusyMs);
    if (readOnly) {
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    QString error;
    QString code;
    if (!connect(connectOptions, &error, &code)) {
        return fail(statusForEngineCode(code), error);
    }
    try {
        QSqlQuery q(handle());
        // A file that is not a database fails here.
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) ||
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))) {
            const QSqlError e = q.lastError();
            const QString walPath = m_filePath + QStringLiteral("-wal");
            if (readOnly && canReopenImmutable(e.nativeErrorCode()) &&
                QFileInfo(walPath).size() == 0) {
                // A read-only folder without the engine's shared-memory file.
                q = QSqlQuery();
                close();
                m_readOnly = true;
                if (!connect(connectOptions + QStringLiteral(";QSQLITE_OPEN_URI"), &error, &code)) {
                    return fail(statusForEngineCode(code), error);
                }
                q = QSqlQuery(handle());
                if (!q.exec(QStringLiteral(
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table'"))) {
                    throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
                }
            } else {
                throw DbError(e.text(), e.nativeErrorCode());
            }
        }
        q.next();
        const int tables = q.value(0).toInt();
        q.finish();
        // Damage is reported before anything is written to the file.
        const QStringList problems = quickCheck(*this);
        if (!problems.isEmpty()) {
            return fail(OpenStatus::Damaged, problems.join(QStringLiteral("; ")));
        }
        const int version = scalar(*this, QStringLiteral("PRAGMA user_version")).toInt();
        r.fileVersion = version;
        if (version < 0) {
            return fail(OpenStatus::UnknownVersion);
        }
        if (version > schemaVersion()) {
            return fail(OpenStatus::NewerVersion);
        }
        if ((version == 0 && tables != 0) || (version > 0 && !hasKelvoTables(*this))) {
            return fail(OpenStatus::NotKelvo);
        }
        // Only what Kelvo makes is used: a trigger or view planted in a file
        // would act on every later posting.
        if (version > 0) {
            const QString difference = SchemaDifference(
                *this, version,
                options.backupFile ? QStringLiteral("The backup") : QStringLiteral("The data file"));
            if (!difference.isEmpty()) {
                return fail(OpenStatus::ForeignSchema, difference);
            }
        }
        if (readOnly) {
            if (version < schemaVersion()) {
                return fail(version == 0 ? OpenStatus::EmptyFile : OpenStatus::NeedsUpgrade);
            }
        } else {
            // Another program holding the engine's lock is found now, before any work.
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
            }
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();  // an open read would lock the tables a migration rebuilds
            // Whatever writes to the file (settings of the file itself, the
            // migrations) comes only here, after the checks above.
            useWriteAheadLog();
            migrate(version, schemaVersion());
        }
        if (!q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kWorkBusyMs))) {
            throw DbError(q.lastError().text(), q.lastError().nativeErrorCode());
        }
    } catch (const DbError& e) {
        return fail(statusForEngineCode(e.nativeCode()), e.description());
    }
    return r;
}

void Database::openReference(int version) {
    close();
    if (version < 1 || version > schemaVersion()) {
        throw DbError(QStringLiteral("There is no schema version %1.").arg(version));
    }
    m_filePath = QStringLiteral(":memory:");
    QString error;
    QString code;
    if (!connect(QString(), &error, &code)) {
        throw DbError(error, code);
    }
    migrate(0, version);
}

void Database::buildServerReference(int version) {
    if (version < 1 || version > schemaVersion()) {
        throw DbError(QStringLiteral("There is no schema version %1.").arg(version));
    }
    for (const QString& statement : ServerSupportStatements()) {
        runScript(*this, statement + QLatin1Char(';'));
    }
    runScript(*this, ServerSchemaScript(readResource(QStringLiteral(":/db/schema.sql"))));
    // As in a yard's own upgrade, each script's rows follow the keys the
    // scripts before it wrote themselves.
    const auto followKeys = [this] {
        for (const KeyColumn& key : TableKeys()) {
            runScript(*this, FollowKeysStatement(key.table) + QLatin1Char(';'));
        }
    };
    for (int v = 1; v < version; ++v) {
        followKeys();
        runScript(*this, kMigrations[size_t(v - 1)].serverScript());
    }
}

void Database::migrate(int version, int target) {
    if (version < 0 || version > schemaVersion()) {
        throw DbError(
            QStringLiteral("The data file has the unknown schema version %1.").arg(version));
    }
    if (version >= target) {
        return;
    }
    Transaction tx(*this);
    const int from = version;
    if (version == 0) {
        runScript(*this, readResource(QStringLiteral(":/db/schema.sql")));
        version = 1;
    }
    for (; version < target; ++version) {
        runScript(*this, kMigrations[size_t(version - 1)].fileScript());
    }
    runUpgradeSteps(*this, from);
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(target))) {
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
    // Room for a large yard's pages (up to 64 MiB, taken only as used), so a
    // long action does not spill and read back pages in the middle.
    q.exec(QStringLiteral("PRAGMA cache_size = -65536"));
}

std::shared_ptr<PreparedStatement> Database::acquire(const QString& sql) {
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd() && !found.value()->inUse) {
        found.value()->inUse = true;
        return found.value();
    }
    auto statement = std::make_shared<PreparedStatement>(handle());
    // The server's driver reads a forward-only result row by row and loses it
    // when another statement runs meanwhile: there, results are read whole.
    statement->query.setForwardOnly(m_backend == Backend::SQLite);
    QString text = sql;
    if (m_backend == Backend::PostgreSQL) {
        const ServerStatement translated = TranslateForServer(sql);
        text = translated.sql;
        statement->returnsKey = translated.returnsKey;
        statement->keyOf = translated.keyOf;
        statement->followKeysOf = translated.followKeysOf;
        static const QRegularExpression utility(
            QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|SET|RESET|LOCK|VACUUM|"
                           "ANALYZE|CREATE|DROP|ALTER|TRUNCATE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (utility.match(text).hasMatch()) {
            statement->direct = text;
        }
    }
    if (statement->direct.isEmpty() && !statement->query.prepare(text)) {
        const QSqlError e = statement->query.lastError();
        throw DbError(e.text(), e.nativeErrorCode(), text);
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
        m_readOnly = false;
        m_lock.reset();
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
    m_readOnly = false;
    m_lock.reset();
    m_backend = Backend::SQLite;
    m_serverAddress.clear();
    m_serverProcess = 0;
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
    : m_statement(db.acquire(sql)), m_q(m_statement->query), m_sql(sql), m_db(db) {}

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
    if (!(m_statement->direct.isEmpty() ? m_q.exec() : m_q.exec(m_statement->direct))) {
        fail();
    }
    if (m_statement->returnsKey) {
        m_lastId = m_q.next() ? m_q.value(0).toLongLong() : 0;
        InsertedRow& first = m_db.firstInserted();
        if (m_db.transactionDepth() > 0 && first.key == 0 && m_lastId != 0) {
            first = {m_statement->keyOf, TableKeys().value(m_statement->keyOf).column, m_lastId,
                     m_db.transactionDepth()};
        }
    }
    if (!m_statement->followKeysOf.isEmpty()) {
        Query(m_db, FollowKeysStatement(m_statement->followKeysOf)).exec();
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
    if (m_statement->returnsKey) {
        return m_lastId;
    }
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

namespace {

// The statements of a nesting level, written once (postings open and close a
// savepoint each).
enum class Step { Begin, Commit, Rollback, Release };
const QString& transactionSql(Step step, int level) {
    static const QString outer[] = {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT"),
                                    QStringLiteral("ROLLBACK"), QString()};
    if (level == 0) {
        return outer[int(step)];
    }
    thread_local std::vector<std::array<QString, 4>> inner;
    while (int(inner.size()) < level) {
        const int n = int(inner.size()) + 1;
        inner.push_back({QStringLiteral("SAVEPOINT kelvo_sp%1").arg(n),
                         QStringLiteral("RELEASE kelvo_sp%1").arg(n),
                         QStringLiteral("ROLLBACK TO kelvo_sp%1").arg(n),
                         QStringLiteral("RELEASE kelvo_sp%1").arg(n)});
    }
    return inner[size_t(level - 1)][size_t(step)];
}

}  // namespace

Transaction::Transaction(Database& db) : m_db(db), m_level(db.transactionDepth()) {
    if (m_level == 0 && m_db.backend() == Backend::PostgreSQL) {
        // The transaction and its share of the ledger lock begin in one
        // round trip to the server.
        static const QString begin =
            transactionSql(Step::Begin, 0) + QStringLiteral("; ") + LockLedgerSharedStatement();
        ++m_db.transactionDepth();
        m_db.firstInserted() = {};
        try {
            run(begin);
        } catch (...) {
            --m_db.transactionDepth();
            m_done = true;
            try {
                run(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
            }
            throw;
        }
        return;
    }
    run(transactionSql(Step::Begin, m_level));
    ++m_db.transactionDepth();
}

Transaction::~Transaction() {
    if (m_done) {
        return;
    }
    --m_db.transactionDepth();
    if (m_db.firstInserted().depth > m_level) {
        m_db.firstInserted() = {};  // rolled back with this level
    }
    try {
        run(transactionSql(Step::Rollback, m_level));
        if (m_level > 0) {
            run(transactionSql(Step::Release, m_level));
        }
    } catch (const DbError&) {
        // A failed rollback leaves nothing more to undo from a destructor.
    }
}

namespace {

std::atomic<LostCommitAnswer> g_loseNextCommit{LostCommitAnswer::None};

// Ends this connection's server process from within (as a server stopped or
// a network cut would); the connection is dead afterwards.
void dropServerConnection(Database& db) {
    QSqlQuery q(db.handle());
    q.exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
}

// Whether the connection still answers (after a statement failed).
bool connectionAnswers(Database& db) {
    if (!db.isOpen()) {
        return false;
    }
    QSqlQuery q(db.handle());
    return q.exec(QStringLiteral("SELECT 1"));
}

}  // namespace

void LoseNextCommitAnswerForTesting(LostCommitAnswer how) {
    g_loseNextCommit = how;
}

void Transaction::commit() {
    if (m_done) {
        return;
    }
    const bool outerOnServer = m_level == 0 && m_db.backend() == Backend::PostgreSQL;
    try {
        const LostCommitAnswer lose = outerOnServer
                                          ? g_loseNextCommit.exchange(LostCommitAnswer::None)
                                          : LostCommitAnswer::None;
        if (lose == LostCommitAnswer::BeforeCommit) {
            dropServerConnection(m_db);
        }
        run(transactionSql(Step::Commit, m_level));
        if (lose == LostCommitAnswer::AfterCommit) {
            dropServerConnection(m_db);
            run(QStringLiteral("SELECT 1"));  // meets the dropped connection
        }
    } catch (const DbError& e) {
        // A COMMIT the server refused leaves a live connection (the
        // destructor rolls back); a dead one leaves the outcome open.
        if (outerOnServer && !connectionAnswers(m_db)) {
            m_done = true;
            m_db.transactionDepth() = 0;
            throw CommitAnswerLost(e, &m_db, m_db.firstInserted());
        }
        throw;
    }
    m_done = true;
    --m_db.transactionDepth();
}

CommitOutcome SettleLostCommit(Database& db, const std::function<bool(Database&)>& stored) {
    const qint64 lostProcess = db.serverProcess();
    if (!db.reconnect()) {
        return CommitOutcome::Unknown;
    }
    try {
        if (lostProcess != 0) {
            // The lost connection's process may not have noticed yet: ended
            // now, its COMMIT has either landed or never will.
            scalar(db, QStringLiteral("SELECT pg_terminate_backend(?)"), {lostProcess});
            for (int i = 0; i < 600; ++i) {
                if (!scalar(db, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"),
                            {lostProcess})
                         .isValid()) {
                    break;
                }
                QThread::msleep(50);
            }
        }
        return stored(db) ? CommitOutcome::Stored : CommitOutcome::NotStored;
    } catch (const DbError&) {
        return CommitOutcome::Unknown;
    }
}

CommitOutcome SettleLostCommit(const CommitAnswerLost& lost) {
    const InsertedRow row = lost.firstInserted();
    if (!lost.database()) {
        return CommitOutcome::Unknown;
    }
    if (row.key == 0 || row.keyColumn.isEmpty()) {
        lost.database()->reconnect();
        return CommitOutcome::Unknown;
    }
    return SettleLostCommit(*lost.database(), [&](Database& db) {
        return scalar(db,
                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(row.table, row.keyColumn),
                      {row.key})
            .isValid();
    });
}

QString LostAnswerText(CommitOutcome outcome, const QString& what, const QString& done) {
    switch (outcome) {
        case CommitOutcome::Stored:
            return done.isEmpty()
                       ? QStringLiteral("The server's answer was lost, but %1 was stored.")
                             .arg(what)
                       : QStringLiteral("The server's answer was lost, but %1 was stored: %2")
                             .arg(what, done);
        case CommitOutcome::NotStored:
            return QStringLiteral(
                       "The server's answer was lost, and %1 was not stored; nothing was changed.")
                .arg(what);
        case CommitOutcome::Unknown:
            break;
    }
    return QStringLiteral(
               "The server's answer was lost, and whether %1 was stored cannot be found out now. "
               "Look whether it was stored before you repeat it.")
        .arg(what);
}

void Transaction::run(const QString& sql) {
    Query(m_db, sql).exec();
}

}  // namespace kelvo
