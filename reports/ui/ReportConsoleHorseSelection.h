#pragma once
// "Horses": the horse selection report in two pages, the criteria first,
// then the placement of up to four columns and the report's heading.

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvo {

class Database;
class DateField;
struct HorseSelectionCriteria;

class ReportConsoleHorseSelection : public QWidget {
    Q_OBJECT
  public:
    explicit ReportConsoleHorseSelection(Database& db, QWidget* parent = nullptr);

    // The column headings of the last run ("  " where no field is placed).
    QString Column1Heading = QStringLiteral("  ");
    QString Column2Heading = QStringLiteral("  ");
    QString Column3Heading = QStringLiteral("  ");
    QString Column4Heading = QStringLiteral("  ");

    // Places the fields, checks the criteria and prints (true) or previews
    // (false) the report; a message and no report when something is wrong.
    void RunReport(bool print);
    void showPage(int page);  // 0 the criteria, 1 the columns
    int currentPage() const;
    HorseSelectionCriteria criteria() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLineEdit* addText(QGridLayout* grid, int row, const char* caption, const char* name,
                       int length);

    Database& m_db;
    QStackedWidget* m_pages;
    QLineEdit* m_name;
    QLineEdit* m_sire;
    QLineEdit* m_dam;
    QLineEdit* m_damSire;
    QLineEdit* m_year;
    QLineEdit* m_district;
    QLineEdit* m_breeder;
    QLineEdit* m_location;
    QComboBox* m_colour;
    QComboBox* m_gender;
    QCheckBox* m_dobRange;
    DateField* m_dobFrom;
    DateField* m_dobTo;
    QComboBox* m_status;
    std::array<QLineEdit*, 10> m_positions{};  // in the order of HorseSelectionFields()
    QLineEdit* m_heading;
    QPushButton* m_next;
    QPushButton* m_back;
    QPushButton* m_print;
    QPushButton* m_preview;
};

}  // namespace kelvo
