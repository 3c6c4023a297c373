#pragma once
// The PostgreSQL server's own programs (pg_dump, pg_restore) run for the
// open yard: backups in the server's custom format and their restore. The
// password is the PostgreSQL password file's, or the one typed at the start,
// handed to the child program in its environment only.

#include <QString>
#include <QStringList>

namespace kelvo {

class Database;

// Full path of one of the server's programs (PATH first, then Debian's
// /usr/lib/postgresql/<version>/bin, newest first); empty when missing.
QString ServerProgram(const QString& name);

// Writes a custom-format dump of the open server yard to target. Empty on
// success, else the reason.
QString DumpServerYard(Database& db, const QString& target);
// Empty when file is a dump pg_restore can read, else the reason.
QString CheckServerDump(const QString& file);
// Replaces the open server yard's tables with those of the dump, in one
// transaction that commits only when the restored tables, columns, indexes,
// triggers and functions are those this version makes at the dump's schema
// version. Empty on success, else the reason; *refused tells a dump that
// holds anything else (the reason then names the first difference).
QString RestoreServerYard(Database& db, const QString& file, bool* refused = nullptr);

// The server address with another database name.
QString WithServerDatabase(const QString& address, const QString& database);
// Runs one statement that cannot run inside a transaction (CREATE or DROP
// DATABASE) in the address's database, on a connection of its own (the
// password from the password file). Empty on success, else the reason.
QString RunServerStatement(const QString& address, const QString& sql);

}  // namespace kelvo
