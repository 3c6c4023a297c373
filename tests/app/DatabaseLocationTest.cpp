/*
 * Checks CheckDatabaseLocation against three temporary folders: store, install and program. Each
 * folder is seeded with the data file absent, present, or present with a lock file beside it to
 * mark it in use. Each run uses a fixed day, so renamed copies get predictable names, and a
 * connection callback that counts its calls and reports success. Outcomes are judged by which
 * files exist, their contents, and the messages returned.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/DatabaseLocation.h"

namespace kelvo::test {
namespace {

// InUse is modelled by an empty .ldb lock file next to the data file.
enum class State { Absent, Present, InUse };

struct Folders {
    QTemporaryDir root;
    DatabaseLocationFolders f;
    Folders() {
        QDir r(root.path());
        r.mkpath("store");
        r.mkpath("install");
        r.mkpath("program");
        // The trailing slash is needed because file paths are built by appending the file name to
        // the folder.
        f.store = root.filePath("store") + "/";
        f.install = root.filePath("install") + "/";
        f.programDir = root.filePath("program") + "/";
    }
    // Content written into a copy lets later checks tell which copy ended up where.
    static void put(const QString& folder, State s, const QByteArray& content) {
        if (s == State::Absent) {
            return;
        }
        QFile d(folder + "KelvoData.mdb");
        d.open(QIODevice::WriteOnly);
        d.write(content);
        d.close();
        if (s == State::InUse) {
            QFile l(folder + "KelvoData.ldb");
            l.open(QIODevice::WriteOnly);
            l.close();
        }
    }
    static bool has(const QString& path) { return QFile::exists(path); }
    static QByteArray read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// The fixed day is part of the renamed file names kU and kF, so they can be checked exactly.
const QDate kToday(2011, 5, 15);
const QString kU = "KelvoData_U_20110515.mdb";
const QString kF = "KelvoData_PF_20110515.mdb";

// The optional counter records how often the connection callback runs; the second callback does
// nothing.
DatabaseLocationOutcome run(const DatabaseLocationFolders& f, int* opens = nullptr) {
    return CheckDatabaseLocation(
        f, kToday,
        [opens] {
            if (opens) {
                ++*opens;
            }
            return true;
        },
        [] {});
}

// With no data file in any folder, the check ends without calling the connection callback and
// reports nothing.
TEST(DatabaseLocation, NoCopyEndsWithoutOpeningTheConnection) {
    Folders t;
    int opens = 0;
    const auto out = run(t.f, &opens);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(out.openedConnection);
    EXPECT_TRUE(out.messages.isEmpty());
}

// Each row gives the store and install states, the expected message kind, and whether the store
// copy ends up renamed to kU. For example, store in use with install present expects message B and
// a renamed store copy. In every row the store file keeps its original name exactly when it
// existed and was not renamed.
TEST(DatabaseLocation, StateTable) {
    struct Case {
        State store, install;
        char message;  // 'A'..'D', or 0 for none
        bool storeRenamed;
    };
    const Case cases[] = {
        {State::Present, State::InUse, 'A', true}, {State::InUse, State::Present, 'B', true},
        {State::Present, State::Absent, 0, true},  {State::InUse, State::Absent, 'B', true},
        {State::InUse, State::InUse, 'D', false},  {State::Present, State::Present, 0, false},
        {State::Absent, State::InUse, 0, false},   {State::Absent, State::Present, 0, false},
    };
    for (const Case& c : cases) {
        // Fresh folders for each row keep files from one row out of the next.
        Folders t;
        Folders::put(t.f.store, c.store, "store");
        Folders::put(t.f.install, c.install, "install");
        const auto out = run(t.f);
        // The enum values in the trace identify the failing row.
        SCOPED_TRACE(testing::Message() << int(c.store) << "/" << int(c.install));
        EXPECT_EQ(Folders::has(t.f.store + kU), c.storeRenamed);
        EXPECT_EQ(Folders::has(t.f.store + "KelvoData.mdb"),
                  c.store != State::Absent && !c.storeRenamed);
        if (c.message == 0) {
            EXPECT_TRUE(out.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(out.messages.size(), 1);
        const QString& m = out.messages.first();
        EXPECT_TRUE(
            m.startsWith("The database file 'KelvoData.mdb' has been found in both: \r\n "));
        switch (c.message) {
            case 'A':
                EXPECT_TRUE(m.contains("has been renamed to '" + kU +
                                       "' to prevent issues with Windows 7 or UAC."));
                EXPECT_TRUE(
                    m.endsWith("Contact Dorran or Elwyssa asap before entering any further data or "
                               "transactions."));
                break;
            case 'B':
                EXPECT_TRUE(
                    m.contains("was being opened so it is likely it is has the correct data."));
                EXPECT_TRUE(m.contains("has been renamed to '" + kF + "'"));
                break;
            case 'D':
                EXPECT_TRUE(
                    m.endsWith("It appears that both databases are open.\r\nIf this message "
                               "persists then there might be a problem."));
                break;
        }
    }
}

// Store copy in use with an install copy present: the stale install copy is kept as kF, the fresh
// content is copied into install under the original name, and the store copy is renamed to kU. The
// full message is compared, with its lines joined by CRLF.
TEST(DatabaseLocation, StoreCopyInUseReplacesTheInstallationCopy) {
    Folders t;
    Folders::put(t.f.store, State::InUse, "fresh");
    Folders::put(t.f.install, State::Present, "stale");
    const auto out = run(t.f);
    EXPECT_EQ(Folders::read(t.f.install + "KelvoData.mdb"), "fresh");
    EXPECT_EQ(Folders::read(t.f.install + kF), "stale");
    EXPECT_EQ(Folders::read(t.f.store + kU), "fresh");
    ASSERT_EQ(out.messages.size(), 1);
    const QString& p = t.f.install;
    const QString& v = t.f.store;
    EXPECT_EQ(
        out.messages[0],
        "The database file 'KelvoData.mdb' has been found in both: \r\n " + p + "\r\n " + v +
            "\r\n'KelvoData.mdb' in " + v +
            " was being opened so it is likely it is has the correct data.\r\n'KelvoData.mdb' in " +
            p + " has been renamed to '" + kF +
            "' to prevent issues with Windows 7 or UAC.\r\n'KelvoData.mdb' in " + v +
            " has been moved to '" + p +
            "' to ensure it is still the current database.\r\n'KelvoData.mdb' in " + v +
            " has been renamed to '" + kU +
            "' to prevent issues with Windows 7 or UAC.\r\nIf any data in the database appears "
            "incorrect or old, then it is likely that the correct database is in " +
            v +
            ".\r\nContact Dorran or Elwyssa asap before entering any further data or "
            "transactions.");
}

// With no install copy, the fresh store copy goes to the program folder instead.
TEST(DatabaseLocation, StoreCopyInUseWithoutInstallationCopyMovesToTheProgramFolder) {
    Folders t;
    Folders::put(t.f.store, State::InUse, "fresh");
    const auto out = run(t.f);
    EXPECT_EQ(Folders::read(t.f.programDir + "KelvoData.mdb"), "fresh");
    ASSERT_EQ(out.messages.size(), 1);
    EXPECT_TRUE(out.messages[0].contains("has been moved to '" + t.f.programDir + "'"));
}

// The first run renames the store file to kU. On the second run the same day kU already exists, so
// that rename fails: kU keeps "one", the new file stays under its own name with "two", and the
// message names kU.
TEST(DatabaseLocation, SecondRunTheSameDayReportsTheFailedRename) {
    Folders t;
    Folders::put(t.f.store, State::Present, "one");
    EXPECT_TRUE(run(t.f).messages.isEmpty());
    Folders::put(t.f.store, State::Present, "two");
    const auto out = run(t.f);
    ASSERT_EQ(out.messages.size(), 1);
    EXPECT_TRUE(out.messages[0].contains(kU));
    EXPECT_EQ(Folders::read(t.f.store + kU), "one");
    EXPECT_EQ(Folders::read(t.f.store + "KelvoData.mdb"), "two");
}

}  // namespace
}  // namespace kelvo::test
