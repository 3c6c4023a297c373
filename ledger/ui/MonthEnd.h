#pragma once
// "Month End Process": the month-end window, the invoice message dialog and
// the checks shown before a run.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "ledger/MonthEnd.h"

class QPlainTextEdit;
class QTreeWidget;

namespace kelvo {

class Database;
class DateField;

class MonthEnd : public QWidget {
    Q_OBJECT
  public:
    explicit MonthEnd(Database& db, QWidget* parent = nullptr);
    // The run as the Run button starts it: the checks, the question, the
    // backup and the run with its progress, the invoices and the reports.
    // True when the month end ran.
    bool RunMonthEnd();

  private:
    void runClicked();
    void closeWindow();
    // The invoices of the run and the month's reports, each when asked for.
    void offerOutputs(qint64 firstInvoiceIR);
    void OfferMonthEndReports();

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

}  // namespace kelvo
