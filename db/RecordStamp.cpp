/*
 * Keeps a window's record from being saved over a newer copy. A stamp holds column values by
 * lower-case name. Read fetches the row again, with a row lock on the server, and
 * CompareWithStored compares the two column by column, counting a Null as equal to empty text or
 * zero. EnsureUnchanged turns any difference into a RecordChangedError that carries the user's
 * words. updateLoadedRow and LockRowForDelete run that check inside the caller's transaction, so
 * the row checked is the row then written. LockTableOnServer takes table locks on PostgreSQL only.
 */
#include "db/RecordStamp.h"

#include <QSqlRecord>

#include "db/Database.h"

namespace kelvo {

RecordStamp::RecordStamp(QString table, QString keyColumn, qint64 key,
                         const std::vector<std::pair<QString, QVariant>>& values)
    : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)), m_key(key) {
    for (const auto& [column, value] : values) {
        // Names are lowered so has() and value() find a column whatever case the caller writes it
        // in.
        m_values.insert(column.toLower(), value);
    }
}

RecordStamp RecordStamp::Of(Query& q, const QString& table, const QString& keyColumn, qint64 key) {
    RecordStamp stamp(table, keyColumn, key, {});
    const QSqlRecord row = q.raw().record();
    for (int i = 0; i < row.count(); ++i) {
        // Field names are lowered to match the constructor's keys, so a stamp read from a row
        // compares with one built from a window's values.
        stamp.m_values.insert(row.fieldName(i).toLower(), q.value(i));
    }
    return stamp;
}

namespace {

QString RowStatement(Database& db, const QString& table, const QString& keyColumn) {
    // Only the key is bound. On the server the FOR UPDATE suffix keeps the fetched row locked
    // until the surrounding transaction ends.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn) +
           ForUpdate(db.backend());
}

// Values that read the same: a Null reads as an empty text or a zero, as
// the windows show it.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() && b.isNull()) {
        return true;
    }
    // Exactly one side is Null. Text counts as equal only when empty. Anything else must convert
    // to the number 0, so Null against 0.0 is the same and Null against "abc" is not.
    if (a.isNull() || b.isNull()) {
        const QVariant& v = a.isNull() ? b : a;
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            return v.toString().isEmpty();
        }
        bool ok = false;
        return v.toDouble(&ok) == 0 && ok;
    }
    return a == b;
}

}  // namespace

RecordStamp RecordStamp::Read(Database& db, const QString& table, const QString& keyColumn,
                              qint64 key) {
    Query q(db, RowStatement(db, table, keyColumn), {key});
    q.exec();
    // With no row the stamp stays unset, which CompareWithStored reports as Deleted.
    if (!q.next()) {
        return {};
    }
    return Of(q, table, keyColumn, key);
}

RecordState CompareWithStored(Database& db, const RecordStamp& loaded, const QStringList& columns) {
    if (!loaded.isSet()) {
        return RecordState::Unchanged;
    }
    const RecordStamp stored =
        RecordStamp::Read(db, loaded.table(), loaded.keyColumn(), loaded.key());
    if (!stored.isSet()) {
        return RecordState::Deleted;
    }
    // An empty list means every stamped column. has() skips requested columns the stamp never
    // held, so they can never count as Changed.
    for (const QString& column : columns.isEmpty() ? loaded.columns() : columns) {
        if (loaded.has(column) && !SameValue(loaded.value(column), stored.value(column))) {
            return RecordState::Changed;
        }
    }
    return RecordState::Unchanged;
}

QString RecordChangedText() {
    return QStringLiteral(
        "This record was changed on another computer after you opened it. Your changes have not "
        "been saved: close the window and open the record again.");
}

QString RecordDeletedText() {
    return QStringLiteral(
        "This record was deleted on another computer after you opened it. Your changes have not "
        "been saved.");
}

QString RecordGoneText() {
    return QStringLiteral("This record was deleted on another computer.");
}

// m_text stays empty here, so text() falls back to the same words chosen by state.
RecordChangedError::RecordChangedError(RecordState state)
    : std::runtime_error((state == RecordState::Deleted ? RecordDeletedText() : RecordChangedText())
                             .toStdString()),
      m_state(state) {}

RecordChangedError::RecordChangedError(RecordState state, const QString& text)
    : std::runtime_error(text.toStdString()), m_state(state), m_text(text) {}

QString RecordChangedError::text() const {
    if (!m_text.isEmpty()) {
        return m_text;
    }
    return m_state == RecordState::Deleted ? RecordDeletedText() : RecordChangedText();
}

void EnsureUnchanged(Database& db, const RecordStamp& loaded, const QStringList& columns) {
    const RecordState state = CompareWithStored(db, loaded, columns);
    if (state != RecordState::Unchanged) {
        throw RecordChangedError(state);
    }
}

QStringList ColumnsOf(const std::vector<std::pair<QString, QVariant>>& fields) {
    QStringList columns;
    for (const auto& f : fields) {
        columns << f.first;
    }
    return columns;
}

void updateLoadedRow(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const std::vector<std::pair<QString, QVariant>>& fields,
                     const RecordStamp& loaded) {
    // The transaction opens before the check, so the re-read, its row lock and the update all fall
    // in one transaction. When EnsureUnchanged throws, commit is never reached.
    Transaction tx(db);
    EnsureUnchanged(db, loaded, ColumnsOf(fields));
    updateRow(db, table, keyColumn, key, fields);
    tx.commit();
}

bool LockRowForDelete(Database& db, const QString& table, const QString& keyColumn, qint64 key,
                      const RecordStamp& listed) {
    if (listed.isSet()) {
        // EnsureUnchanged returns only when the stored row was found and matched, so true is the
        // only result here.
        EnsureUnchanged(db, listed);
        return true;
    }
    // Without a listed stamp, the read alone takes the lock and tells whether the row exists.
    return RecordStamp::Read(db, table, keyColumn, key).isSet();
}

void LockTableOnServer(Database& db, const QString& table, TableLock mode) {
    if (db.backend() != Backend::PostgreSQL) {
        return;
    }
    // SHARE conflicts with writers but not with another SHARE lock. SHARE ROW EXCLUSIVE also
    // conflicts with itself, so two such checks wait for each other.
    execSql(db, QStringLiteral("LOCK TABLE %1 IN %2 MODE")
                    .arg(table, mode == TableLock::AgainstWriters
                                    ? QStringLiteral("SHARE")
                                    : QStringLiteral("SHARE ROW EXCLUSIVE")));
}

}  // namespace kelvo
