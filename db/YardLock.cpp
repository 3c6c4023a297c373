#include "db/YardLock.h"

#include "db/Database.h"

namespace kelvo {

namespace {
// Advisory lock numbers of this program on the server.
constexpr qint64 kLedgerLock = 0x4B656C766F01;
constexpr qint64 kActionLock = 0x4B656C766F02;
}  // namespace

void LockLedgerShared(Database& db) {
    if (db.backend() != Backend::PostgreSQL) {
        return;
    }
    Query(db, LockLedgerSharedStatement()).exec();
}

QString LockLedgerSharedStatement() {
    static const QString sql =
        QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)").arg(kLedgerLock);
    return sql;
}

YardActionLock::YardActionLock(Database& db, const QString& action, bool wait)
    : m_db(db), m_action(action) {
    if (db.backend() != Backend::PostgreSQL || db.transactionDepth() != 0) {
        return;  // the file; or inside an action that holds the lock already
    }
    if (wait) {
        Query(db, QStringLiteral("SELECT pg_advisory_lock(?)"), {kActionLock}).exec();
    } else {
        m_acquired =
            scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kActionLock}).toBool();
    }
    if (!m_acquired) {
        return;
    }
    // Waits for the postings under way on other computers; new ones wait for us.
    Query(db, QStringLiteral("SELECT pg_advisory_lock(?)"), {kLedgerLock}).exec();
    m_held = true;
}

YardActionLock::~YardActionLock() {
    if (!m_held || !m_db.isOpen()) {
        return;
    }
    try {
        Query(m_db, QStringLiteral("SELECT pg_advisory_unlock(?)"), {kLedgerLock}).exec();
        Query(m_db, QStringLiteral("SELECT pg_advisory_unlock(?)"), {kActionLock}).exec();
    } catch (const DbError&) {
        // The locks go with the connection in any case.
    }
}

QString YardActionLock::refusal() const {
    return QStringLiteral(
               "The %1 is running on another computer right now. Nothing has been changed: "
               "try again when it has finished.")
        .arg(m_action);
}

}  // namespace kelvo
