#pragma once
// Locks that let several computers share one yard on a database server.
// Every write transaction holds the ledger lock shared; the month end holds it
// alone, so a posting started during the month end waits until the month end
// has committed (and then lands in the new month), and the month end waits
// for postings already under way. On the SQLite file, whose writers already
// take turns, these do nothing.

#include <QString>

namespace kelvo {

class Database;

// Takes the ledger lock shared until the current transaction ends.
void LockLedgerShared(Database& db);
// The statement that does so on the server (a transaction's first statement
// runs it in the same round trip as its BEGIN).
QString LockLedgerSharedStatement();

// The yard-wide lock of one long action (the month end, an invoice build):
// held from construction to destruction, outside its transaction. Without
// wait, acquired() is false when another computer runs such an action now;
// refusal() then tells the user. With wait, it waits its turn.
class YardActionLock {
  public:
    YardActionLock(Database& db, const QString& action, bool wait = false);
    ~YardActionLock();
    YardActionLock(const YardActionLock&) = delete;
    YardActionLock& operator=(const YardActionLock&) = delete;
    bool acquired() const { return m_acquired; }
    QString refusal() const;

  private:
    Database& m_db;
    QString m_action;
    bool m_acquired = true;
    bool m_held = false;
};

}  // namespace kelvo
