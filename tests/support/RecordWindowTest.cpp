/*
 * Runs the record-window and list-window scenarios that the fixture's header declares. Each helper
 * stores a case's record with its store callback and opens the window or list on the returned key.
 * It may then let a second connection from otherComputer run an UPDATE or DELETE on that key, and
 * finally types into a field or clicks a button found by object name. The expect methods then
 * check the prompter's recorded texts, the dialog's result and the rows read back through scalar
 * or countRows. Every case loop ends with prompts->clear(), so each case starts with no recorded
 * messages.
 */
#include "support/RecordWindowTest.h"

#include <QLineEdit>
#include <QPushButton>

#include "db/RecordStamp.h"

namespace kelvo::test {

// The column and table names are spliced into the text and only the key is bound. For example,
// column strDescription of tTrainingActivities keyed by TrainingActivitiesIR gives "SELECT
// strDescription FROM tTrainingActivities WHERE TrainingActivitiesIR = ?".
QVariant RecordWindowTest::stored(const RecordWindowCase& c, qint64 key, const QString& column) {
    return scalar(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, c.table, c.keyColumn),
        {key});
}

void RecordWindowTest::typeAndAccept(QDialog* d, const RecordWindowCase& c) {
    // The text goes in before the click, in the order a user would do it, so the accept handler
    // reads the typed value.
    child<QLineEdit>(d, c.field)->setText(c.typed);
    child<QPushButton>(d, c.accept)->click();
}

void RecordWindowTest::expectSavedWhenUnchanged(const std::vector<RecordWindowCase>& cases) {
    for (const RecordWindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        // The record is stored first because open needs its key.
        const qint64 key = c.store(db);
        std::unique_ptr<QDialog> d = c.open(db, key);
        typeAndAccept(d.get(), c);
        // If the expectation fails, the streamed last text shows which message appeared.
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->lastText().toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // The result is compared with the case's stored string rather than its typed one, since
        // what the column holds after a save can differ from the text typed.
        EXPECT_EQ(stored(c, key, c.column).toString(), c.stored);
        // Without clearing, a later case would still see this case's texts.
        prompts->clear();
    }
}

qint64 RecordWindowTest::openChangeElsewhereAndAccept(const RecordWindowCase& c, const QString& sql,
                                                      const QVariant& value, QVariant* before) {
    const qint64 key = c.store(db);
    // The window is kept in the member so the refusal checks can read its result after this helper
    // returns. Opening the next case replaces and destroys the previous window.
    m_window = c.open(db, key);
    // This is read after opening but before the other computer writes, so it is the value the
    // window started from.
    if (before) {
        *before = stored(c, key, c.column);
    }
    {
        // The other connection goes out of scope at the end of this block, before the user
        // accepts, so its statement has already run by the time the window saves.
        std::unique_ptr<Database> other = otherComputer();
        // An UPDATE binds two placeholders (new value, then key), while a DELETE binds only the
        // key. An invalid QVariant selects the one-bind form.
        if (value.isValid()) {
            execSql(*other, sql, {value, key});
        } else {
            execSql(*other, sql, {key});
        }
    }
    typeAndAccept(m_window.get(), c);
    return key;
}

void RecordWindowTest::expectRefusedWhenChanged(const std::vector<RecordWindowCase>& cases) {
    // Pins the exact wording once, so the per-case comparison with RecordChangedText also checks
    // the wording.
    EXPECT_EQ(RecordChangedText(),
              "This record was changed on another computer after you opened it. Your changes "
              "have not been saved: close the window and open the record again.");
    for (const RecordWindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        QVariant before;
        const qint64 key =
            openChangeElsewhereAndAccept(c,
                                         QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                             .arg(c.table, c.otherColumn, c.keyColumn),
                                         c.otherValue, &before);
        // Exactly one prompt is expected: the changed message and nothing else.
        EXPECT_EQ(prompts->texts(), QStringList{RecordChangedText()});
        EXPECT_NE(m_window->result(), QDialog::Accepted);
        EXPECT_EQ(stored(c, key, c.otherColumn).toString(), c.otherValue.toString());
        if (c.column != c.otherColumn) {
            EXPECT_EQ(stored(c, key, c.column), before);
        }
        prompts->clear();
    }
}

void RecordWindowTest::expectRefusedWhenDeleted(const std::vector<RecordWindowCase>& cases) {
    EXPECT_EQ(RecordDeletedText(),
              "This record was deleted on another computer after you opened it. Your changes "
              "have not been saved.");
    for (const RecordWindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        const qint64 key = openChangeElsewhereAndAccept(
            c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {},
            nullptr);
        EXPECT_EQ(prompts->texts(), QStringList{RecordDeletedText()});
        EXPECT_NE(m_window->result(), QDialog::Accepted);
        // For example, key 7 of TrainingActivitiesIR gives the condition "TrainingActivitiesIR =
        // 7".
        EXPECT_EQ(countRows(db, c.table, c.keyColumn + " = " + QString::number(key)), 0);
        prompts->clear();
    }
}

qint64 RecordWindowTest::listChangeElsewhereAndClick(const RecordListCase& c, const QString& sql,
                                                     const QVariant& value, const char* button) {
    const qint64 key = c.store(db);
    std::unique_ptr<QWidget> list = c.open(db, key);
    // An empty sql means no other computer acts, which is the unchanged-delete scenario.
    if (!sql.isEmpty()) {
        std::unique_ptr<Database> other = otherComputer();
        if (value.isValid()) {
            execSql(*other, sql, {value, key});
        } else {
            execSql(*other, sql, {key});
        }
    }
    child<QPushButton>(list.get(), button)->click();
    return key;
}

namespace {
// Builds the raw WHERE text for countRows from the case's key column and number.
QString Where(const RecordListCase& c, qint64 key) {
    return c.keyColumn + " = " + QString::number(key);
}
}  // namespace

void RecordWindowTest::expectListDeleteWhenUnchanged(const std::vector<RecordListCase>& cases) {
    for (const RecordListCase& c : cases) {
        SCOPED_TRACE(c.window);
        // Empty sql and an invalid value mean the list deletes with nobody else in between.
        const qint64 key = listChangeElsewhereAndClick(c, {}, {}, c.remove);
        // Only the two refusal texts are ruled out, because a confirmation question may still be
        // recorded.
        EXPECT_FALSE(prompts->texts().contains(RecordChangedText()));
        EXPECT_FALSE(prompts->texts().contains(RecordDeletedText()));
        EXPECT_EQ(countRows(db, c.table, Where(c, key)), 0);
        prompts->clear();
    }
}

void RecordWindowTest::expectListDeleteRefusedWhenChanged(
    const std::vector<RecordListCase>& cases) {
    for (const RecordListCase& c : cases) {
        SCOPED_TRACE(c.window);
        const qint64 key =
            listChangeElsewhereAndClick(c,
                                        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                            .arg(c.table, c.otherColumn, c.keyColumn),
                                        c.otherValue, c.remove);
        // lastText is used because a confirmation question can come before the refusal.
        EXPECT_EQ(prompts->lastText(), RecordChangedText());
        EXPECT_EQ(countRows(db, c.table, Where(c, key)), 1);
        // Reads the other computer's column straight from the table to show that its change still
        // stands.
        EXPECT_EQ(scalar(db,
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(c.otherColumn, c.table, c.keyColumn),
                         {key})
                      .toString(),
                  c.otherValue.toString());
        prompts->clear();
    }
}

void RecordWindowTest::expectListDeleteSaysDeleted(const std::vector<RecordListCase>& cases) {
    for (const RecordListCase& c : cases) {
        SCOPED_TRACE(c.window);
        const qint64 key = listChangeElsewhereAndClick(
            c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {},
            c.remove);
        EXPECT_EQ(prompts->lastText(), RecordDeletedText());
        EXPECT_EQ(countRows(db, c.table, Where(c, key)), 0);
        prompts->clear();
    }
}

void RecordWindowTest::expectListOpenRefusedWhenDeleted(const std::vector<RecordListCase>& cases) {
    EXPECT_EQ(RecordGoneText(), "This record was deleted on another computer.");
    for (const RecordListCase& c : cases) {
        // Cases whose view is nullptr have no open button and are skipped.
        if (!c.view) {
            continue;
        }
        SCOPED_TRACE(c.window);
        bool opened = false;
        // If any dialog is shown modally, this handler records it and rejects it, so opened
        // reveals whether the record's window was opened.
        prompts->queueModal([&opened](QDialog*) {
            opened = true;
            return int(QDialog::Rejected);
        });
        listChangeElsewhereAndClick(
            c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {}, c.view);
        EXPECT_EQ(prompts->texts(), QStringList{RecordGoneText()});
        EXPECT_FALSE(opened);
        // The handler left unused is run off here so that it does not reach the next case.
        while (prompts->pendingModals() > 0) {
            prompts->runModal(nullptr);
        }
        prompts->clear();
    }
}

}  // namespace kelvo::test
