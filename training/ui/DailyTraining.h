#pragma once
// Daily training: the list of one day's records (TrainingHorseActivities),
// one record of one horse (TrainingHorseActivitiesDetails) and one activity
// for many horses (TrainingHorseActivitiesMany). A record may raise a horse
// charge, which the owners' balances follow.

#include <optional>

#include "training/Training.h"
#include "training/ui/TrainingWidgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace kelvo {

class ActivityFields;
class EntryFields;

// "Charge ?" (chkCharge) with its note and the frame "Charge Details"
// (fraChargeDetails, shown while ticked): the charge item (cmbCharge), its
// description (txtstrChargeDescription), amount (txtdblAmount) and flags.
class ChargeSection : public QObject {
    Q_OBJECT
  public:
    ChargeSection(Database& db, QWidget* owner, QVBoxLayout* layout);

    // Fills the item list and chooses item (else the first), loading its
    // defaults.
    void fillItems(qint64 item);
    // Chooses item (else the first) and loads its defaults.
    void chooseItem(qint64 item);
    qint64 item() const;
    bool ticked() const;
    void setTicked(bool ticked);
    // Shows a stored charge in the fields.
    void showCharge(const TrainingCharge& charge);
    // The charge to raise when ticked: its amount as rewritten; a negative
    // amount is refused with a message (no value, *refused set).
    std::optional<TrainingCharge> charge(bool* refused);
    // The note that the record's charge has left the current ledger.
    void setVanishedNote(bool shown);

    QCheckBox* tickBox() const { return m_tick; }

  private:
    void itemChosen();

    Database& m_db;
    QWidget* m_owner;
    QCheckBox* m_tick;
    QLabel* m_note;
    QGroupBox* m_frame;
    QComboBox* m_item;
    EntryFields* m_fields;
};

class TrainingHorseActivities : public TrainingDayList {
    Q_OBJECT
  public:
    explicit TrainingHorseActivities(Database& db, QWidget* parent = nullptr);

  protected:
    std::vector<DayListRow> rows(const QString& date) override;
    QStringList cells(const DayListRow& row) const override;
    void openDetails(int mode, qint64 key) override;
    QString deleteQuestion(const QString& horseName) const override;
    void deleteRecord(qint64 key, const RecordStamp& listed) override;
};

class TrainingHorseActivitiesDetails : public TrainingDetails {
    Q_OBJECT
  public:
    explicit TrainingHorseActivitiesDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_TrainingHorseActivitiesIR = 0;
    void setRecordKey(qint64 key) override { g_TrainingHorseActivitiesIR = key; }

  protected:
    void load() override;
    Outcome save() override;
    QWidget* firstField() const override;

  private:
    void activityChosen();

    ActivityFields* m_fields;
    ChargeSection* m_charge;
    bool m_loading = false;
    RecordStamp m_loaded;  // the record as opened
};

class TrainingHorseActivitiesMany : public TrainingManyHorses {
    Q_OBJECT
  public:
    explicit TrainingHorseActivitiesMany(Database& db, QWidget* parent = nullptr);

  protected:
    bool check() override;
    void write(const std::vector<qint64>& horses, std::vector<qint64>* gone) override;
    void entering() override;
    QWidget* firstField() const override;

  private:
    ActivityFields* m_fields;
    ChargeSection* m_charge;
    DailyRecord m_record;
    std::optional<TrainingCharge> m_toCharge;
};

}  // namespace kelvo
