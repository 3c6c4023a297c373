#pragma once
// A horse's arrival and departure history. The caller sets g_HorseIR and the
// caption, runs InitForm and shows the dialog modally. The log alternates:
// after an arrival only a departure can be added, otherwise only an arrival.

#include <QDialog>

#include "db/RecordStamp.h"

class QPushButton;

namespace kelvo {

class Database;
class DateField;
class SortableList;

class HorseArrivals : public QDialog {
    Q_OBJECT
  public:
    explicit HorseArrivals(Database& db, QWidget* parent = nullptr);

    qint64 g_HorseIR = 0;

    void InitForm();
    // Whether the last entry of the log (by date, then key) is an arrival.
    bool lastIsArrival() const { return m_lastArrival; }

  private:
    void refill();
    void add(bool arrival);
    void onDelete();

    Database& m_db;
    SortableList* m_list;
    DateField* m_date;
    QPushButton* m_addArrival;
    QPushButton* m_addDeparture;
    qint64 m_lastKey = 0;
    bool m_lastArrival = false;
    RecordStamp m_lastListed;  // the last entry as listed
};

}  // namespace kelvo
