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
    qint64 selectedOwner();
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
