#pragma once
// "Single Charge to Many Horses": page 1 chooses the horses, page 2 the
// charge; Accept charges every chosen horse and closes.

#include <QDialog>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace kelvo {

class Database;
class EntryFields;
class SelectionList;

class ChargeHorseMany : public QDialog {
    Q_OBJECT
  public:
    explicit ChargeHorseMany(Database& db, QWidget* parent = nullptr);

    // 0 the horses, 1 the charge.
    int page() const;
    // Rows posted by the last Accept.
    int postedCount() const { return m_posted; }

  private:
    void next();
    void back();
    void itemChosen();
    void acceptCharges();
    void showPage(int page);

    Database& m_db;
    int m_posted = 0;
    QStackedWidget* m_pages = nullptr;
    SelectionList* m_horses = nullptr;
    QComboBox* m_item = nullptr;
    EntryFields* m_fields = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselectAll = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_accept = nullptr;
};

}  // namespace kelvo
