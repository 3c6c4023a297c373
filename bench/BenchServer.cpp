#include "bench/BenchServer.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "bench/BenchYard.h"
#include "db/ServerAddress.h"
#include "db/ServerTools.h"
#include "ledger/YardGenerator.h"

namespace kelvo {

namespace {

QString g_template;  // the server's generated large yard, copied for each fresh yard
int g_counter = 0;

// Runs one statement on the server's maintenance database.
void admin(const QString& sql) {
    const QString error = RunServerStatement(BenchServerAddress(), sql);
    if (!error.isEmpty()) {
        throw std::runtime_error((sql + QStringLiteral(": ") + error).toStdString());
    }
}

QString databaseOf(const QString& address) {
    const auto a = ParseServerAddress(address);
    return a ? a->database : QString();
}

void dropTemplate() {
    if (!g_template.isEmpty()) {
        try {
            DropBenchServerDatabase(g_template);
        } catch (const std::exception&) {
            // The server may be gone already; its cluster is thrown away.
        }
    }
}

void openServerOrThrow(Database& db, const QString& address, const QString& dataDir) {
    const OpenResult r = db.openServer(address, dataDir);
    if (!r.ok()) {
        throw std::runtime_error(OpenProblemText(r).toStdString());
    }
}

// The server's large yard, generated on first use.
const QString& serverLargeYard() {
    if (g_template.isEmpty()) {
        const QString address = CreateBenchServerDatabase("yard");
        QTemporaryDir dir;
        Database db;
        openServerOrThrow(db, address, dir.path());
        YardOptions options;
        options.size = YardSize::Large;
        options.seed = 1;
        GenerateYard(db, options);
        db.close();
        AdoptServerLargeYard(address);
    }
    return g_template;
}

// Clock ticks of a process (its own, and its ended children's when asked).
qint64 processTicks(qint64 pid, bool withChildren, qint64* parent) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = f.readAll();
    // The fields after the program's name, which may hold spaces, in brackets.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15) {
        return 0;
    }
    if (parent) {
        *parent = fields[1].toLongLong();
    }
    // utime, stime, cutime, cstime: fields 14 to 17 of the line (from 1).
    qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    if (withChildren) {
        ticks += fields[13].toLongLong() + fields[14].toLongLong();
    }
    return ticks;
}

}  // namespace

QString BenchServerAddress() {
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELVO_BENCH_SERVER"));
}

QString CreateBenchServerDatabase(const char* kind) {
    const QString name = QStringLiteral("kelvo_bench_%1_%2_%3")
                             .arg(QLatin1String(kind))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_counter);
    admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
    return WithServerDatabase(BenchServerAddress(), name);
}

void DropBenchServerDatabase(const QString& address) {
    admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseOf(address)));
}

bool AdoptServerLargeYard(const QString& address) {
    if (!g_template.isEmpty()) {
        return false;
    }
    g_template = address;
    std::atexit(dropTemplate);
    return true;
}

double ServerCpuSeconds(Database& db) {
    if (db.backend() != Backend::PostgreSQL) {
        return 0;
    }
    // This connection's server process; its parent is the server's main
    // process, which collects the time of every server process that ended.
    const qint64 backend = scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    qint64 postmaster = 0;
    processTicks(backend, false, &postmaster);
    if (postmaster <= 1) {
        return 0;  // a server on another machine: its time cannot be read here
    }
    qint64 ticks = processTicks(postmaster, true, nullptr);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        qint64 parent = 0;
        if (isPid) {
            const qint64 own = processTicks(pid, false, &parent);
            if (parent == postmaster) {
                ticks += own;
            }
        }
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

double ClientCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9 + double(children.ru_utime.tv_sec) +
           double(children.ru_stime.tv_sec) +
           double(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
}

double LoadAverage() {
    double load = 0;
    if (getloadavg(&load, 1) != 1) {
        return 0;
    }
    return load;
}

FreshLargeYard::FreshLargeYard(Backend backend) {
    if (backend == Backend::SQLite) {
        m_dir = copyOfLargeYard();
        openOrThrow(m_db, m_dir->path());
        return;
    }
    const QString source = databaseOf(serverLargeYard());
    const QString name = QStringLiteral("kelvo_bench_copy_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_counter);
    admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, source));
    m_address = WithServerDatabase(BenchServerAddress(), name);
    m_dir = std::make_unique<QTemporaryDir>();
    openServerOrThrow(m_db, m_address, m_dir->path());
}

FreshLargeYard::~FreshLargeYard() {
    m_db.close();
    if (!m_address.isEmpty()) {
        try {
            DropBenchServerDatabase(m_address);
        } catch (const std::exception&) {
            // Left for the throw-away cluster.
        }
    }
}

}  // namespace kelvo
