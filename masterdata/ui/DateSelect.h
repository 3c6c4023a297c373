#pragma once
// "Select Arrival Date": records the first arrival of a horse just added.
// The caller sets g_HorseID and shows the dialog modally; "&OK" logs the
// arrival, the close box records nothing.

#include <QDialog>

namespace kelvo {

class Database;
class DateField;

class DateSelect : public QDialog {
    Q_OBJECT
  public:
    explicit DateSelect(Database& db, QWidget* parent = nullptr);

    qint64 g_HorseID = 0;

  private:
    void onOK();

    Database& m_db;
    DateField* m_date;
};

}  // namespace kelvo
