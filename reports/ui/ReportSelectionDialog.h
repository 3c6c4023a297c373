#pragma once
// The selection dialogs of the report consoles: a Yes/No list of owners,
// horses or charge accounts with "&Select All" and "&Deselect All" (and, for
// horses, "&Select All Active" and "&Select All Inactive", which add the rows
// of that status to the choice), optional From and To fields, and
// "&Preview", "&Print" and "&Close". Preview and Print refuse an empty choice
// with the dialog's message; otherwise the dialog makes its report with the
// chosen keys and stays open for the next one.
//
// Layout, top to bottom: the fields above the list (addAbove), the list, the
// select buttons, the fields below it (addBelow), the action buttons.

#include <QDialog>
#include <QList>
#include <vector>

#include "reports/ReportData.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvo {

class Database;
class DateField;
class SelectionList;

class ReportSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    SelectionList* list() const { return m_list; }
    // Nullptr unless the dialog has a period.
    DateField* fromField() const { return m_from; }
    DateField* toField() const { return m_to; }

    // Set by Preview (false) and Print (true) before the report is made.
    bool blnPrint = false;
    // Preview or Print as the buttons do.
    void run(bool print);

  protected:
    // headings: the list's columns without "Selected"; statusColumn >= 0
    // adds the two status buttons, which add the rows whose text in that
    // column is "Active" or "Inactive".
    ReportSelectionDialog(Database& db, const char* objectName, const QString& title,
                          const char* listName, const QStringList& headings,
                          const QString& noneChosen, int statusColumn = -1,
                          QWidget* parent = nullptr);

    // What Preview and Print make with the chosen keys (in list order).
    virtual void makeReport(const std::vector<qint64>& keys) = 0;

    void addAbove(QWidget* widget);
    void addAbove(QBoxLayout* layout);
    void addBelow(QWidget* widget);
    void addBelow(QBoxLayout* layout);
    // The From and To fields with their labels, in one row (placed by the caller).
    QHBoxLayout* makePeriod();
    void showPeriod(bool shown);
    // Checks the period as leaving its fields does ("Invalid Date!"); with
    // refuseReversed, From after To is refused with a message naming both
    // fields, the focus back in From.
    bool periodIsValid(bool refuseReversed = true);

    // The list filled with every owner (Code, Surname, First Name) or every
    // horse (Code, Name, Status), in table order.
    void fillOwners();
    void fillHorses();
    // After filling: the keyboard starts on the first row (Space toggles it).
    void startAtFirstRow();
    // Sizes the list to its columns and rows and the window to its content.
    void fitToContent();
    // Tab and Enter walk the fields above the list, the list, the select
    // buttons, the fields below it and the action buttons, in that order;
    // the focus opens on the first of them.
    void finishKeyboard(const QList<QWidget*>& above, const QList<QWidget*>& below = {});

    // Makes the report through the "Reports" window, owned by the window
    // that opened this dialog.
    void showReport(const char* definition, const ReportQuery& query, const QString& from = {},
                    const QString& to = {});

    void keyPressEvent(QKeyEvent* event) override;

    Database& m_db;

  private:
    SelectionList* m_list;
    QVBoxLayout* m_above;
    QVBoxLayout* m_below;
    QString m_noneChosen;
    DateField* m_from = nullptr;
    DateField* m_to = nullptr;
    QList<QLabel*> m_periodLabels;
    QList<QWidget*> m_selectButtons;
    QList<QWidget*> m_actionButtons;
    QList<QWidget*> m_belowFields;
};

}  // namespace kelvo
