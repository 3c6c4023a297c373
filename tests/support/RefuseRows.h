#pragma once
// A database that refuses certain new rows, as a full disk or a broken
// constraint would: for tests of all-or-nothing actions, on either engine.

#include <QString>

namespace kelvo {
class Database;
}

namespace kelvo::test {

// From now on every INSERT into table whose new row meets condition (written
// on NEW, e.g. "NEW.strDescription = 'Sundries'"; empty: every row) fails
// with message.
void RefuseRows(Database& db, const QString& table, const QString& condition,
                const QString& message);
// Takes the refusal of RefuseRows on table away again.
void StopRefusingRows(Database& db, const QString& table);

}  // namespace kelvo::test
