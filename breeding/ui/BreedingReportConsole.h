#pragma once
// The stud's report console: the option window, the selection dialog of the
// seven breeding reports and the two-page dialog of the breeding activities
// chart.

#include <QDialog>

#include "reports/ui/ReportOptionConsole.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace kelvo {

class Database;
class SelectionList;
struct AppContext;

// Offers the mares, foals, owners or stallions of a season and makes the
// chosen report for the rows marked "Yes"; stays open for further reports.
class BreedingReportConsoleSelection : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingReportConsoleSelection(Database& db, QWidget* parent = nullptr);

    // The report to make (1 to 7, see BreedingReport); set before InitForm.
    int g_ReportID = 1;
    // Sets the season to the current year, shapes and fills the list.
    void InitForm();
    // Fills the list again for the season typed.
    void refreshList();

    SelectionList* list() const { return m_list; }
    QLineEdit* seasonField() const { return m_season; }

  private:
    void run(bool print);

    Database& m_db;
    SelectionList* m_list;
    QLineEdit* m_season;
    QWidget* m_seasonLabel;
    QWidget* m_refresh;
};

// "Breeding Activities Report Details": a season, then one of its mares,
// then the month-by-day chart of her breeding activities.
class BreedingReportConsoleOestrus : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingReportConsoleOestrus(Database& db, QWidget* parent = nullptr);

    int page() const;
    void next();  // fills the mares of the season, shows page two
    void back();
    void acceptChart();
    // The chosen breeding record (0: none).
    qint64 chosenRecord() const { return m_record; }

    QLineEdit* seasonField() const { return m_season; }
    QComboBox* mareList() const { return m_mare; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Database& m_db;
    QStackedWidget* m_pages;
    QLineEdit* m_season;
    QComboBox* m_mare;
    qint64 m_record = 0;
};

// The "Breeding Report Console" window.
class BreedingReportConsole : public ReportOptionConsole {
    Q_OBJECT
  public:
    explicit BreedingReportConsole(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace kelvo
