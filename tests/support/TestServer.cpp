/*
 * Manages per-test PostgreSQL databases through statements run on the maintenance database named
 * by KELVO_TEST_SERVER. The first CreateServerYard makes a template database and opens it once
 * with openServer. Every yard after that is a CREATE DATABASE copy of the template. Names carry
 * the process id and a counter. dropTemplate, registered with atexit, removes the template when
 * the process ends.
 */
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdlib>

#include "db/Database.h"
#include "db/ServerAddress.h"
#include "db/ServerTools.h"

namespace kelvo::test {

namespace {

QString env(const char* name) {
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
}

QString g_template;  // the set-up yard new test databases copy
int g_counter = 0;

// Runs one statement on the maintenance database.
bool admin(const QString& sql, QString* error) {
    // An empty problem text means success; error is filled only when the caller passes one.
    const QString problem = RunServerStatement(env("KELVO_TEST_SERVER"), sql);
    if (!problem.isEmpty() && error) {
        *error = problem;
    }
    return problem.isEmpty();
}

QString newName(const char* kind) {
    // For example, pid 4321 with the counter at 3 gives kelvo_t_4321_3. The counter is shared by
    // all kinds of name.
    return QStringLiteral("kelvo_%1_%2_%3")
        .arg(QLatin1String(kind))
        .arg(QCoreApplication::applicationPid())
        .arg(++g_counter);
}

void dropTemplate() {
    if (!g_template.isEmpty()) {
        // WITH (FORCE) drops the database even while connections to it remain.
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_template), nullptr);
    }
}

}  // namespace

bool OnServer() {
    return env("KELVO_TEST_BACKEND") == QLatin1String("postgresql");
}

bool ServerAvailable() {
    return !env("KELVO_TEST_SERVER").isEmpty();
}

QString CreateEmptyServerDatabase(QString* error) {
    const QString name = newName("t");
    if (!admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name), error)) {
        return {};
    }
    return WithServerDatabase(env("KELVO_TEST_SERVER"), name);
}

QString CreateServerYard(QString* error) {
    // The template is made once per process; later calls only copy it.
    if (g_template.isEmpty()) {
        const QString name = newName("template");
        if (!admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name), error)) {
            return {};
        }
        Database db;
        const OpenResult r = db.openServer(WithServerDatabase(env("KELVO_TEST_SERVER"), name), {});
        if (!r.ok()) {
            if (error) {
                *error = OpenProblemText(r);
            }
            return {};
        }
        db.close();
        g_template = name;
        // The cleanup is registered only after the template has opened successfully.
        std::atexit(dropTemplate);
    }
    const QString name = newName("t");
    if (!admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, g_template), error)) {
        return {};
    }
    const QString address = WithServerDatabase(env("KELVO_TEST_SERVER"), name);
    // The process's database setting now names this yard.
    SetDatabaseSetting(address);
    return address;
}

void DropServerYard(const QString& address) {
    // A scratch database dropped in the middle of a test leaves the test's
    // yard the process's database.
    if (DatabaseSetting() == address) {
        SetDatabaseSetting(QString());
    }
    // If the address does not parse, no database is dropped.
    const auto a = ParseServerAddress(address);
    if (a) {
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(a->database), nullptr);
    }
}

}  // namespace kelvo::test
