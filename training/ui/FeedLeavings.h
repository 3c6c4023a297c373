#pragma once
// Feed and leavings: the list of one day's leavings entries
// (TrainingHorseLeavings), one entry for one horse
// (TrainingHorseLeavingsDetails) and one entry for many horses
// (TrainingHorseLeavingsMany).

#include "training/Training.h"
#include "training/ui/TrainingWidgets.h"

class QComboBox;
class QLineEdit;

namespace kelvo {

class TrainingHorseLeavings : public TrainingDayList {
    Q_OBJECT
  public:
    explicit TrainingHorseLeavings(Database& db, QWidget* parent = nullptr);

  protected:
    std::vector<DayListRow> rows(const QString& date) override;
    QStringList cells(const DayListRow& row) const override;
    void openDetails(int mode, qint64 key) override;
    QString deleteQuestion(const QString& horseName) const override;
    void deleteRecord(qint64 key, const RecordStamp& listed) override;
};

// "Date" (txtdteDate), "No. Scoops Leavings" (txtstrQty) and "Comments"
// (txtstrDescription) as rows of a form.
struct LeavingsFields {
    // Makes the fields as rows of form.
    void create(QWidget* owner, QFormLayout* form);
    // The entry as typed, or no value when the checks refuse it (the message
    // shown) or the date is no date.
    std::optional<LeavingsEntry> checked(QWidget* parent, qint64 horse, bool checkHorse) const;

    DateField* date = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* description = nullptr;
};

class TrainingHorseLeavingsDetails : public TrainingDetails {
    Q_OBJECT
  public:
    explicit TrainingHorseLeavingsDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_TrainingHorseLeavingsIR = 0;
    void setRecordKey(qint64 key) override { g_TrainingHorseLeavingsIR = key; }

  protected:
    void load() override;
    Outcome save() override;
    QWidget* firstField() const override;

  private:
    QComboBox* m_horse;
    LeavingsFields m_fields;
    RecordStamp m_loaded;  // the entry as opened
};

class TrainingHorseLeavingsMany : public TrainingManyHorses {
    Q_OBJECT
  public:
    explicit TrainingHorseLeavingsMany(Database& db, QWidget* parent = nullptr);

  protected:
    bool check() override;
    void write(const std::vector<qint64>& horses, std::vector<qint64>* gone) override;
    QWidget* firstField() const override;

  private:
    LeavingsFields m_fields;
    LeavingsEntry m_entry;
};

}  // namespace kelvo
