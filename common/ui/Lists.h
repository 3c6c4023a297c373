#pragma once
// The list view every list window uses, the search box, and the Yes/No
// selection list of the many-horse and report windows.

#include <QColor>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

class QLineEdit;
class QPushButton;

namespace kelvo {

// Sets the text colour of a row and of every one of its cells.
void ColourListRow(QTreeWidgetItem* row, const QColor& colour);

// A report-style list: one row per record, the record's key kept with the row
// (Qt::UserRole of column 0). Clicking a heading sorts by that column's text,
// ascending and descending by turns; emptying the list (to fill it again)
// drops the sort and its arrow. A double click emits rowActivated.
class SortableList : public QTreeWidget {
    Q_OBJECT
  public:
    explicit SortableList(QWidget* parent = nullptr);

    void setColumns(const QStringList& headings);
    QTreeWidgetItem* addRow(const QStringList& cells, const QVariant& key = {});
    int count() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int i) const { return topLevelItem(i); }
    static QVariant rowKey(const QTreeWidgetItem* row);
    // Key of the current row; invalid when nothing is selected.
    QVariant selectedKey() const;
    // Selects the row with this key; false when there is none.
    bool selectKey(const QVariant& key);
    // Sorts by a column's text, as a click on its heading would.
    void sortByColumnText(int column, Qt::SortOrder order);
    void clickHeading(int column);
    // Texts of one column, top to bottom (tests and reports).
    QStringList columnTexts(int column) const;
    // Sizes every column to its heading and its widest cell and makes the
    // list at least as wide as its columns (up to maxWidth), so that nothing
    // is cut off and no sideways scroll bar is needed.
    void fitColumnsToContents(int maxWidth = 1000);
    // The width the columns, the frame and the vertical scroll bar need.
    int widthForColumns() const;
    // Makes the list at least tall enough for this many rows and its headings.
    void setMinimumRows(int rows);

    // The search of the list windows: sorts by column ascending, then selects
    // the first row whose text begins with the trimmed search text (both in
    // capitals). An empty search selects the first row. Returns false when
    // nothing matched.
    bool searchPrefix(int column, const QString& text);

  signals:
    void rowActivated(QTreeWidgetItem* row);

  private:
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// "Search Data :-" with a text field (txtSearch) and "&Search" (btnSearch)
// bound to a list column; no match shows "No match found", titled
// "Search Text Not Found".
class SearchBox : public QWidget {
    Q_OBJECT
  public:
    SearchBox(SortableList* list, int column, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QPushButton* button() const { return m_button; }
    void setColumn(int column) { m_column = column; }
    bool search();

  private:
    SortableList* m_list;
    int m_column;
    QLineEdit* m_field;
    QPushButton* m_button;
};

// "Number of Horses:" and the count, kept up to date by the window.
class CountLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CountLabel(const QString& caption, QWidget* parent = nullptr);
    void setCount(int n);

  private:
    QString m_caption;
};

// A multiple-choice list: the last column is "Selected", "Yes" (row in blue)
// or "No" (black); a click toggles it.
class SelectionList : public SortableList {
    Q_OBJECT
  public:
    explicit SelectionList(QWidget* parent = nullptr);

    // Headings without "Selected": it is added as the last column.
    void setColumns(const QStringList& headings);
    QTreeWidgetItem* addRow(const QStringList& cells, const QVariant& key = {},
                            bool selected = false);
    int selectedColumn() const { return columnCount() - 1; }

    bool isSelected(const QTreeWidgetItem* row) const;
    void setSelected(QTreeWidgetItem* row, bool selected);
    void toggle(QTreeWidgetItem* row);
    // "Select All" / "Deselect All".
    void selectAllRows();
    void deselectAllRows();
    // Selects exactly the rows whose column text equals value (e.g. the
    // "Active" column "Yes" for Select All Active).
    void selectWhere(int column, const QString& value);
    // Sets to "Yes" the rows whose column text equals value and leaves the
    // others as they are (Select All Active keeps inactive rows chosen).
    void addWhere(int column, const QString& value);
    // Keys of the selected rows, in list order.
    QList<qint64> selectedKeys() const;
    int selectedCount() const;
    // The selected keys joined with commas for an IN list ("" when none).
    QString joinedKeys() const;

    static QColor selectedColour() { return QColor(Qt::blue); }

  protected:
    // Space toggles the current row, as a click does.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kelvo
