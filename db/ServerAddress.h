#pragma once
// Where the yard's data lives: the SQLite file in the data folder (the
// default), or a PostgreSQL server named by an address
//   postgresql://user@host:port/dbname
// (host may also be a socket folder: postgresql://user@/dbname?host=/run/pg).
// The password never belongs in the address: the standard PostgreSQL password
// file (~/.pgpass, or the file PGPASSFILE names) supplies it, else the
// program asks for it and keeps it in memory only.
//
// The address is chosen by "--database ADDRESS" on the command line, else the
// KELVO_DATABASE environment variable, else the setting saved for this user
// (Setup > Database Connection).

#include <QString>
#include <QStringList>
#include <optional>

namespace kelvo {

struct ServerAddress {
    QString user;
    QString host;  // a host name, or a socket folder (starts with '/'); empty: the default
    int port = 0;  // 0: the default
    QString database;
    // The address as the user may see it (never with a password).
    QString text() const;
};

// Whether text names a server (postgresql:// or postgres://).
bool IsServerAddress(const QString& text);
// Reads an address; on a mistake returns nothing and says why in *error.
std::optional<ServerAddress> ParseServerAddress(const QString& text, QString* error = nullptr);

// The database the program opens: an address, or empty for the data file.
// "--database" among the arguments, else KELVO_DATABASE, else the saved setting.
QString ResolveDatabaseSetting(const QStringList& arguments);
// The address every Database::open uses for this process (empty: the file).
void SetDatabaseSetting(const QString& address);
QString DatabaseSetting();
// The address saved for this user, for the next start (empty: the file).
QString SavedDatabaseSetting();
void SaveDatabaseSetting(const QString& address);

}  // namespace kelvo
