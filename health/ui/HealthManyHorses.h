#pragma once
// "Horse Health Details": one treatment for many horses, on three pages (the
// horses and the kind, the treatment, the charge). Accept writes a record
// for every chosen horse and, with "Charge ?", a charge on each, then closes.

#include <QWidget>
#include <vector>

#include "health/Health.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kelvo {

class Database;
class DateField;
class HealthChargePage;
class SelectionList;

class HealthManyHorses : public QWidget {
    Q_OBJECT
  public:
    explicit HealthManyHorses(Database& db, QWidget* parent = nullptr);

    // 0 the horses, 1 the treatment, 2 the charge.
    int page() const;
    // Records written by the last Accept.
    int writtenCount() const { return m_written; }

  private:
    HealthKind chosenKind() const;
    void showPage(int page);
    void next();
    void back();
    void treatmentChosen();
    void acceptRecords();

    Database& m_db;
    int m_written = 0;
    QStackedWidget* m_pages;
    SelectionList* m_horses;
    QComboBox* m_kind;
    QComboBox* m_treatment;
    DateField* m_date;
    QPlainTextEdit* m_notes;
    HealthChargePage* m_charge;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_accept;
    std::vector<Treatment> m_treatments;
    HealthKind m_loadedKind = HealthKind::Farrier;
};

}  // namespace kelvo
