#include "db/ServerTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVersionNumber>
#include <algorithm>
#include <optional>

#include "db/Database.h"
#include "db/SchemaCheck.h"
#include "db/ServerAddress.h"

namespace kelvo {

namespace {

// The connection arguments and environment of db for a server program.
bool connectionOf(Database& db, QStringList& arguments, QProcessEnvironment& env,
                  QString* problem) {
    const auto a = ParseServerAddress(db.serverAddress());
    if (!a) {
        *problem = QStringLiteral("the database is not on a server");
        return false;
    }
    if (!a->host.isEmpty()) {
        arguments << QStringLiteral("--host") << a->host;
    }
    if (a->port != 0) {
        arguments << QStringLiteral("--port") << QString::number(a->port);
    }
    if (!a->user.isEmpty()) {
        arguments << QStringLiteral("--username") << a->user;
    }
    arguments << QStringLiteral("--no-password") << QStringLiteral("--dbname") << a->database;
    env = QProcessEnvironment::systemEnvironment();
    const QString typed = db.handle().password();
    if (!typed.isEmpty()) {
        env.insert(QStringLiteral("PGPASSWORD"), typed);
    }
    return true;
}

// Runs a server program with the connection of db, input on its standard
// input; empty on success. What it printed goes to *output.
QString runTool(Database& db, const QString& program, QStringList arguments,
                const QByteArray* input = nullptr, QByteArray* output = nullptr) {
    const QString path = ServerProgram(program);
    if (path.isEmpty()) {
        return QStringLiteral("the PostgreSQL program %1 is not installed").arg(program);
    }
    QProcessEnvironment env;
    QString problem;
    if (!connectionOf(db, arguments, env, &problem)) {
        return problem;
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(path, arguments);
    if (input) {
        p.write(*input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return said.isEmpty() ? p.errorString() : said;
    }
    if (output) {
        *output = p.readAllStandardOutput();
    }
    return {};
}

// The highest version in the version table's rows of a dump's text; 0 when
// there is none.
int dumpedSchemaVersion(const QString& text) {
    const int start =
        int(text.indexOf(QLatin1String("COPY public.kelvo_schema (version) FROM stdin;")));
    if (start < 0) {
        return 0;
    }
    int version = 0;
    const QStringList lines = text.mid(start).split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size() && lines[i] != QLatin1String("\\."); ++i) {
        version = std::max(version, lines[i].trimmed().toInt());
    }
    return version;
}

}  // namespace

QString ServerProgram(const QString& name) {
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) {
        return onPath;
    }
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& x, const QString& y) {
        return QVersionNumber::fromString(x) > QVersionNumber::fromString(y);
    });
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(path).isExecutable()) {
            return path;
        }
    }
    return {};
}

QString DumpServerYard(Database& db, const QString& target) {
    // The lightest compression: half the dump's time of the default level
    // for a file about a fifth larger.
    return runTool(db, QStringLiteral("pg_dump"),
                   {QStringLiteral("--format=custom"), QStringLiteral("--compress=1"),
                    QStringLiteral("--no-owner"), QStringLiteral("--file"), target});
}

namespace {
// What a dump holds: its contents list and schema version, or the reason it
// is no backup of a yard this program can restore.
struct DumpFacts {
    QString problem;
    QString list;
    int version = 0;
};

DumpFacts readDump(const QString& file) {
    DumpFacts facts;
    const QString path = ServerProgram(QStringLiteral("pg_restore"));
    if (path.isEmpty()) {
        facts.problem = QStringLiteral("the PostgreSQL program pg_restore is not installed");
        return facts;
    }
    // The dump's contents and the schema version it holds, both read at once.
    QProcess p;
    p.start(path, {QStringLiteral("--list"), file});
    QProcess data;
    data.start(path, {QStringLiteral("--data-only"), QStringLiteral("--table=kelvo_schema"),
                      QStringLiteral("--file=-"), file});
    const bool listed = p.waitForFinished(-1) && p.exitCode() == 0;
    const bool read = data.waitForFinished(-1) && data.exitCode() == 0;
    if (!listed) {
        facts.problem = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return facts;
    }
    facts.list = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (!facts.list.contains(QLatin1String("TABLE public kelvo_schema")) ||
        !facts.list.contains(QLatin1String("TABLE public towner"))) {
        facts.problem = QStringLiteral("it is not a backup of a Kelvo yard");
        return facts;
    }
    // A newer schema version is never restored over the yard, which this
    // program could then no longer open.
    if (!read) {
        facts.problem = QString::fromLocal8Bit(data.readAllStandardError()).trimmed();
        return facts;
    }
    facts.version = dumpedSchemaVersion(QString::fromUtf8(data.readAllStandardOutput()));
    if (facts.version <= 0) {
        facts.problem = QStringLiteral("it is not a backup of a Kelvo yard");
    } else if (facts.version > Database::schemaVersion()) {
        facts.problem = QStringLiteral(
                            "it was written by a newer version of Kelvo (schema version %1; this "
                            "version reads up to %2)")
                            .arg(facts.version)
                            .arg(Database::schemaVersion());
    }
    return facts;
}

// Whether the dump's contents list holds the table (names in lower case).
bool listsTable(const QString& list, const QString& table) {
    const QRegularExpression entry(
        QStringLiteral("^\\d+; \\d+ \\d+ TABLE public %1( |$)")
            .arg(QRegularExpression::escape(table.toLower())),
        QRegularExpression::MultilineOption);
    return entry.match(list).hasMatch();
}
}  // namespace

QString CheckServerDump(const QString& file) {
    return readDump(file).problem;
}

QString RestoreServerYard(Database& db, const QString& file, bool* refused) {
    if (refused) {
        *refused = false;
    }
    const DumpFacts dump = readDump(file);
    if (!dump.problem.isEmpty()) {
        return dump.problem;
    }
    // What this version makes at the dump's version, to hold the restored
    // yard against before its transaction commits.
    std::optional<ServerSchemaReference> reference;
    try {
        reference = ServerSchemaReference::build(db, dump.version);
    } catch (const DbError& e) {
        return QStringLiteral("the yard's tables could not be described: %1")
            .arg(e.description());
    }
    // A table the backup lacks would stay as the live yard has it.
    for (const QString& table : reference->tables()) {
        if (!listsTable(dump.list, table)) {
            if (refused) {
                *refused = true;
            }
            return QStringLiteral("The table %1 is missing.").arg(table);
        }
    }
    // The dump as statements, run by psql in one transaction that commits
    // only when the restored tables, columns, indexes, triggers and
    // functions are what Kelvo makes.
    QByteArray script;
    const QString pgRestore = ServerProgram(QStringLiteral("pg_restore"));
    {
        QProcess p;
        p.start(pgRestore, {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                            QStringLiteral("--no-owner"), QStringLiteral("--file=-"), file});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return said.isEmpty() ? p.errorString() : said;
        }
        script = p.readAllStandardOutput();
    }
    const QByteArray input = QByteArrayLiteral("BEGIN;\n") + script + '\n' +
                             reference->commitIfSameScript(QStringLiteral("public")).toUtf8();
    QByteArray printed;
    const QString failed = runTool(
        db, QStringLiteral("psql"),
        {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--no-align"),
         QStringLiteral("--tuples-only"), QStringLiteral("--field-separator=") + QChar(31),
         QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--file=-")},
        &input, &printed);
    if (!failed.isEmpty()) {
        return failed;
    }
    const QString difference =
        reference->difference(QString::fromUtf8(printed), QStringLiteral("The backup"));
    if (!difference.isEmpty() && refused) {
        *refused = true;
    }
    return difference;
}

QString WithServerDatabase(const QString& address, const QString& database) {
    QUrl url(address);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

QString RunServerStatement(const QString& address, const QString& sql) {
    const QString name = QStringLiteral("kelvo-server-statement");
    QString error;
    {
        const auto a = ParseServerAddress(address, &error);
        if (!a) {
            return error;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(a->database);
        db.setHostName(a->host);
        if (a->port != 0) {
            db.setPort(a->port);
        }
        db.setUserName(a->user);
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                error = q.lastError().text();
            }
        } else {
            error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

}  // namespace kelvo
