#pragma once
// The PostgreSQL run of the suites: a test program started with
// KELVO_TEST_BACKEND=postgresql puts every test's yard in a fresh database on
// the server KELVO_TEST_SERVER names (an address of the maintenance
// database, as ./test.sh exports it), made from a template set up once per
// program and dropped after the test. Without that variable every test runs
// on a data file as always.

#include <QString>

namespace kelvo::test {

// Whether this test program runs on the server.
bool OnServer();
// Whether the server is there (the run is skipped without it).
bool ServerAvailable();
// Makes a fresh yard database for one test and points the process's database
// setting at it; returns its address (empty on failure, with *error set).
QString CreateServerYard(QString* error);
// Drops a database of CreateServerYard or CreateEmptyServerDatabase; the
// setting goes back to files when it named that database.
void DropServerYard(const QString& address);
// Makes an empty database (no tables) and returns its address.
QString CreateEmptyServerDatabase(QString* error);

}  // namespace kelvo::test
