#pragma once
// "Recurring Charges for All Horses": raises last month's monthly horse
// charges again with the date entered.

#include <QDialog>

namespace kelvo {

class Database;
class DateField;

class HorseRecurring : public QDialog {
    Q_OBJECT
  public:
    explicit HorseRecurring(Database& db, QWidget* parent = nullptr);

  private:
    void runProcess();

    Database& m_db;
    DateField* m_date = nullptr;
};

}  // namespace kelvo
