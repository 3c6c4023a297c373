#pragma once
// Several computers (or two programs on one computer) may have one record
// open at once. A window keeps what it read of the record (its stamp) and,
// when it saves, the save re-reads the stored row inside its transaction
// (locked on a server) and stores nothing when another computer changed the
// row since, or deleted it. GUI-free: the windows only show the message.

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvo {

class Database;
class Query;

// What one stored row held when it was read.
class RecordStamp {
  public:
    RecordStamp() = default;
    // The values of the named columns as a window shows them (a look-up
    // entry's text taken from a drop-down list).
    RecordStamp(QString table, QString keyColumn, qint64 key,
                const std::vector<std::pair<QString, QVariant>>& values);
    // Every column of the row q stands on (a SELECT of that one row).
    static RecordStamp Of(Query& q, const QString& table, const QString& keyColumn, qint64 key);
    // Reads the row now; an unset stamp when there is none.
    static RecordStamp Read(Database& db, const QString& table, const QString& keyColumn,
                            qint64 key);

    // Unset: nothing was read (a new record), and saving checks nothing.
    bool isSet() const { return !m_table.isEmpty(); }
    const QString& table() const { return m_table; }
    const QString& keyColumn() const { return m_keyColumn; }
    qint64 key() const { return m_key; }
    bool has(const QString& column) const { return m_values.contains(column.toLower()); }
    QVariant value(const QString& column) const { return m_values.value(column.toLower()); }
    // The stamped columns' names (in lower case).
    QStringList columns() const { return m_values.keys(); }

  private:
    QString m_table;
    QString m_keyColumn;
    qint64 m_key = 0;
    QHash<QString, QVariant> m_values;  // by column name in lower case
};

enum class RecordState { Unchanged, Changed, Deleted };

// Compares the stored row with the stamp: the given columns, or every
// stamped column when none are given (columns the stamp lacks are not
// compared). Run inside the save's transaction: on a server the row stays
// locked until the transaction ends, so nobody changes it in between. An
// unset stamp is Unchanged.
RecordState CompareWithStored(Database& db, const RecordStamp& loaded,
                              const QStringList& columns = {});

// The user's words for a record that changed or went away since it was read.
QString RecordChangedText();
QString RecordDeletedText();
// ... and for a listed record that went away before its window could open.
QString RecordGoneText();

// A save refused because the stored record is no longer what was read.
class RecordChangedError : public std::runtime_error {
  public:
    explicit RecordChangedError(RecordState state);
    // With the user's words for what went away (a chosen entry, say).
    RecordChangedError(RecordState state, const QString& text);
    RecordState state() const { return m_state; }
    // The words given, else RecordChangedText() or RecordDeletedText().
    QString text() const;

  private:
    RecordState m_state;
    QString m_text;
};

// Throws RecordChangedError unless the stored row is as loaded (see
// CompareWithStored); must run inside the save's transaction.
void EnsureUnchanged(Database& db, const RecordStamp& loaded, const QStringList& columns = {});

// updateRow with the check: in one transaction, the columns about to be
// written are compared with what was loaded, then written. With an unset
// stamp it is a plain updateRow.
void updateLoadedRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const std::vector<std::pair<QString, QVariant>>& fields,
                     const RecordStamp& loaded);

// The names of the columns a list of fields writes.
QStringList ColumnsOf(const std::vector<std::pair<QString, QVariant>>& fields);

// The start of a delete, inside its transaction: locks the row (on a server a
// second delete elsewhere waits, then finds nothing) and, with the row as a
// list showed it (a set stamp), throws RecordChangedError when another
// computer changed or deleted it since. Returns whether the row is there.
bool LockRowForDelete(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                      const RecordStamp& listed);

// Table locks a check-then-write takes on a server, held to the end of the
// transaction (the file's writers take turns anyway, so nothing is done there):
// AgainstWriters lets readers and other such checks on and makes every writer
// of the table wait (a writer already at work is waited for, and its rows are
// seen after); AgainstWritersAndItself also makes a second such lock wait,
// for a save that adds a table's only row when it finds none.
enum class TableLock { AgainstWriters, AgainstWritersAndItself };
void LockTableOnServer(Database& db, const QString& table, TableLock mode);

}  // namespace kelvo

Q_DECLARE_METATYPE(kelvo::RecordStamp)
