/*
 * Works out where the data folder is and whether a given path falls on it. ResolveDataDir looks at
 * the arguments first, then the environment, then the per-user location. Both checks pass each
 * path through resolvedPath, so links in existing folders are followed, and then compare without
 * regard to letter case. IsInDataFolder builds on IsDataFolderOwnFile to add anything else under
 * the folder.
 */
#include "common/DataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace kelvo {

// The first "--data-dir" that is followed by a value wins. A bare "--data-dir" as the last
// argument is skipped and the search goes on. A relative value is made absolute against the
// current folder.
QString ResolveDataDir(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size()) {
            return QDir(arguments[i + 1]).absolutePath();
        }
        if (a.startsWith(QLatin1String("--data-dir="))) {
            return QDir(a.mid(int(qstrlen("--data-dir=")))).absolutePath();
        }
    }
    const QString env =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELVO_DATA_DIR"));
    if (!env.isEmpty()) {
        return QDir(env).absolutePath();
    }
    // With no argument and no environment value, the per-user application data folder is used, or
    // a hidden folder in the home directory when Qt gives none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) {
        dir = QDir::home().absoluteFilePath(QStringLiteral(".kelvo"));
    }
    return dir;
}

namespace {
// The absolute path with every existing folder on the way resolved (links
// followed), so two spellings of one place compare equal.
QString resolvedPath(const QString& path) {
    // The path is walked up to its nearest existing ancestor, which is canonicalised, and the
    // missing tail is added back. If /d/link points to /srv/y and /d/link/new does not exist,
    // /d/link/new/f becomes /srv/y/new/f.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList tail;
    while (!info.exists() && !info.isRoot() && !info.fileName().isEmpty()) {
        tail.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString& part : tail) {
        base = QDir(base).filePath(part);
    }
    return QDir::cleanPath(base);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
}  // namespace

bool IsDataFolderOwnFile(const QString& path, const QString& dataDir) {
    const QString dir = resolvedPath(dataDir);
    const QString target = resolvedPath(path);
    const QString dataFile = QDir(dir).filePath(QStringLiteral("KelvoData.mdb"));
    std::error_code ec;
    // This catches the data file reached by another name, such as a link from outside the folder.
    // If either file cannot be checked, ec is set and the name tests below decide.
    if (std::filesystem::equivalent(fsPath(target), fsPath(dataFile), ec) && !ec) {
        return true;
    }
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    const QString prefix = dir + QLatin1Char('/');
    // A path outside the folder counts only when it is the folder itself.
    if (!target.startsWith(prefix, cs)) {
        return target.compare(dir, cs) == 0;
    }
    const QString inside = target.mid(prefix.size());
    // The Backup folder and everything under it, at any depth, count as the folder's own.
    if (inside.compare(QStringLiteral("Backup"), cs) == 0 ||
        inside.startsWith(QStringLiteral("Backup/"), cs)) {
        return true;
    }
    // Other names count only directly in the folder. A file in any subfolder other than Backup is
    // not the folder's own.
    for (const char* own : {"KelvoData.mdb", "KelvoData.mdb-wal", "KelvoData.mdb-shm",
                            "KelvoData.mdb-journal", "KelvoData.ldb", "KelvoTemp.mdb"}) {
        if (inside.compare(QLatin1String(own), cs) == 0) {
            return true;
        }
    }
    return false;
}

bool IsInDataFolder(const QString& path, const QString& dataDir) {
    if (IsDataFolderOwnFile(path, dataDir)) {
        return true;
    }
    const QString dir = resolvedPath(dataDir);
    const QString target = resolvedPath(path);
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    // The '/' keeps a sibling such as /data2 from passing as inside /data.
    return target.compare(dir, cs) == 0 || target.startsWith(dir + QLatin1Char('/'), cs);
}

}  // namespace kelvo
