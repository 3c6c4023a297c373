#pragma once
// "Bank Statement" (Debtors menu): imports a statement, lists the lines that
// wait to be posted with the owner proposed for each and why, and posts the
// accepted ones as receipts. Keyboard-fast: in the list Enter accepts the
// line and moves to the next, Space toggles acceptance, Delete toggles
// ignoring it; the owner picker below the list finds an owner as one types.

#include <QDialog>
#include <vector>

#include "bank/BankLines.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvo {

class Database;

class BankStatement : public QDialog {
    Q_OBJECT
  public:
    explicit BankStatement(Database& db, QWidget* parent = nullptr);

    // Reads a statement file into the stored lines and lists them again;
    // false when it was refused (the message was shown).
    bool importFile(const QString& path);
    void reload();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Mark { None, Accepted, Ignored };
    struct Row {
        BankLine line;
        qint64 ownerId = 0;
        Mark mark = Mark::None;
    };
    void fillRow(int row);
    void updateTotals();
    void currentRowChanged();
    void ownerPicked();
    void toggle(int row, Mark mark);
    void postReceipts();
    void chooseAndImport();

    Database& m_db;
    std::vector<Row> m_rows;
    std::vector<std::pair<qint64, QString>> m_owners;
    QTableWidget* m_grid = nullptr;
    QComboBox* m_owner = nullptr;
    QComboBox* m_bankAccount = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_post = nullptr;
    bool m_filling = false;
};

}  // namespace kelvo
