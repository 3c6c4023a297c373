#pragma once
// "Horse Partnership": the shares of one horse. It closes only while the
// shares total exactly 100% ("&Close", the close box and Escape alike).

#include <QDialog>

class QLineEdit;

namespace kelvo {

class Database;
class SortableList;

class HorseOwners : public QDialog {
    Q_OBJECT
  public:
    explicit HorseOwners(Database& db, QWidget* parent = nullptr);

    qint64 g_HorseIR = 0;
    QString g_HorseName;

    void InitForm();
    // Closes when the total reads 100; otherwise says so and stays open.
    bool tryClose();

    void reject() override;

  private:
    void refill();
    void edit(qint64 horseOwnerIR);
    void onModify();
    void onDelete();

    Database& m_db;
    SortableList* m_list;
    QLineEdit* m_total;
};

}  // namespace kelvo
