#pragma once
// "Owner Interest Charge": starts the interest run.

#include <QDialog>

namespace kelvo {

class Database;

class ProcessInterest : public QDialog {
    Q_OBJECT
  public:
    explicit ProcessInterest(Database& db, QWidget* parent = nullptr);

  private:
    void runProcess();

    Database& m_db;
};

}  // namespace kelvo
