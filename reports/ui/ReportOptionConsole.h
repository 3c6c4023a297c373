#pragma once
// A report console window: a column of report options (the first chosen at
// start), "&Next" to make the chosen one and "&Close" (also Escape).

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QDate;
class QKeyEvent;
class QPushButton;
class QRadioButton;

namespace kelvo {

class DateField;

// The object name of a console's report option: "opt" and its caption's
// letters and digits ("Vat Report" -> "optVatReport").
QString ReportOptionObjectName(const QString& caption);

// For a console's keyPressEvent: Escape closes it (returns true).
bool CloseConsoleOnEscape(QWidget* console, QKeyEvent* event);
// A console's date box: object name (its calendar button: name + "Picker"),
// a required yyyy/mm/dd date of 10 characters, sized to it, showing start.
void SetUpConsoleDate(DateField* field, const char* name, const QDate& start);
// A console button (no default button: Enter walks fields) added to row.
QPushButton* AddConsoleButton(QWidget* console, QBoxLayout* row, const char* name,
                              const char* caption);

class ReportOptionConsole : public QWidget {
    Q_OBJECT
  public:
    // options: (object name, caption) of each option, top to bottom.
    ReportOptionConsole(const QString& objectName, const QString& title,
                        const std::vector<std::pair<const char*, QString>>& options,
                        QWidget* parent = nullptr);

    // Index of the chosen option (0 = the first).
    int chosenOption() const;
    void chooseOption(int index);
    // What Next does with the chosen option.
    std::function<void(int option)> onNext;
    void next();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QList<QRadioButton*> m_options;
};

}  // namespace kelvo
