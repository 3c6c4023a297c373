#pragma once
// "Owner Interest Charge": starts the interest run with the date its rows bear.

#include <QDialog>

namespace kelvo {

class Database;
class DateField;

class ProcessInterest : public QDialog {
    Q_OBJECT
  public:
    explicit ProcessInterest(Database& db, QWidget* parent = nullptr);

  private:
    void runProcess();

    Database& m_db;
    DateField* m_date = nullptr;
};

}  // namespace kelvo
