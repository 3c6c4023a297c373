#pragma once
// Makes a test's database refuse writes to one table from now on, on the data
// file and on the server alike, as a full disk or a broken constraint would: a
// failure in the middle of an all-or-nothing action.

#include <QString>

#include "db/Database.h"

namespace kelvo::test {

// Every later statement of that kind ("INSERT" or "UPDATE") on the table
// fails with message; with a condition (on the NEW row, e.g.
// "NEW.refHorseID = 2") only for the rows that meet it.
void RefuseWrites(Database& db, const QString& table, const QString& kind, const QString& message,
                  const QString& condition = {});
// Takes the refusal of RefuseWrites on that table and kind away again.
void StopRefusingWrites(Database& db, const QString& table, const QString& kind);

}  // namespace kelvo::test
