#pragma once
// The lock of a data folder: the file "KelvoData.ldb" beside the data file,
// held with an operating-system lock by the one program that may write the
// data file. The system releases the lock when that program ends, also when
// it crashes or is killed, so a lock is never left behind.

#include <QDateTime>
#include <QString>

class QLockFile;

namespace kelvo {

// Who holds a data folder, as the holder wrote it into the lock file.
struct LockHolder {
    qint64 pid = 0;
    QString host;
    QString user;
    QString program;
    QString since;  // "yyyy/MM/dd hh:mm"
    // "kelvo (process 1234 of jane on yard-pc, since 2011/05/15 08:30)"
    QString describe() const;
};

class DataFolderLock {
  public:
    enum class Result {
        Locked,      // this program holds the folder now
        Held,        // another program holds it (see holder())
        Unavailable  // the lock file cannot be made (a read-only folder) or read
    };
    static constexpr const char* kFileName = "KelvoData.ldb";

    explicit DataFolderLock(const QString& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Result acquire();
    void release();
    bool isLocked() const;
    const LockHolder& holder() const { return m_holder; }
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }

  private:
    QString m_path;
    LockHolder m_holder;
    QString m_error;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    QLockFile* m_lock = nullptr;
#endif
};

}  // namespace kelvo
