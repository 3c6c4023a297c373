#pragma once
// "Accounting Report History Console": the reports of the closed months over
// a date range typed as From and To (both included): the stored invoices
// printed again, the VAT report and the ten journals, and the selected
// charges of open and closed months.

#include <QWidget>
#include <functional>
#include <vector>

class QRadioButton;
class QTabWidget;

namespace kelvo {

class Database;
class DateField;

class AccountingHistoryConsole : public QWidget {
    Q_OBJECT
  public:
    explicit AccountingHistoryConsole(Database& db, QWidget* parent = nullptr);

    // Prints (true) or previews (false) the chosen report of the visible tab.
    void RunConsoleReport(bool print);

    QTabWidget* tabs() const { return m_tabs; }
    DateField* fromField() const { return m_from; }
    DateField* toField() const { return m_to; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Option {
        int tab;
        QString caption;
        QString definition;  // a closed-month journal's layout, or empty
        QRadioButton* button = nullptr;
    };
    void addOption(int tab, const QString& caption, const QString& definition);
    void runOption(const Option& option, bool print);

    Database& m_db;
    QTabWidget* m_tabs;
    DateField* m_from;
    DateField* m_to;
    std::vector<Option> m_options;
};

}  // namespace kelvo
