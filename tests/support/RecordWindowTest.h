#pragma once
// Fixture for record windows opened by one computer while another computer
// changes or deletes the record: each window case says how to store its
// record, open the window on it, and what the user and the other computer
// each change. List windows likewise: a list case says how to store a
// record and open the list on it; its row is deleted or opened after the
// other computer changed or deleted the record.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "support/TestDb.h"

namespace kelvo::test {

struct RecordWindowCase {
    const char* window;
    QString table;
    QString keyColumn;
    // Stores the record and returns its key.
    std::function<qint64(Database&)> store;
    // Opens the window on the record (not shown).
    std::function<std::unique_ptr<QDialog>(Database&, qint64)> open;
    // The user's edit: a field by object name, its new text, the column that
    // takes it and what the column holds after a save.
    const char* field;
    QString typed;
    QString column;
    QString stored;
    // What the other computer changes meanwhile.
    QString otherColumn;
    QVariant otherValue;
    // The button that saves and closes.
    const char* accept = "btnAccept";
};

struct RecordListCase {
    const char* window;
    QString table;
    QString keyColumn;
    // Stores the record and returns its key.
    std::function<qint64(Database&)> store;
    // Opens and fills the list window with the record's row current.
    std::function<std::unique_ptr<QWidget>(Database&, qint64)> open;
    // What the other computer changes meanwhile.
    QString otherColumn;
    QVariant otherValue;
    // The button that deletes the current row (every question answered Yes).
    const char* remove = "btnDelete";
    // The button that opens the current row's record; nullptr: none.
    const char* view = "btnModify";
};

class RecordWindowTest : public DbTest {
  protected:
    // Opened, edited and accepted with nobody else in between: saved, no message.
    void expectSavedWhenUnchanged(const std::vector<RecordWindowCase>& cases);
    // Changed on another computer after opening: the exact message, the
    // window stays open, the other computer's change stands and the user's
    // is not stored.
    void expectRefusedWhenChanged(const std::vector<RecordWindowCase>& cases);
    // Deleted on another computer after opening: its own message, nothing
    // written back.
    void expectRefusedWhenDeleted(const std::vector<RecordWindowCase>& cases);

    // A listed record deleted with nobody else in between: gone, no refusal.
    void expectListDeleteWhenUnchanged(const std::vector<RecordListCase>& cases);
    // Changed on another computer since it was listed: the delete is refused
    // with the changed message and the record stays as the other computer
    // left it.
    void expectListDeleteRefusedWhenChanged(const std::vector<RecordListCase>& cases);
    // Deleted on another computer since it was listed: the deleted message.
    void expectListDeleteSaysDeleted(const std::vector<RecordListCase>& cases);
    // Deleted on another computer since it was listed: its window does not
    // open, the user is told.
    void expectListOpenRefusedWhenDeleted(const std::vector<RecordListCase>& cases);

  private:
    QVariant stored(const RecordWindowCase& c, qint64 key, const QString& column);
    // Stores the case's record, opens its list, lets another computer run
    // sql on it (value, if valid, then the key) and clicks button. Returns
    // the key.
    qint64 listChangeElsewhereAndClick(const RecordListCase& c, const QString& sql,
                                       const QVariant& value, const char* button);
    void typeAndAccept(QDialog* d, const RecordWindowCase& c);
    // Stores the case's record, opens the window on it (m_window; *before:
    // the user's column as stored), lets another computer run sql on it
    // (value, if valid, then the key), then types and accepts. Returns the key.
    qint64 openChangeElsewhereAndAccept(const RecordWindowCase& c, const QString& sql,
                                        const QVariant& value, QVariant* before);
    std::unique_ptr<QDialog> m_window;
};

}  // namespace kelvo::test
