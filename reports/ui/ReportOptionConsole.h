#pragma once
// A report console window: a column of report options (the first chosen at
// start), "&Next" to make the chosen one and "&Close" (also Escape).

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QRadioButton;

namespace kelvo {

// The object name of a console's report option: "opt" and its caption's
// letters and digits ("Vat Report" -> "optVatReport").
QString ReportOptionObjectName(const QString& caption);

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
