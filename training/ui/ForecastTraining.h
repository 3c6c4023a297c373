#pragma once
// Forecast training, the trainer's plan: the list of one day's planned
// activities (TrainingHorseForecast), one plan for one horse
// (TrainingHorseForecastDetails) and one plan for many horses
// (TrainingHorseForecastMany). No charge is involved.

#include "training/Training.h"
#include "training/ui/TrainingWidgets.h"

class QComboBox;

namespace kelvo {

class ActivityFields;

class TrainingHorseForecast : public TrainingDayList {
    Q_OBJECT
  public:
    explicit TrainingHorseForecast(Database& db, QWidget* parent = nullptr);

  protected:
    std::vector<DayListRow> rows(const QString& date) override;
    QStringList cells(const DayListRow& row) const override;
    void openDetails(int mode, qint64 key) override;
    QString deleteQuestion(const QString& horseName) const override;
    void deleteRecord(qint64 key, const RecordStamp& listed) override;
};

class TrainingHorseForecastDetails : public TrainingDetails {
    Q_OBJECT
  public:
    explicit TrainingHorseForecastDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_TrainingHorseForecastIR = 0;
    void setRecordKey(qint64 key) override { g_TrainingHorseForecastIR = key; }

  protected:
    void load() override;
    Outcome save() override;
    QWidget* firstField() const override;

  private:
    ActivityFields* m_fields;
    RecordStamp m_loaded;  // the record as opened
};

class TrainingHorseForecastMany : public TrainingManyHorses {
    Q_OBJECT
  public:
    explicit TrainingHorseForecastMany(Database& db, QWidget* parent = nullptr);

  protected:
    bool check() override;
    void write(const std::vector<qint64>& horses, std::vector<qint64>* gone) override;
    QWidget* firstField() const override;

  private:
    ActivityFields* m_fields;
    ForecastRecord m_record;
};

}  // namespace kelvo
