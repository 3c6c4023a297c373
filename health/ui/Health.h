#pragma once
// "Health : <kind>": the treatments of one kind with their repeat intervals,
// and "HealthDetails", the dialog of one treatment (1 add, 2 modify, 3 view).

#include <QDialog>

#include "health/Health.h"
#include "health/ui/HealthWidgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kelvo {

class Database;
class EntryFields;

class Health : public HealthListWindow {
    Q_OBJECT
  public:
    Health(Database& db, HealthKind kind, QWidget* parent = nullptr);
    HealthKind kind() const { return m_kind; }
    // Shows the treatments of another kind (the caption follows).
    void showKind(HealthKind kind);

  protected:
    void fillRows() override;
    void addRecord() override;
    void viewRecord(qint64 key) override;
    void modifyRecord(qint64 key) override;
    void deleteRecord(qint64 key) override;

  private:
    void openDetails(int mode, qint64 key);
    HealthKind m_kind;
};

class HealthDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kModify = 2;
    static constexpr int kView = 3;

    HealthDetails(Database& db, HealthKind kind, QWidget* parent = nullptr);

    QString g_strTableName;
    int g_DetailView = kAdd;
    qint64 g_IR = 0;

    void InitForm();

  private:
    void itemChosen();
    void onAccept();

    Database& m_db;
    HealthKind m_kind;
    QLineEdit* m_description;
    QLineEdit* m_frequency;
    QComboBox* m_unit;
    QCheckBox* m_defaultCharge;
    QGroupBox* m_frame;
    QComboBox* m_item;
    EntryFields* m_itemFields;
    QPushButton* m_accept;
    // The treatment as the window read it; the save stores nothing when
    // another computer changed it since.
    RecordStamp m_loaded;
};

}  // namespace kelvo
