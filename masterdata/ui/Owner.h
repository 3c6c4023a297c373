#pragma once
// "Owners": the list of owners with search, add, view, modify and delete.

#include <QWidget>

namespace kelvo {

class CountLabel;
class Database;
class SearchBox;
class SortableList;

class Owner : public QWidget {
    Q_OBJECT
  public:
    explicit Owner(Database& db, QWidget* parent = nullptr);

    // Fills the list from the database, keeping the selected owner.
    void fill();

  private:
    // The current row's owner (0 after "First select ..."); toOpen: also 0,
    // after saying so, when another computer deleted it since the list was
    // filled.
    qint64 selectedOwner(bool toOpen = true);
    void onAdd();
    void onView();
    void onModify();
    void onDelete();

    Database& m_db;
    SortableList* m_list;
    SearchBox* m_search;
    CountLabel* m_count;
};

}  // namespace kelvo
