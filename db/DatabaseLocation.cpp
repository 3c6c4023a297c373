/*
 * Detects the data file sitting both in the installation folder and in the user's virtual-store
 * folder, and renames or copies files so that one copy stays current. CheckDatabaseLocation marks
 * each copy absent, present or in use, checking lock files only while the caller's connection is
 * open. It then takes one action for each combination of the two states. The message builders only
 * compose the text the user sees. A FileError from renameFile stops the remaining steps, and its
 * text becomes the last message.
 */
#include "db/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <stdexcept>

namespace kelvo {

namespace {

const QString kData = QStringLiteral("KelvoData.mdb");
const QString kLock = QStringLiteral("KelvoData.ldb");
const QString kCrlf = QStringLiteral("\r\n");

// Present means the data file exists; InUse also means its lock file existed while the connection
// was open.
enum class CopyState { Absent, Present, InUse };

// Thrown only inside this file; CheckDatabaseLocation catches every one and shows its text as a
// message.
struct FileError {
    QString description;
};

// Never overwrites: a missing source or an existing target throws before rename is tried, so a
// second run on the same day, with the dated name already taken, reports the clash instead of
// replacing that copy.
void renameFile(const QString& from, const QString& to) {
    QFile f(from);
    if (!QFileInfo::exists(from)) {
        throw FileError{QStringLiteral("File not found: %1").arg(from)};
    }
    if (QFileInfo::exists(to)) {
        throw FileError{QStringLiteral("File already exists: %1").arg(to)};
    }
    if (!f.rename(to)) {
        throw FileError{f.errorString()};
    }
}

QString header(const QString& p, const QString& v) {
    return QStringLiteral("The database file 'KelvoData.mdb' has been found in both: ") + kCrlf +
           " " + p + kCrlf + " " + v + kCrlf;
}

// "... has been renamed to '<name>' to prevent issues with Windows 7 or UAC." and a line break.
QString renamedLine(const QString& folder, const QString& name) {
    return "'KelvoData.mdb' in " + folder + " has been renamed to '" + name +
           "' to prevent issues with Windows 7 or UAC." + kCrlf;
}

QString adviceLines(const QString& v) {
    return "If any data in the database appears incorrect or old, then it is likely that the "
           "correct database is in " +
           v + "." + kCrlf +
           "Contact Dorran or Elwyssa asap before entering any further data or transactions.";
}

QString messageA(const QString& p, const QString& v, const QString& u) {
    return header(p, v) + renamedLine(v, u) + adviceLines(v);
}

QString messageB(const QString& p, const QString& v, const QString& u, const QString& f) {
    return header(p, v) + "'KelvoData.mdb' in " + v +
           " was being opened so it is likely it is has the correct data." + kCrlf +
           renamedLine(p, f) + "'KelvoData.mdb' in " + v + " has been moved to '" + p +
           "' to ensure it is still the current database." + kCrlf + renamedLine(v, u) +
           adviceLines(v);
}

QString messageC(const QString& p, const QString& v) {
    return header(p, v) + "'KelvoData.mdb' in " + v + " cannot be copied to " + p +
           "; presumably due to no write permissions." + kCrlf +
           "Write permissions should be set if the KelvoExporter application is installed to " + p +
           ".";
}

QString messageD(const QString& p, const QString& v) {
    return header(p, v) + "It appears that both databases are open." + kCrlf +
           "If this message persists then there might be a problem.";
}

// The store copy is in use: move it over the installation copy.
QString takeStoreCopy(const QString& p, const QString& v, const QString& u, const QString& f) {
    // The target folder's own copy is set aside under the dated name first, because QFile::copy
    // will not write over an existing file.
    if (QFileInfo::exists(p + kData)) {
        renameFile(p + kData, p + f);
    }
    QFile::remove(p + kData);
    QFile::copy(v + kData, p + kData);
    // The copy's result is judged by whether the file now exists. Only then is the store copy
    // renamed, so one live copy remains; otherwise both copies stay where they are.
    if (QFileInfo::exists(p + kData)) {
        renameFile(v + kData, v + u);
        return messageB(p, v, u, f);
    }
    return messageC(p, v);
}

}  // namespace

DatabaseLocationFolders DefaultDatabaseLocationFolders(const QString& dataDir) {
    const QString profile =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("USERPROFILE"));
    DatabaseLocationFolders f;
    // An unset USERPROFILE leaves the store path starting with a backslash, and no store file will
    // be found there.
    f.store = profile + QStringLiteral("\\AppData\\Local\\VirtualStore\\Program Files\\Kelvo\\");
    f.install = QStringLiteral("c:\\program files\\Kelvo\\");
    f.programDir = QDir(dataDir).absolutePath() + QLatin1Char('/');
    return f;
}

std::optional<DatabaseLocationFolders> PlatformDatabaseLocationFolders(const QString& dataDir) {
#ifdef Q_OS_WIN
    return DefaultDatabaseLocationFolders(dataDir);
#else
    Q_UNUSED(dataDir);
    return std::nullopt;
#endif
}

DatabaseLocationOutcome CheckDatabaseLocation(const DatabaseLocationFolders& folders,
                                              const QDate& today,
                                              const std::function<bool()>& openConnection,
                                              const std::function<void()>& closeConnection) {
    DatabaseLocationOutcome out;
    const QString& v = folders.store;
    const QString& p = folders.install;
    // The day as yyyyMMdd text, so each day gets its own U and PF names for set-aside copies.
    const QString stamp = today.toString(QStringLiteral("yyyyMMdd"));
    const QString u = QStringLiteral("KelvoData_U_") + stamp + QStringLiteral(".mdb");
    const QString f = QStringLiteral("KelvoData_PF_") + stamp + QStringLiteral(".mdb");

    CopyState store = QFileInfo::exists(v + kData) ? CopyState::Present : CopyState::Absent;
    CopyState install = QFileInfo::exists(p + kData) ? CopyState::Present : CopyState::Absent;
    // With no copy at all, the connection is never opened and openedConnection stays false.
    if (store == CopyState::Absent && install == CopyState::Absent) {
        return out;
    }
    try {
        // Set before the call, so it still reports the attempt when openConnection returns false.
        out.openedConnection = true;
        // If the open fails, neither copy can become InUse, so only the store-only case below
        // still acts, and it acts by a plain rename.
        if (openConnection()) {
            if (store == CopyState::Present && QFileInfo::exists(v + kLock)) {
                store = CopyState::InUse;
            }
            if (install == CopyState::Present && QFileInfo::exists(p + kLock)) {
                install = CopyState::InUse;
            }
            closeConnection();
        }
        // The installation copy is live: the idle store copy is set aside.
        if (store == CopyState::Present && install == CopyState::InUse) {
            renameFile(v + kData, v + u);
            out.messages << messageA(p, v, u);
        } else if (store == CopyState::InUse && install == CopyState::Present) {
            out.messages << takeStoreCopy(p, v, u, f);
        } else if (store == CopyState::Present && install == CopyState::Absent) {
            renameFile(v + kData, v + u);
        } else if (store == CopyState::InUse && install == CopyState::Absent) {
            out.messages << takeStoreCopy(folders.programDir, v, u, f);
        } else if (store == CopyState::InUse && install == CopyState::InUse) {
            out.messages << messageD(p, v);
        }
    } catch (const FileError& e) {
        out.messages << e.description;
    }
    return out;
}

}  // namespace kelvo
