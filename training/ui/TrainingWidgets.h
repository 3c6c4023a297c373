#pragma once
// What the daily training, forecast and leavings windows share: the list of
// one day's entries, the frame of a one-horse entry dialog, the two pages of
// the many-horses dialogs and the activity / track / date / description
// fields.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "training/Training.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvo {

class Database;
class DateField;
class SelectionList;
class SortableList;

// The modes of the training entry dialogs.
inline constexpr int kModeAdd = 1;
inline constexpr int kModeView = 2;
inline constexpr int kModeModify = 3;

class TrainingDetails;

// "&Add", "&View", "&Modify", "&Delete" and "&Close" (btnAdd ... btnClose) in
// a row under a list window's list.
struct ListButtons {
    QPushButton* add;
    QPushButton* view;
    QPushButton* modify;
    QPushButton* remove;
    QPushButton* close;
};
ListButtons AddListButtons(QWidget* owner, QVBoxLayout* layout);

// Asks before writing for an inactive horse; true when the entry may go on
// (the horse is active, or the user chose OK). A horse deleted on another
// computer is not asked about: the write itself refuses it, or leaves it out.
bool ProceedWithHorse(QWidget* parent, Database& db, qint64 horse, const QString& horseName);

// The list of one day's entries (a child window): the date with its
// calendar, "&Refresh Horse List", the list and "&Add", "&View", "&Modify",
// "&Delete", "&Close". Changing the date does not reload the list; Refresh
// does.
class TrainingDayList : public QWidget {
    Q_OBJECT
  public:
    // Loads the list for the date shown.
    void fill();
    QString dateText() const;

  protected:
    TrainingDayList(Database& db, const QString& objectName, const QString& title,
                    const QStringList& headings, QWidget* parent);

    // The day's rows and their cells (the record key is kept with the row).
    virtual std::vector<DayListRow> rows(const QString& date) = 0;
    virtual QStringList cells(const DayListRow& row) const = 0;
    // Opens the entry dialog modally in a mode for a record (0 when adding).
    virtual void openDetails(int mode, qint64 key) = 0;
    // Sets the dialog's mode, record and this list's date, fills it and shows
    // it modally.
    void runDetails(TrainingDetails& details, int mode, qint64 key);
    virtual QString deleteQuestion(const QString& horseName) const = 0;
    // Deletes the record of a row, as the list showed it.
    virtual void deleteRecord(qint64 key, const RecordStamp& listed) = 0;

    Database& m_db;
    SortableList* m_list = nullptr;
    DateField* m_date = nullptr;

  private:
    void open(int mode);
    void onDelete();
};

// The frame of a one-horse entry dialog: the fields (added by the window
// into form()), "&Accept", "Accept and Clo&se" and "&Cancel" shown per mode.
// "&Accept" saves, tells savedMessage and keeps every entry for the next one;
// "Accept and Clo&se" saves and closes (also when the user declined the
// inactive-horse question); a failed check keeps the dialog open.
class TrainingDetails : public QDialog {
    Q_OBJECT
  public:
    int g_DetailView = kModeAdd;
    QString g_Date;  // the list's date

    // Clears and fills the dialog for the mode and key set before.
    void InitForm();

  protected:
    TrainingDetails(Database& db, QWidget* parent, const QString& objectName, const QString& title,
                    const QString& savedMessage);
    QFormLayout* form() const { return m_form; }
    QVBoxLayout* body() const { return m_body; }
    // Adds the buttons; Enter then walks through every field.
    void finishLayout();

    enum class Outcome { Refused, Skipped, Saved };
    virtual void load() = 0;
    virtual Outcome save() = 0;
    // Where the focus goes when the dialog opens and after "&Accept".
    virtual QWidget* firstField() const = 0;

  public:
    // The record the dialog shows (its g_ key member), 0 when adding.
    virtual void setRecordKey(qint64 key) = 0;

  protected:
    bool adding() const { return g_DetailView == kModeAdd; }

    Database& m_db;

  private:
    void acceptAndStay();
    void acceptAndClose();

    QString m_savedMessage;
    QFormLayout* m_form = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_acceptClose = nullptr;
};

// The two pages of a many-horses dialog: the horses (every horse in table
// order with its status; a click or Space toggles "Selected") and the entry.
// "&Next" needs one chosen horse; "&Back" keeps the entries; "&Accept" checks,
// asks about each inactive horse (Cancel leaves that one out), writes every
// chosen horse in one go and closes without a message.
class TrainingManyHorses : public QDialog {
    Q_OBJECT
  public:
    int page() const;
    // Horses written by the last Accept.
    int writtenCount() const { return m_written; }

  protected:
    TrainingManyHorses(Database& db, QWidget* parent, const QString& objectName,
                       const QString& title, bool paddedCodes);
    // The entry page's form; the window fills it and calls finishLayout.
    QFormLayout* form() const { return m_form; }
    QVBoxLayout* entryPage() const { return m_entryLayout; }
    void finishLayout();

    // The entries' checks; false (with the message shown) stops the Accept.
    virtual bool check() = 0;
    // Writes the entry for the horses, in one go; the horses deleted on
    // another computer since they were chosen get nothing and go to *gone.
    virtual void write(const std::vector<qint64>& horses, std::vector<qint64>* gone) = 0;
    // Runs when "&Next" moves to the entry page.
    virtual void entering() {}
    virtual QWidget* firstField() const = 0;

    Database& m_db;

  private:
    void next();
    void showPage(int page);
    void acceptEntries();

    int m_written = 0;
    QStackedWidget* m_pages = nullptr;
    SelectionList* m_horses = nullptr;
    QFormLayout* m_form = nullptr;
    QVBoxLayout* m_entryLayout = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_accept = nullptr;
};

// "Horse" (cmbHorse, one-horse windows only), "Training Activity"
// (cmbTrainingActivity), "Track" (cmbTrack with "Add" btnTrackAdd and
// "Modify" btnTrackModify), "Date" (txtdteDate) and "Description"
// (txtstrDescription, 50), added as rows of a form.
class ActivityFields : public QObject {
    Q_OBJECT
  public:
    ActivityFields(Database& db, QWidget* owner, QFormLayout* form, bool withHorse);

    // Fills the activity and track lists, choosing the keys given or the
    // first entries; the activity rule runs unless keepDescription.
    void fill(qint64 activity, qint64 track, bool keepDescription);
    // A record's fields: every list filled with its keys chosen (else the
    // first entries), the date checked; a stored record keeps its
    // description, a new one takes the activity's name.
    void show(const ForecastRecord& record, bool stored);
    // Runs the entry's checks in order (then the date); the first failure is
    // shown. The entry as typed (key 0), or no value.
    std::optional<ForecastRecord> checked(TrainingEntryKind kind, qint64 chargeItem = 0);
    qint64 horse() const;
    QString horseName() const;
    qint64 activity() const;
    qint64 track() const;
    QString description() const;
    void setDescription(const QString& text);
    // The default charge item of the chosen activity (0 for none).
    qint64 defaultChargeItem() const;
    // After "Add" or "Modify" of a track: the new track (add) or the one held
    // before (modify), else the first.
    void setTrackAfterEdit(bool firstAfterEdit) { m_firstAfterEdit = firstAfterEdit; }

    QComboBox* horseBox() const { return m_horse; }
    QComboBox* activityBox() const { return m_activity; }
    QComboBox* trackBox() const { return m_track; }
    DateField* dateField() const { return m_date; }
    QLineEdit* descriptionField() const { return m_description; }

  signals:
    // A new activity was chosen (after its name went into Description).
    void activityChosen();

  private:
    void onActivity();
    void editTrack(bool add);

    Database& m_db;
    QWidget* m_owner;
    QComboBox* m_horse = nullptr;
    QComboBox* m_activity;
    QComboBox* m_track;
    DateField* m_date;
    QLineEdit* m_description;
    std::vector<TrainingActivity> m_activities;
    bool m_keepDescription = false;
    bool m_firstAfterEdit = false;
};

}  // namespace kelvo
