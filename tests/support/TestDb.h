#pragma once
// Fixture: a fresh data folder with a new database, the scripted prompter and
// a fixed "today" for every test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/Seed.h"

namespace kelvo::test {

class DbTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Seeds the default rows as start-up does (user, system row, price list).
    void seedDefaults();
    QString dataDir() const { return m_dir->path(); }
    // The test's yard on the database server (empty on the data file).
    QString serverAddress() const { return m_server; }
    // Closes and opens the same file again (a second start).
    void reopen();
    // A second connection to the same yard, as another computer (or a second
    // program on this one) has it.
    std::unique_ptr<Database> otherComputer();
    // Another computer runs write inside a transaction it keeps open for a
    // moment; meanwhile (after write has run) this computer runs meanwhile,
    // which may wait for that transaction; then it commits. So a check this
    // computer makes before its own write meets a change that is under way.
    void whileAnotherComputerWrites(const std::function<void(Database&)>& write,
                                    const std::function<void()>& meanwhile);

    Database db;
    std::unique_ptr<ScriptedPrompter> prompts;

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;  // the test's database on the server, if the run uses one
};

// Writes a data file of an older schema version at path (replacing any file
// there), as that version of the program made it, after fill has run on it.
void WriteOlderDataFile(const QString& path, int version,
                        const std::function<void(Database&)>& fill = {});

// Integer count of rows of a table (optionally with a WHERE clause).
int countRows(Database& db, const QString& table, const QString& where = {});

// Finds a child by object name or fails the test.
template <typename T>
T* child(QWidget* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w) {
        ADD_FAILURE() << "no " << name.toStdString() << " in "
                      << parent->objectName().toStdString();
    }
    return w;
}

}  // namespace kelvo::test
