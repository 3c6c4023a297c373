#pragma once
// The two database engines Kelvo runs on and what differs between them. The
// program's statements are written once, in the SQL the SQLite data file
// understands; on a PostgreSQL server each statement is rewritten here once,
// when it is first prepared, and the server carries a few functions of the
// same names (ifnull, date with a modifier, round to places) so the texts
// mostly stay as they are. The schema is one description (schema.sql) from
// which the server's tables are generated.

#include <QHash>
#include <QString>
#include <QStringList>

namespace kelvo {

enum class Backend { SQLite, PostgreSQL };

// Every table's auto-numbered key column, from the schema description, by
// table name in lower case (both as written in schema.sql).
struct KeyColumn {
    QString table;
    QString column;
};
const QHash<QString, KeyColumn>& TableKeys();

// A statement rewritten for the server, and what running it needs.
struct ServerStatement {
    QString sql;
    // An INSERT of one row that returns its new key (the first column of the
    // one result row): the key the SQLite engine would report as the row's.
    bool returnsKey = false;
    QString keyOf;  // that INSERT's table, in lower case
    // An INSERT that writes keys itself (a key column in its column list, or
    // no column list): the table's key counter must catch up afterwards.
    QString followKeysOf;  // the table, in lower case; empty when not needed
};
ServerStatement TranslateForServer(const QString& sql);

// The server's schema, generated from the schema description.
QString ServerSchemaScript(const QString& sqliteSchema);
// The server-side functions the program's statements rely on, and the
// version table, one statement each. Run on a new database, before the schema.
QStringList ServerSupportStatements();
// The statement that brings a table's key counter up to its highest key.
QString FollowKeysStatement(const QString& table);

// " FOR UPDATE" on the server (the row stays locked until the transaction
// ends), nothing on the file, whose writers already take turns.
QString ForUpdate(Backend backend);

}  // namespace kelvo
