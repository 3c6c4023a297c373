/*
 * Keeps one writer per data folder by holding a lock on a file in the folder and writing a note of
 * who holds it into that file. On Unix, acquire opens or creates the file and takes a non-blocking
 * flock. It then checks that the locked descriptor is still the file at the path, because release
 * unlinks the file before closing it, and only then writes the holder note. Elsewhere a QLockFile
 * with no stale time does the same work. A Held result fills the LockHolder from the note, and
 * describe turns it into words.
 */
#include "db/DataFolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <QLockFile>
#endif

namespace kelvo {

namespace {

QString currentUser() {
    // Tries USER first, then USERNAME; the result is empty when neither is set.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return user;
}

QString programName() {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("kelvo") : QFileInfo(path).fileName();
}

// One "key=value" line each.
QByteArray holderText() {
    QString text;
    text += QStringLiteral("pid=%1\n").arg(QCoreApplication::applicationPid());
    text += QStringLiteral("host=%1\n").arg(QSysInfo::machineHostName());
    text += QStringLiteral("user=%1\n").arg(currentUser());
    text += QStringLiteral("program=%1\n").arg(programName());
    text += QStringLiteral("since=%1\n")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")));
    return text.toUtf8();
}

LockHolder parseHolder(const QByteArray& bytes) {
    LockHolder h;
    // Lines without '=' and unknown keys are skipped. Only the value is trimmed, so a key with
    // spaces around it is not matched. A pid that does not parse becomes 0.
    for (const QString& line : QString::fromUtf8(bytes).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            continue;
        }
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("pid")) {
            h.pid = value.toLongLong();
        } else if (key == QLatin1String("host")) {
            h.host = value;
        } else if (key == QLatin1String("user")) {
            h.user = value;
        } else if (key == QLatin1String("program")) {
            h.program = value;
        } else if (key == QLatin1String("since")) {
            h.since = value;
        }
    }
    return h;
}

}  // namespace

QString LockHolder::describe() const {
    QString text = program.isEmpty() ? QStringLiteral("another Kelvo program") : program;
    QStringList facts;
    // A pid of 0 drops the user and host as well. For example, with no program, no pid and no
    // since, the result is just "another Kelvo program".
    if (pid > 0) {
        QString who = QStringLiteral("process %1").arg(pid);
        if (!user.isEmpty()) {
            who += QStringLiteral(" of ") + user;
        }
        if (!host.isEmpty()) {
            who += QStringLiteral(" on ") + host;
        }
        facts << who;
    }
    if (!since.isEmpty()) {
        facts << QStringLiteral("since ") + since;
    }
    if (!facts.isEmpty()) {
        text += QStringLiteral(" (") + facts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text;
}

DataFolderLock::DataFolderLock(const QString& dataDir)
    : m_path(QDir(dataDir).absoluteFilePath(QString::fromLatin1(kFileName))) {}

// Releasing here lets the system lock go with the object, not only at process exit.
DataFolderLock::~DataFolderLock() {
    release();
}

#ifdef Q_OS_UNIX

namespace {
QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[512];
    // Reads from the start and stops at end of file or on error. It also stops once more than 4096
    // bytes are gathered, so at most 4096 + 512 bytes come back.
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        return bytes;
    }
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || bytes.size() > 4096) {
            break;
        }
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}
}  // namespace

DataFolderLock::Result DataFolderLock::acquire() {
    if (m_fd >= 0) {
        return Result::Locked;
    }
    m_holder = {};
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // The previous holder removes the file as it lets go; a program that
    // opened the old file meanwhile sees that and tries again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The file is made readable and writable by its owner only.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool writable = fd >= 0;
        if (!writable) {
            const int openError = errno;
            // A folder or lock file this user cannot write: is the folder held?
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                m_error = QString::fromLocal8Bit(std::strerror(openError));
                return Result::Unavailable;
            }
        }
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
        if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            const int lockError = errno;
            if (lockError == EWOULDBLOCK) {
                m_holder = parseHolder(readAll(fd));
                ::close(fd);
                return Result::Held;
            }
            m_error = QString::fromLocal8Bit(std::strerror(lockError));
            ::close(fd);
            return Result::Unavailable;
        }
        // The shared lock succeeded, so nobody holds the folder, but this user could not take the
        // exclusive lock.
        if (!writable) {
            ::close(fd);
            m_error = QStringLiteral("the lock file cannot be written");
            return Result::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        // If the previous holder unlinked the file between the open and the flock, this lock sits
        // on an orphaned file while the path names another file or none. The loop then retries, up
        // to 10 times.
        if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const QByteArray text = holderText();
        // Truncating first stops a longer old note from leaving its tail behind the new one.
        if (::ftruncate(fd, 0) != 0 || ::write(fd, text.constData(), size_t(text.size())) < 0) {
            // The lock holds without the note of who holds it.
        }
        m_fd = fd;
        return Result::Locked;
    }
    m_error = QStringLiteral("the lock file keeps changing");
    return Result::Unavailable;
}

void DataFolderLock::release() {
    if (m_fd < 0) {
        return;
    }
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool DataFolderLock::isLocked() const {
    return m_fd >= 0;
}

#else

DataFolderLock::Result DataFolderLock::acquire() {
    if (m_lock && m_lock->isLocked()) {
        return Result::Locked;
    }
    m_holder = {};
    m_error.clear();
    delete m_lock;
    m_lock = new QLockFile(m_path);
    // Only a holder that no longer runs is stale, however long it has run.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Result::Locked;
    }
    // Only LockFailedError means another holder. Any other error is reported as Unavailable.
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        if (m_lock->getLockInfo(&pid, &host, &app)) {
            m_holder.pid = pid;
            m_holder.host = host;
            m_holder.program = app;
        }
        return Result::Held;
    }
    m_error = QStringLiteral("the lock file cannot be made");
    return Result::Unavailable;
}

void DataFolderLock::release() {
    if (m_lock) {
        m_lock->unlock();
        delete m_lock;
        m_lock = nullptr;
    }
}

bool DataFolderLock::isLocked() const {
    return m_lock && m_lock->isLocked();
}

#endif

}  // namespace kelvo
