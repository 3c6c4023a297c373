#pragma once
// "Select Owners and Raise Invoice": the owners to invoice, the message every
// invoice prints, and raising (printing or previewing) the invoices with or
// without the company heading, or exporting them for sending.
//
// Current month (g_CurrentMonth): the invoices are built from the open
// month's ledger. History: the stored month-end invoices of the chosen
// owners dated from g_strFrom to g_strTo are printed again.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kelvo {

class Database;
class SelectionList;

class ReportConsoleOwner : public QDialog {
    Q_OBJECT
  public:
    explicit ReportConsoleOwner(Database& db, QWidget* parent = nullptr);

    bool g_CurrentMonth = true;
    bool g_Heading = true;
    QString g_Date;         // the invoice date, yyyy/mm/dd (today when empty)
    bool blnPrint = false;  // print (true) or preview the invoices
    QString g_strFrom;      // history: the period of the invoice dates
    QString g_strTo;

    // Shows or hides "Export Invoices" by g_CurrentMonth; call after setting it.
    void InitForm();
    void RaiseInvoices();
    void ExportInvoices();

    SelectionList* list() const { return m_list; }
    // The folder that holds the exporter (tests point it elsewhere).
    static void setExporterFolderForTesting(const QString& folder);

  private:
    bool storeMessage();

    Database& m_db;
    SelectionList* m_list;
    QPlainTextEdit* m_message;
    QPushButton* m_export;
};

}  // namespace kelvo
