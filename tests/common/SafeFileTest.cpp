// Files written for the user: never through a link, never over what is
// there when the file must be new, owner-only, whole or not at all, and a
// full disk or a refused permission named as such.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include "common/SafeFile.h"

namespace kelvo::test {
namespace {

// Returns "(missing)" when the file cannot be opened, so a missing file shows as a mismatch rather
// than as empty content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Writes through QFile directly, not WriteOwnerOnlyFile, to set up existing content. ASSERT_TRUE
// in this void helper returns only from the helper, not from the test.
void writePlain(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// lstat, not stat, so a link reports its own mode instead of its target's. The mask keeps the
// permission, setuid, setgid and sticky bits and drops the file-type bits.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Hidden and system entries are listed too, sorted by name, so a leftover temporary file whose
// name starts with a dot is still caught.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Another user's link planted at the name the file is written to: the file is
// refused, whatever the link points to stays as it was, nothing is left.
TEST(SafeFile, ALinkAtTheTargetNameIsNeverWrittenThrough) {
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    writePlain(victim, "precious");
    // Both modes and both kinds of target (existing and missing) are tried, four runs in all. The
    // link is removed and made again each time so every run starts fresh.
    for (const ExistingFile existing : {ExistingFile::Replace, ExistingFile::Refuse}) {
        for (const QString& target : {victim, elsewhere.filePath("not-yet-there.txt")}) {
            const QString link = out.filePath("index.csv");
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(target, link));
            QString error;
            EXPECT_FALSE(WriteOwnerOnlyFile(link, "bad", existing, &error));
            // Replace refuses because the name is a link. Refuse reports the name as taken, since
            // the link itself is something already there.
            EXPECT_EQ(error, existing == ExistingFile::Replace
                                 ? link + " could not be written: it is a link, and links are "
                                          "not followed."
                                 : link + " could not be written: something of that name is "
                                          "already there.");
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
            EXPECT_EQ(entries(out.path()), QStringList{"index.csv"});  // no temporary file left
        }
    }
    // Checked after all four runs: none wrote through the link to the existing file or created the
    // missing target.
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("not-yet-there.txt")));
}

TEST(SafeFile, FilesAreOwnerOnlyAndReplacedWhole) {
    QTemporaryDir out;
    const QString path = out.filePath("report.csv");
    writePlain(path, "an older report");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // A 022 mask would leave read access for group and others on a plain create, so 0600 shows the
    // mode is set outright. The old mask is put back before any check runs.
    const mode_t mask = ::umask(022);
    QString error;
    const bool replaced = WriteOwnerOnlyFile(path, "new", ExistingFile::Replace, &error);
    const bool made = WriteOwnerOnlyFile(out.filePath("new.csv"), "x", ExistingFile::Refuse, &error);
    ::umask(mask);
    EXPECT_TRUE(replaced && made) << error.toStdString();
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(out.filePath("new.csv")), mode_t(0600));
    // Only the two files remain, so neither write left a temporary file behind.
    EXPECT_EQ(entries(out.path()), (QStringList{"new.csv", "report.csv"}));

    // A file that must be new is never written over an existing one, nor a
    // folder replaced by a file.
    EXPECT_FALSE(WriteOwnerOnlyFile(path, "again", ExistingFile::Refuse, &error));
    EXPECT_EQ(error, path + " could not be written: something of that name is already there.");
    EXPECT_EQ(readAll(path), "new");
    ASSERT_TRUE(QDir(out.path()).mkdir("folder.pdf"));
    // Even Replace refuses when a folder holds the target name, and the folder stays in place.
    EXPECT_FALSE(
        WriteOwnerOnlyFile(out.filePath("folder.pdf"), "x", ExistingFile::Replace, &error));
    EXPECT_EQ(error, out.filePath("folder.pdf") +
                         " could not be written: it is a folder or a device, not a file.");
    EXPECT_EQ(entries(out.path()), (QStringList{"folder.pdf", "new.csv", "report.csv"}));
}

TEST(SafeFile, AFullDiskOrARefusedPermissionIsNamed) {
    QTemporaryDir out;
    const QString path = out.filePath("index.csv");
    writePlain(path, "before");
    struct Case {
        int errnum;
        QString message;
    };
    // EPERM is reported like EACCES. EIO stands for the other errors, which are reported with the
    // system's strerror text.
    const Case cases[] = {
        {ENOSPC, "The disk is full: " + path + " could not be written."},
        {EACCES, "No permission to write " + path + "."},
        {EPERM, "No permission to write " + path + "."},
        {EIO, path + " could not be written: " + QString::fromLocal8Bit(strerror(EIO)) + "."},
    };
    for (const Case& c : cases) {
        // Only the next write fails, with that errno. The checks after it show that the old
        // content and the folder listing survive the failed write.
        FailNextFileWriteForTesting(c.errnum);
        QString error;
        EXPECT_FALSE(WriteOwnerOnlyFile(path, "after", ExistingFile::Replace, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(readAll(path), "before");
        EXPECT_EQ(entries(out.path()), QStringList{"index.csv"});
    }
    // The injected failure is used up: the next write succeeds.
    QString error;
    EXPECT_TRUE(WriteOwnerOnlyFile(path, "after", ExistingFile::Replace, &error));
    EXPECT_EQ(readAll(path), "after");
}

TEST(SafeFile, AReadOnlyFolderIsNamed) {
    // Running as the superuser would write into the 0500 folder, so the refusal could not be seen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    QTemporaryDir out;
    const QString folder = out.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    QString error;
    const QString path = folder + "/report.pdf";
    EXPECT_FALSE(WriteOwnerOnlyFile(path, "x", ExistingFile::Replace, &error));
    EXPECT_EQ(error, "No permission to write " + path + ".");
    // Only the first missing folder, Invoices, is named, since creation stops there.
    EXPECT_FALSE(MakeOwnerOnlyFolder(folder + "/Invoices/2011-05-31", &error));
    EXPECT_EQ(error, "No permission to write " + folder + "/Invoices.");
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST(SafeFile, NewFoldersAreOwnerOnly) {
    QTemporaryDir out;
    const mode_t mask = ::umask(022);
    QString error;
    // Both missing levels are made, and each gets 0700 despite the 022 mask.
    const bool made = MakeOwnerOnlyFolder(out.filePath("Invoices/2011-05-31"), &error);
    ::umask(mask);
    ASSERT_TRUE(made) << error.toStdString();
    EXPECT_EQ(modeOf(out.filePath("Invoices")), mode_t(0700));
    EXPECT_EQ(modeOf(out.filePath("Invoices/2011-05-31")), mode_t(0700));
    // A folder that already exists counts as success.
    EXPECT_TRUE(MakeOwnerOnlyFolder(out.filePath("Invoices/2011-05-31"), &error));  // already there
    writePlain(out.filePath("file"), "x");
    // The message names both the requested folder and the file standing in its path.
    EXPECT_FALSE(MakeOwnerOnlyFolder(out.filePath("file/sub"), &error));
    EXPECT_EQ(error, "The folder " + out.filePath("file/sub") + " could not be made: " +
                         out.filePath("file") + " is not a folder.");
}

}  // namespace
}  // namespace kelvo::test
