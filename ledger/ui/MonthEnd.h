#pragma once
// "Month End Process": the month-end window, the invoice message dialog and
// the checks shown before a run.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "ledger/MonthEnd.h"
#include "ledger/MonthEndPrintouts.h"

class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;

namespace kelvo {

class Database;
class DateField;

class MonthEnd : public QWidget {
    Q_OBJECT
  public:
    explicit MonthEnd(Database& db, QWidget* parent = nullptr);
    // The run as the Run button starts it: the checks, the printouts to
    // make, the question, then the backup and the run with its progress
    // (which makes the printouts and asks nothing), then the invoices and
    // the reports.
    // True when the month end ran.
    bool RunMonthEnd();

  private:
    void runClicked();
    void closeWindow();
    // The printouts made inside the run, shown and printed after it.
    void showOutputs(MonthEndDocuments documents);

    Database& m_db;
    DateField* m_date;
};

// The modal dialog that edits the message every invoice prints.
class ModifyInvoiceMessage : public QDialog {
    Q_OBJECT
  public:
    explicit ModifyInvoiceMessage(Database& db, QWidget* parent = nullptr);

  private:
    void save();
    Database& m_db;
    QPlainTextEdit* m_text;
};

// The checks before a run, each with its count; a check opens to show its
// rows. Accepted: go on with the run.
class MonthEndChecklistDialog : public QDialog {
    Q_OBJECT
  public:
    MonthEndChecklistDialog(const std::vector<MonthEndCheck>& checks, QWidget* parent = nullptr);
};

// The printouts of a month end, one tick each, asked before the run.
// Accepted: go on with the run.
class MonthEndPrintoutsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MonthEndPrintoutsDialog(QWidget* parent = nullptr);
    MonthEndPrintouts printouts() const;

  private:
    QCheckBox* m_invoices;
    QCheckBox* m_headings;
    std::vector<QCheckBox*> m_reports;
};

}  // namespace kelvo
