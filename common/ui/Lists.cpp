/*
 * Turns a tree widget into a flat, sortable list that keeps a key on each row, with a prefix
 * search box, a count label and a multiple-choice variant. Rows are TextItems, so every sort
 * compares cell text. SortableList remembers the last sorted column and order so heading clicks
 * can alternate, and the header arrow tells whether that memory still holds. SelectionList keeps
 * each row's choice as the text of an extra last column, so isSelected, selectedKeys and
 * joinedKeys read that text and not Qt's selection.
 */
#include "common/ui/Lists.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "common/ui/Prompter.h"

namespace kelvo {

namespace {
constexpr int kKeyRole = Qt::UserRole;

// Rows compare by text only, whatever the column holds.
class TextItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // Plain, case-sensitive QString order, so numbers sort as text: "10" comes before "9".
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column) < other.text(column);
    }
};
}  // namespace

void ColourListRow(QTreeWidgetItem* row, const QColor& colour) {
    for (int c = 0; c < row->columnCount(); ++c) {
        row->setForeground(c, colour);
    }
}

SortableList::SortableList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    // Sorting is done by clickHeading; QTreeWidget's own sorting is never enabled here.
    connect(header(), &QHeaderView::sectionClicked, this, &SortableList::clickHeading);
    // Rows filled again come in the order they are added: no arrow may claim
    // another order (the next click on a heading sorts ascending again).
    QHeaderView* headings = header();
    // clear() resets the model, which hides the arrow, so clickHeading treats the next click as a
    // click on an unsorted list.
    connect(model(), &QAbstractItemModel::modelReset, headings,
            [headings] { headings->setSortIndicatorShown(false); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { emit rowActivated(item); });
}

void SortableList::setColumns(const QStringList& headings) {
    clear();
    setColumnCount(int(headings.size()));
    setHeaderLabels(headings);
    // Forgets the sort column so the next heading click sorts ascending.
    m_sortColumn = -1;
}

QTreeWidgetItem* SortableList::addRow(const QStringList& cells, const QVariant& key) {
    auto* item = new TextItem(this, cells);
    // Stored in column 0 under Qt::UserRole, where rowKey reads it.
    item->setData(0, kKeyRole, key);
    return item;
}

QVariant SortableList::rowKey(const QTreeWidgetItem* row) {
    return row ? row->data(0, kKeyRole) : QVariant();
}

QVariant SortableList::selectedKey() const {
    QTreeWidgetItem* item = currentItem();
    // With no current item, the first selected item is used.
    if (!item) {
        const QList<QTreeWidgetItem*> sel = selectedItems();
        item = sel.isEmpty() ? nullptr : sel.first();
    }
    return rowKey(item);
}

bool SortableList::selectKey(const QVariant& key) {
    for (int i = 0; i < count(); ++i) {
        // Linear search by QVariant equality; the first row with the key wins.
        if (rowKey(row(i)) == key) {
            setCurrentItem(row(i));
            scrollToItem(row(i));
            return true;
        }
    }
    return false;
}

void SortableList::sortByColumnText(int column, Qt::SortOrder order) {
    // Remembered for clickHeading's alternation.
    m_sortColumn = column;
    m_sortOrder = order;
    sortItems(column, order);
    header()->setSortIndicator(column, order);
    header()->setSortIndicatorShown(true);
}

void SortableList::clickHeading(int column) {
    // The arrow shows the order the rows are in; without it they are unsorted.
    const bool sorted = header()->isSortIndicatorShown() && column == m_sortColumn;
    const Qt::SortOrder order =
        (sorted && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortByColumnText(column, order);
}

QStringList SortableList::columnTexts(int column) const {
    QStringList out;
    for (int i = 0; i < count(); ++i) {
        out << row(i)->text(column);
    }
    return out;
}

void SortableList::fitColumnsToContents(int maxWidth) {
    for (int c = 0; c < columnCount(); ++c) {
        resizeColumnToContents(c);
    }
    // Columns are sized first, so widthForColumns sees their new widths.
    setMinimumWidth(std::min(widthForColumns(), maxWidth));
}

int SortableList::widthForColumns() const {
    int width = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // The last column stretches; its own need is what it takes at least.
        width += c == columnCount() - 1
                     ? std::max(sizeHintForColumn(c), header()->sectionSizeHint(c))
                     : columnWidth(c);
    }
    // Adds the frame on both sides, room for a vertical scroll bar whether or not one shows, and 4
    // pixels of slack. With columns of 300, a frame of 1 and a 16-pixel bar, the result is 322.
    return width + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void SortableList::setMinimumRows(int rows) {
    // A row of text as the list draws it, whether or not it holds rows yet.
    const int rowHeight = count() > 0 ? std::max(sizeHintForRow(0), fontMetrics().height())
                                      : fontMetrics().height() + 4;
    // 10 rows of 20 pixels, a 24-pixel header and a frame of 1 give 200 + 24 + 2 + 2 = 228.
    setMinimumHeight(rows * rowHeight + header()->sizeHint().height() + 2 * frameWidth() + 2);
}

bool SortableList::searchPrefix(int column, const QString& text) {
    // Sorts even when the list is empty or nothing matches, so the list always ends up ascending
    // on this column.
    sortByColumnText(column, Qt::AscendingOrder);
    if (count() == 0) {
        return false;
    }
    // Blanks around the search text are no part of it (names are stored trimmed).
    const QString wanted = text.trimmed().toUpper();
    const int length = int(wanted.size());
    if (length == 0) {
        setCurrentItem(row(0));
        scrollToItem(row(0));
        return true;
    }
    for (int i = 0; i < count(); ++i) {
        // Compared in capitals, so "smi" finds "Smith". A search text longer than the cell never
        // matches, because left() returns the whole cell.
        if (row(i)->text(column).left(length).toUpper() == wanted) {
            setCurrentItem(row(i));
            scrollToItem(row(i), QAbstractItemView::PositionAtTop);
            return true;
        }
    }
    return false;
}

SearchBox::SearchBox(SortableList* list, int column, QWidget* parent)
    : QWidget(parent), m_list(list), m_column(column) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Search Data :-"));
    label->setObjectName(QStringLiteral("lblSearch"));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("txtSearch"));
    m_button = new QPushButton(QStringLiteral("&Search"));
    m_button->setObjectName(QStringLiteral("btnSearch"));
    // The label's mnemonic moves the focus to the search field.
    label->setBuddy(m_field);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SearchBox::search);
    connect(m_field, &QLineEdit::returnPressed, this, &SearchBox::search);
}

bool SearchBox::search() {
    if (m_list->searchPrefix(m_column, m_field->text())) {
        // On a match the focus moves to the list, so the found row can be used from the keyboard.
        m_list->setFocus();
        return true;
    }
    prompter().info(window(), QStringLiteral("No match found"),
                    QStringLiteral("Search Text Not Found"));
    return false;
}

CountLabel::CountLabel(const QString& caption, QWidget* parent)
    : QLabel(parent), m_caption(caption) {
    // Shows the caption with 0 at once.
    setCount(0);
}

void CountLabel::setCount(int n) {
    setText(m_caption + QLatin1Char(' ') + QString::number(n));
}

SelectionList::SelectionList(QWidget* parent) : SortableList(parent) {
    // Qt's own selection is turned off; the Selected column holds the only choice state.
    setSelectionMode(QAbstractItemView::NoSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { toggle(item); });
}

void SelectionList::setColumns(const QStringList& headings) {
    SortableList::setColumns(QStringList(headings) << QStringLiteral("Selected"));
}

QTreeWidgetItem* SelectionList::addRow(const QStringList& cells, const QVariant& key,
                                       bool selected) {
    QStringList all = cells;
    // Short rows are padded so the Yes/No cell lands in the last column. With three headings plus
    // Selected, selectedColumn is 3, and a row of two cells gets one blank cell and then the
    // Selected cell.
    while (all.size() < selectedColumn()) {
        all << QString();
    }
    all << QString();
    QTreeWidgetItem* item = SortableList::addRow(all, key);
    setSelected(item, selected);
    return item;
}

bool SelectionList::isSelected(const QTreeWidgetItem* row) const {
    // Only the exact text "Yes" counts as selected.
    return row && row->text(selectedColumn()) == QLatin1String("Yes");
}

void SelectionList::setSelected(QTreeWidgetItem* row, bool selected) {
    if (!row) {
        return;
    }
    row->setText(selectedColumn(), selected ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Unselected rows are set to black, not to the palette's text colour.
    ColourListRow(row, selected ? selectedColour() : QColor(Qt::black));
}

void SelectionList::toggle(QTreeWidgetItem* row) {
    setSelected(row, !isSelected(row));
}

void SelectionList::keyPressEvent(QKeyEvent* event) {
    // Only a plain Space with a current row toggles; anything else goes to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentItem()) {
        toggle(currentItem());
        return;
    }
    SortableList::keyPressEvent(event);
}

void SelectionList::selectAllRows() {
    for (int i = 0; i < count(); ++i) {
        setSelected(row(i), true);
    }
}

void SelectionList::deselectAllRows() {
    for (int i = 0; i < count(); ++i) {
        setSelected(row(i), false);
    }
}

void SelectionList::selectWhere(int column, const QString& value) {
    for (int i = 0; i < count(); ++i) {
        // Every row is set, so rows that do not match are deselected.
        setSelected(row(i), row(i)->text(column) == value);
    }
}

void SelectionList::addWhere(int column, const QString& value) {
    for (int i = 0; i < count(); ++i) {
        if (row(i)->text(column) == value) {
            setSelected(row(i), true);
        }
    }
}

QList<qint64> SelectionList::selectedKeys() const {
    QList<qint64> keys;
    for (int i = 0; i < count(); ++i) {
        if (isSelected(row(i))) {
            keys << rowKey(row(i)).toLongLong();
        }
    }
    return keys;
}

int SelectionList::selectedCount() const {
    // Builds the whole key list on each call.
    return int(selectedKeys().size());
}

QString SelectionList::joinedKeys() const {
    QStringList parts;
    for (qint64 k : selectedKeys()) {
        parts << QString::number(k);
    }
    // Keys 4, 9 and 12 give "4,9,12".
    return parts.join(QLatin1Char(','));
}

}  // namespace kelvo
