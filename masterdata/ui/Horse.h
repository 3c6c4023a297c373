#pragma once
// "Horses": the list of horses with search, the adding sequence, details,
// delete, arrivals and departures, partnership and the doors to the horse's
// health records.

#include <QWidget>

class QPushButton;

namespace kelvo {

struct AppContext;
class CountLabel;
class Database;
class SearchBox;
class SortableList;

class Horse : public QWidget {
    Q_OBJECT
  public:
    // ctx (may be nullptr) is handed to the windows opened through the doors.
    explicit Horse(Database& db, AppContext* ctx = nullptr, QWidget* parent = nullptr);

    // Fills the list from the database, keeping the selected horse.
    void fill();

  private:
    // The selected horse's key (and name), or 0 after "First select a Horse!".
    // The current row's horse (0 after "First select ..."); toOpen: also 0,
    // after saying so, when another computer deleted it since the list was
    // filled.
    qint64 selectedHorse(QString* name = nullptr, bool toOpen = true);
    void onAdd();
    void onView();
    void onModify();
    void onDelete();
    void onArrivals();
    void openDoor(int door);

    Database& m_db;
    AppContext* m_ctx;
    SortableList* m_list;
    SearchBox* m_search;
    CountLabel* m_count;
};

}  // namespace kelvo
