#include "db/ServerTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVersionNumber>
#include <algorithm>

#include "db/Database.h"
#include "db/ServerAddress.h"

namespace kelvo {

namespace {

// Runs a server program with the connection of db; empty on success.
QString runTool(Database& db, const QString& program, QStringList arguments) {
    const QString path = ServerProgram(program);
    if (path.isEmpty()) {
        return QStringLiteral("the PostgreSQL program %1 is not installed").arg(program);
    }
    const auto a = ParseServerAddress(db.serverAddress());
    if (!a) {
        return QStringLiteral("the database is not on a server");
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
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString typed = db.handle().password();
    if (!typed.isEmpty()) {
        env.insert(QStringLiteral("PGPASSWORD"), typed);
    }
    p.setProcessEnvironment(env);
    p.start(path, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return said.isEmpty() ? p.errorString() : said;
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

QString CheckServerDump(const QString& file) {
    const QString path = ServerProgram(QStringLiteral("pg_restore"));
    if (path.isEmpty()) {
        return QStringLiteral("the PostgreSQL program pg_restore is not installed");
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
        return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    }
    const QString list = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (!list.contains(QLatin1String("TABLE public kelvo_schema")) ||
        !list.contains(QLatin1String("TABLE public towner"))) {
        return QStringLiteral("it is not a backup of a Kelvo yard");
    }
    // A newer schema version is never restored over the yard, which this
    // program could then no longer open.
    if (!read) {
        return QString::fromLocal8Bit(data.readAllStandardError()).trimmed();
    }
    const int version = dumpedSchemaVersion(QString::fromUtf8(data.readAllStandardOutput()));
    if (version <= 0) {
        return QStringLiteral("it is not a backup of a Kelvo yard");
    }
    if (version > Database::schemaVersion()) {
        return QStringLiteral(
                   "it was written by a newer version of Kelvo (schema version %1; this "
                   "version reads up to %2)")
            .arg(version)
            .arg(Database::schemaVersion());
    }
    return {};
}

QString RestoreServerYard(Database& db, const QString& file) {
    const QString problem = CheckServerDump(file);
    if (!problem.isEmpty()) {
        return problem;
    }
    return runTool(db, QStringLiteral("pg_restore"),
                   {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                    QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"), file});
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
