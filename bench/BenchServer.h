#pragma once
// The large yard on either database for benchmarks that run the same work on
// both, side by side. The PostgreSQL server is the one KELVO_BENCH_SERVER
// names (the address of its maintenance database, as the tests' server
// address); without it only the data file is measured. On the server the
// yard is generated once per run into a database of its own, and each fresh
// copy is a new database made from it as a template (dropped afterwards); on
// the file each copy is a copy of the generated file.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/Database.h"

namespace kelvo {

// The server's address for benchmarks; empty when none is set.
QString BenchServerAddress();

// A new database on the bench server, empty (no tables); returns its address.
QString CreateBenchServerDatabase(const char* kind);
// Drops a database CreateBenchServerDatabase made.
void DropBenchServerDatabase(const QString& address);

// Seconds of CPU the database server has spent so far, all its processes
// (ended ones included) together; 0 on the file. db is a connection to it.
double ServerCpuSeconds(Database& db);
// Seconds of CPU this process and its ended child programs have spent.
double ClientCpuSeconds();
// The system's load average over the last minute.
double LoadAverage();

// A fresh copy of the large yard, open on db(); gone when this ends.
class FreshLargeYard {
  public:
    explicit FreshLargeYard(Backend backend);
    ~FreshLargeYard();
    FreshLargeYard(const FreshLargeYard&) = delete;
    FreshLargeYard& operator=(const FreshLargeYard&) = delete;
    Database& db() { return m_db; }

  private:
    std::unique_ptr<QTemporaryDir> m_dir;  // the data folder (the Backup folder on the server)
    QString m_address;                     // the copy's database on the server
    Database m_db;
};

// Adopts a generated large yard's database as the server's template when
// there is none yet (the generation benchmark's result); true when adopted.
bool AdoptServerLargeYard(const QString& address);

}  // namespace kelvo
