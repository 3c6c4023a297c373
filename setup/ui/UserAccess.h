#pragma once
// "Users and Access Rights": the list of users with their rights.

#include <QWidget>

namespace kelvo {

class Database;
class SortableList;

class UserAccess : public QWidget {
    Q_OBJECT
  public:
    explicit UserAccess(Database& db, QWidget* parent = nullptr);

    // Fills the list again from the database, keeping the selected user.
    void fill();

  private:
    // The selected user's key, or 0 after "First select a User!".
    qint64 selectedUser();
    void onAdd();
    void onModify();
    void onDelete();
    void onSetPassword();

    Database& m_db;
    SortableList* m_list;
};

}  // namespace kelvo
