#pragma once
// "Breeding Horses": a mare's record for one season. A selection page picks
// the mare and season; five pages show the record's details (stallion,
// status, last service and due date), its activities, its pregnancy tests,
// the foaling details (with the foal taken into the horse list) and the
// mare's foaling history.

#include <QWidget>

#include "breeding/Breeding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kelvo {

class Database;
class DateField;
class SortableList;
class TimeBoxes;

class Breeding : public QWidget {
    Q_OBJECT
  public:
    enum Page { kDetails = 1, kActivities, kPregnancy, kFoaling, kHistory };

    explicit Breeding(Database& db, QWidget* parent = nullptr);

    // Fills the mare list, keeping the mare selected.
    void fillMares();

    qint64 g_BreedingIR = 0;
    int g_FrameInx = kDetails;
    qint64 g_StatusNIF = 0;

    // The status rule, as leaving the status list runs it.
    void statusLeft();
    // The held status (the one the rule kept).
    qint64 keptStatus() const { return m_keptStatus; }
    // Shows page 1 to 5 as a click on its tab does.
    void showPage(int page);

  private:
    void onNext();
    void clearRecord();
    void loadRecord();
    void fillStatuses(qint64 selectKey);
    void fillColours(qint64 selectKey);
    void fillGenders(qint64 selectKey);
    void refreshLastService();
    void applyStatusRule();
    void onFoaledTicked(bool ticked);
    void onTabChanged(int index);
    void loadEntries(int page);
    void loadHistory();
    bool ensureSaved();
    // Checks and saves the record; false (after a message) when it cannot.
    bool save();
    void onEntryAdd(int page);
    void onEntryOpen(int page, bool modify);
    void onEntryDelete(int page);
    // Reloads a list after a change; a change of the activities recomputes
    // the last service date and runs the status rule.
    void entriesChanged(int page);
    void onColour(bool add);
    void onAddFoal();
    void onBack();
    void onAcceptBack();
    void onAcceptClose();
    void toSelection();
    SortableList* entryList(int page) const;

    Database& m_db;
    QString m_season;
    qint64 m_mareIR = 0;
    qint64 m_keptStatus = 0;
    RecordStamp m_loaded;  // the season record as read or last saved
    int m_shownTab = 0;
    bool m_switching = false;

    QStackedWidget* m_stack;
    QComboBox* m_mare;
    QLineEdit* m_seasonBox;
    QPushButton* m_next;
    QTabWidget* m_tabs;
    QPushButton* m_back;
    QPushButton* m_acceptBack;
    QPushButton* m_acceptClose;

    QLineEdit* m_stallion;
    QComboBox* m_status;
    QLineEdit* m_lastService;
    DateField* m_due;
    QLineEdit* m_contract;
    QPlainTextEdit* m_notes;
    QCheckBox* m_foaled;

    SortableList* m_activities;
    SortableList* m_pregnancies;
    SortableList* m_history;

    QLineEdit* m_foalName;
    QComboBox* m_colour;
    QComboBox* m_gender;
    DateField* m_dob;
    TimeBoxes* m_tob;
    QLineEdit* m_weight;
    DateField* m_weaned;
    QPlainTextEdit* m_notesFoaling;
};

}  // namespace kelvo
