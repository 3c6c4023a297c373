#pragma once
// "General Ledger": the price list of charge items with search, owner and
// horse entries, view, modify and delete (items 1 to 3 are never deleted).

#include <QWidget>

namespace kelvo {

class Database;
class SearchBox;
class SortableList;

class GL : public QWidget {
    Q_OBJECT
  public:
    explicit GL(Database& db, QWidget* parent = nullptr);

    // Fills the list from the database, keeping the selected item.
    void fill();

  private:
    qint64 selectedItem();
    void add(bool ownerCharge);
    void open(bool modify);
    void onDelete();

    Database& m_db;
    SortableList* m_list;
    SearchBox* m_search;
};

}  // namespace kelvo
