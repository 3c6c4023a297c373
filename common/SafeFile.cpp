/*
 * Writes a file so that it is owner-only and complete before it appears. WriteOwnerOnlyFile opens
 * the target's folder as a descriptor and makes a randomly named temporary file in it exclusively,
 * without following links. It writes the data, optionally syncs it, then hands the file to
 * putInPlace. putInPlace renames it over a plain file, or, when the target must be new, uses a
 * no-replace rename or a hard link. After the folder is opened, every call resolves names through
 * that one descriptor, and on any failure the temporary file is unlinked. MakeOwnerOnlyFolder
 * makes the missing folders of a path with mode 0700.
 */
#include "common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kelvo {

namespace {

// Set by FailNextFileWriteForTesting and cleared by the next writeAll; it is atomic so that a test
// thread setting it and a writing thread reading it do not race.
std::atomic<int> g_failNextWrite{0};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The system's text for errnum, decoded from the local 8-bit encoding.
QString reasonText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    // -1 means nothing to close; code that closes the descriptor itself sets it back to -1 so the
    // destructor does not close it a second time.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool writeAll(int fd, const QByteArray& data) {
    // exchange reads and clears in one step, so an injected error fails exactly one write; errno
    // is set so the caller reports it like a real failure.
    if (const int injected = g_failNextWrite.exchange(0)) {
        errno = injected;
        return false;
    }
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was written; an
        // interrupted call (EINTR) is simply retried.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Puts the finished temporary file in place. Refuse: never over anything
// (the system's rename without replacing, else a hard link, which never
// replaces either). Replace: over a plain file only; a link there is
// replaced itself by the rename, never written through.
bool putInPlace(int dir, const QByteArray& temp, const QByteArray& name, ExistingFile existing,
                const QString& path, QString* error) {
    if (existing == ExistingFile::Refuse) {
#ifdef RENAME_NOREPLACE
        // With RENAME_NOREPLACE the check and the rename are one step: an existing name fails with
        // EEXIST and is left as it was.
        if (::renameat2(dir, temp.constData(), dir, name.constData(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        // These errors mean the kernel or file system lacks the flag, so the hard link below is
        // tried instead; any other error is final.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            const int e = errno;
            *error = e == EEXIST ? QStringLiteral("%1 could not be written: something of that "
                                                  "name is already there.")
                                       .arg(native(path))
                                 : FileWriteErrorText(path, e);
            return false;
        }
#endif
        // A link is made only where no name exists; once it succeeds both names point at the file,
        // so dropping the temporary name finishes the move.
        if (::linkat(dir, temp.constData(), dir, name.constData(), 0) != 0) {
            const int e = errno;
            *error = e == EEXIST ? QStringLiteral("%1 could not be written: something of that "
                                                  "name is already there.")
                                       .arg(native(path))
                                 : FileWriteErrorText(path, e);
            return false;
        }
        ::unlinkat(dir, temp.constData(), 0);
        return true;
    }
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW examines a link itself rather than its target; when nothing is at the
    // name, the rename below simply creates it.
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 could not be written: it is a link, and links are not "
                                    "followed.")
                         .arg(native(path));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *error = QStringLiteral("%1 could not be written: it is a folder or a device, not a "
                                    "file.")
                         .arg(native(path));
            return false;
        }
    }
    // rename replaces a plain file in one step, so readers see either the old file or the new one
    // whole.
    if (::renameat(dir, temp.constData(), dir, name.constData()) != 0) {
        *error = FileWriteErrorText(path, errno);
        return false;
    }
    return true;
}

}  // namespace

// A quota that is exceeded is reported as a full disk.
QString FileWriteErrorText(const QString& path, int errnum) {
    switch (errnum) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("The disk is full: %1 could not be written.").arg(native(path));
        case EACCES:
        case EPERM:
            return QStringLiteral("No permission to write %1.").arg(native(path));
        case EROFS:
            return QStringLiteral("%1 could not be written: the disk is read-only.")
                .arg(native(path));
        default:
            return QStringLiteral("%1 could not be written: %2.")
                .arg(native(path), reasonText(errnum));
    }
}

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& data, ExistingFile existing,
                        QString* error, bool syncToDisk) {
    // error may be null; pointing it at a local lets the code below write *error without checking
    // each time.
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    // A path ending in a separator, or ending in "." or "..", gives no file name to create, and it
    // is refused before anything on disk is touched.
    if (name.isEmpty() || name == "." || name == "..") {
        *error = QStringLiteral("%1 could not be written: it names no file.").arg(native(path));
        return false;
    }
    Fd dir;
    // O_DIRECTORY fails when the path is not a folder, and the later calls all use this
    // descriptor, so renaming the folder afterwards does not redirect them.
    dir.fd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) {
        *error = FileWriteErrorText(path, errno);
        return false;
    }
    // A new name of our own: made here, now, by us; never an existing file
    // or a link someone left in the folder.
    QByteArray temp;
    Fd file;
    // A collision (EEXIST) only means the random name was taken and another is drawn, up to 100
    // tries; any other error ends the write at once.
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = ".kelvo-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
               ".tmp";
        file.fd = ::openat(dir.fd, temp.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST) {
            *error = FileWriteErrorText(path, errno);
            return false;
        }
    }
    // If all 100 names were taken, this is reported as if the file already existed.
    if (file.fd < 0) {
        *error = FileWriteErrorText(path, EEXIST);
        return false;
    }
    // The mode asked for is masked by the umask; never more than the owner's.
    ::fchmod(file.fd, 0600);
    // errno is saved right after the write and sync and again after close, because close can
    // overwrite it; a write error is reported in preference to a close error.
    const bool written = writeAll(file.fd, data) && (!syncToDisk || ::fsync(file.fd) == 0);
    const int writeErrno = errno;
    const bool closed = ::close(file.fd) == 0;
    const int closeErrno = errno;
    file.fd = -1;
    if (!written || !closed) {
        ::unlinkat(dir.fd, temp.constData(), 0);
        *error = FileWriteErrorText(path, !written ? writeErrno : closeErrno);
        return false;
    }
    // On failure putInPlace has already set the message; only the temporary file has to be
    // removed.
    if (!putInPlace(dir.fd, temp, name, existing, path, error)) {
        ::unlinkat(dir.fd, temp.constData(), 0);
        return false;
    }
    // Syncing the folder makes the rename itself durable, not just the data.
    if (syncToDisk) {
        ::fsync(dir.fd);
    }
    return true;
}

bool MakeOwnerOnlyFolder(const QString& path, QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    // cleanPath removes "." and ".." parts and a trailing separator, so the walk up the path
    // reaches an existing folder or the root.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString at = absolute;
    // The loop collects the missing folders from the top down: for /a/b/c where only /a exists,
    // missing becomes [/a/b, /a/b/c].
    while (!QFileInfo::exists(at) && !QFileInfo(at).isRoot()) {
        missing.prepend(at);
        at = QFileInfo(at).absolutePath();
    }
    // The nearest existing ancestor is a file, so nothing below it can be made.
    if (!QFileInfo(at).isDir()) {
        *error = QStringLiteral("The folder %1 could not be made: %2 is not a folder.")
                     .arg(native(absolute), native(at));
        return false;
    }
    for (const QString& folder : missing) {
        // EEXIST is tolerated when a folder appears between the check and mkdir; the final isDir
        // check catches a name that is not a folder.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            const int e = errno;
            *error = e == ENOSPC || e == EACCES || e == EPERM || e == EROFS
                         ? FileWriteErrorText(folder, e)
                         : QStringLiteral("The folder %1 could not be made: %2.")
                               .arg(native(folder), reasonText(e));
            return false;
        }
    }
    // Needed because an EEXIST above may have come from a file rather than a folder.
    if (!QFileInfo(absolute).isDir()) {
        *error = QStringLiteral("The folder %1 could not be made: something else of that name is "
                                "there.")
                     .arg(native(absolute));
        return false;
    }
    return true;
}

void FailNextFileWriteForTesting(int errnum) {
    g_failNextWrite = errnum;
}

}  // namespace kelvo
