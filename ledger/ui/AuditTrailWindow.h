#pragma once
// "Audit Trail": who changed the money, and when. Filters by dates, user,
// owner, horse and kind; the list can be written as a CSV file.

#include <QDialog>
#include <optional>
#include <vector>

#include "common/Audit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kelvo {

class Database;

class AuditTrailWindow : public QDialog {
    Q_OBJECT
  public:
    // ownerId / horseId open the history of that record.
    explicit AuditTrailWindow(Database& db, QWidget* parent = nullptr, qint64 ownerId = 0,
                              qint64 horseId = 0);

    // Shows the rows the filter lets through; false (with a message naming
    // the field) when the filter is not valid.
    bool showRows();

  private:
    void exportCsv();
    std::optional<AuditFilter> filter();

    Database& m_db;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QComboBox* m_user = nullptr;
    QComboBox* m_owner = nullptr;
    QComboBox* m_horse = nullptr;
    QComboBox* m_kind = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    std::vector<AuditRow> m_rows;
};

}  // namespace kelvo
