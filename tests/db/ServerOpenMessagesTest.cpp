// A yard on a database server is no file: the reasons it cannot be opened
// name the yard's database on the server, and never a password.
#include <gtest/gtest.h>

#include "db/Database.h"

namespace kelvo::test {
namespace {

TEST(ServerOpenMessagesTest, TheServersYardIsNamedInsteadOfAFile) {
    const QString address = "postgresql://clerk@office:5433/yard";
    const int version = Database::schemaVersion();
    const struct {
        OpenStatus status;
        int fileVersion;
        QString detail;
        QString text;
    } cases[] = {
        {OpenStatus::NewerVersion,
         version + 1,
         {},
         QString("The yard database %1 on the server was written by a newer version of Kelvo "
                 "(schema version %2; this version reads up to %3).\nOpen it with that newer "
                 "version. Nothing has been changed.")
             .arg(address)
             .arg(version + 1)
             .arg(version)},
        {OpenStatus::NeedsUpgrade,
         1,
         {},
         QString("The yard database %1 on the server comes from an older version of Kelvo "
                 "(schema version 1) and must be upgraded before it can be read, but it can "
                 "only be opened read-only now.\nStart Kelvo once with permission to write.")
             .arg(address)},
        {OpenStatus::EmptyFile,
         0,
         {},
         QString("The database %1 on the server holds no yard yet, and a read-only start "
                 "cannot set one up.\nStart Kelvo once with permission to write.")
             .arg(address)},
        {OpenStatus::NotKelvo, -1, "the database holds tables of another program",
         QString("The database %1 on the server is not a Kelvo yard: it holds the tables of "
                 "another program.\nPoint Kelvo at the yard's database (Setup > Database "
                 "Connection), or ask whoever looks after the server.")
             .arg(address)},
        {OpenStatus::Failed, 3, "relation \"towner\" does not exist",
         QString("The yard database %1 on the server cannot be opened: relation \"towner\" does "
                 "not exist")
             .arg(address)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        OpenResult r;
        r.status = c.status;
        r.filePath = address;
        r.fileVersion = c.fileVersion;
        r.detail = c.detail;
        EXPECT_EQ(OpenProblemText(r), c.text);
        // The same result for a data file keeps the file's words.
        r.filePath = "/yard/KelvoData.mdb";
        EXPECT_TRUE(OpenProblemText(r).contains("/yard/KelvoData.mdb"))
            << OpenProblemText(r).toStdString();
        EXPECT_FALSE(OpenProblemText(r).contains("on the server"));
    }
}

// An address refused for holding a password is repeated without it.
TEST(ServerOpenMessagesTest, ARefusedAddressIsShownWithoutItsPassword) {
    for (const QString& address : {QString("postgresql://clerk:s3cret@office/yard"),
                                   QString("postgresql://clerk@office/yard?password=s3cret")}) {
        SCOPED_TRACE(address.toStdString());
        Database db;
        const OpenResult r = db.openServer(address, QString());
        EXPECT_EQ(r.status, OpenStatus::NoServer);
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(r.filePath.contains("s3cret")) << r.filePath.toStdString();
        EXPECT_TRUE(r.filePath.contains("clerk@office")) << r.filePath.toStdString();
        EXPECT_FALSE(OpenProblemText(r).contains("s3cret"));
        EXPECT_TRUE(OpenProblemText(r).contains("must not hold the password"));
    }
}

}  // namespace
}  // namespace kelvo::test
