#pragma once
// The catalogue of training activities: the list (TrainingActivities, a child
// window) and one activity with its default charge item
// (TrainingActivitiesDetails).

#include <QDialog>
#include <QWidget>

#include "db/RecordStamp.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;
class SortableList;

class TrainingActivities : public QWidget {
    Q_OBJECT
  public:
    explicit TrainingActivities(Database& db, QWidget* parent = nullptr);
    // Loads the list, keeping the selected activity.
    void fill();

  private:
    void open(int mode);
    void onDelete();

    Database& m_db;
    SortableList* m_list;
};

class TrainingActivitiesDetails : public QDialog {
    Q_OBJECT
  public:
    explicit TrainingActivitiesDetails(Database& db, QWidget* parent = nullptr);
    int g_DetailView = 1;  // 1 add, 2 view, 3 modify
    qint64 g_TrainingActivitiesIR = 0;

    void InitForm();

  private:
    void itemChosen();
    void onAccept();

    Database& m_db;
    QLineEdit* m_description;
    QCheckBox* m_defaultCharge;
    QGroupBox* m_frame;
    QComboBox* m_item;
    QLineEdit* m_amount;
    QCheckBox* m_vat;
    QCheckBox* m_discountable;
    QCheckBox* m_monthly;
    QPushButton* m_accept;
    // The activity as the window read it; the save stores nothing when
    // another computer changed it since.
    RecordStamp m_loaded;
};

}  // namespace kelvo
