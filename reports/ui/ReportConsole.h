#pragma once
// "Report Console": the reports of the open month and the master-data lists,
// one option per report on four tabs, the invoice date and Print / Preview /
// Close.

#include <QWidget>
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

    // Prints (true) or previews (false) the chosen report of the visible tab.
    void RunConsoleReport(bool print);

    QTabWidget* tabs() const { return m_tabs; }

  private:
    // What an option opens: a catalogue report made at once, or a dialog.
    enum class Opens {
        Report,
        OwnerInvoices,
        SelectedCharges,
        MailingList,
        PartnershipByOwners,
        PartnershipByHorses,
        HorseReport,
    };
    struct Option {
        int tab;
        QString caption;
        Opens opens;
        QString definition;   // Report: the catalogue report
        int horseReport = 0;  // HorseReport: the report of the horse-and-date dialog
        QRadioButton* button = nullptr;
    };
    void addOption(int tab, const QString& caption, Opens opens, const QString& definition = {},
                   int horseReport = 0);
    void runOption(const Option& option, bool print);
    void runReport(const Option& option, bool print);

    Database& m_db;
    QTabWidget* m_tabs;
    DateField* m_invoiceDate;
    std::vector<Option> m_options;
};

}  // namespace kelvo
