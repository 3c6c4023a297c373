#pragma once
// The open month's invoice of one owner (InvoiceOwner, "Owner Invoice") and of
// one horse (InvoiceHorse, "Horse Invoice"): the rows of the current ledger
// with their total, entries added through the charge and credit windows with
// the owner or horse fixed, rows deleted with their reversal, and on the
// horse side rows reduced pro rata for the days the horse was away.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;
class SortableList;

// What both windows share: the drop-down of owners or horses, the list, its
// total and the add and delete buttons.
class CurrentInvoiceWindow : public QWidget {
    Q_OBJECT
  public:
    SortableList* list() const { return m_list; }
    // Rereads the list of the chosen owner or horse.
    void readList();

  protected:
    enum class Side { Owner, Horse };
    CurrentInvoiceWindow(Database& db, Side side, QWidget* parent);
    // Adds the buttons row (after the window's own fields) and fills the drop-down.
    void finish(const QList<QPushButton*>& extraButtons);

    bool loaded() const { return m_loaded; }
    qint64 chosenKey() const;
    QString chosenName() const;
    // The selected row's key and whether it is a credit; false when none.
    bool selectedRow(qint64* key, bool* credit) const;
    // After the rows are listed (horse side: the pro-rata fields).
    virtual void listed() {}

    Database& m_db;
    QComboBox* m_choice = nullptr;
    SortableList* m_list = nullptr;
    QLabel* m_total = nullptr;

  private:
    void addEntry(bool credit);
    void deleteRow();

    Side m_side;
    bool m_loaded = false;
};

class InvoiceOwner : public CurrentInvoiceWindow {
    Q_OBJECT
  public:
    explicit InvoiceOwner(Database& db, QWidget* parent = nullptr);
};

class InvoiceHorse : public CurrentInvoiceWindow {
    Q_OBJECT
  public:
    explicit InvoiceHorse(Database& db, QWidget* parent = nullptr);
    // The whole-number percentage the window would mark a row with.
    int percent() const { return m_percent; }

  private:
    void listed() override;
    void monthChosen();
    void recompute();
    void markProRata();
    void printInvoice();

    QComboBox* m_month = nullptr;
    QLabel* m_daysIn = nullptr;
    QLineEdit* m_daysAway = nullptr;
    QLineEdit* m_proRata = nullptr;
    int m_percent = 100;
};

}  // namespace kelvo
