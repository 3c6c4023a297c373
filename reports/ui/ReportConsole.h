#pragma once
// "Report Console": the reports of the open month and the master-data lists,
// one option per report on four tabs, the invoice date and Print / Preview /
// Close.

#include <QWidget>
#include <functional>
#include <vector>

class QRadioButton;
class QTabWidget;

namespace kelvo {

class Database;
class DateField;

class ReportConsole : public QWidget {
    Q_OBJECT
  public:
    explicit ReportConsole(Database& db, QWidget* parent = nullptr);

    // Opens the owner invoice dialog for the open month with the invoice
    // date text; set by the window that raises the invoices. While unset,
    // "Monthly Invoices" says that it is not available.
    static std::function<void(QWidget* parent, const QString& invoiceDate)> openOwnerInvoices;
    // Opens the horse-and-date dialog for a horse report (see HorseReport);
    // while unset, the horse options say that they are not available.
    static std::function<void(int reportId)> openHorseReports;

    // Prints (true) or previews (false) the chosen report of the visible tab.
    void RunConsoleReport(bool print);

    QTabWidget* tabs() const { return m_tabs; }

  private:
    struct Option {
        int tab;
        QString caption;
        QString definition;  // the catalogue report, or empty for a dialog
        QRadioButton* button = nullptr;
    };
    void addOption(int tab, const QString& caption, const QString& definition);
    void runOption(const Option& option, bool print);

    Database& m_db;
    QTabWidget* m_tabs;
    DateField* m_invoiceDate;
    std::vector<Option> m_options;
};

}  // namespace kelvo
