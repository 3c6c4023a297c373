#pragma once
// A horse's regular treatments: "HealthHorseRegular" (deworming, immunisation
// and dental, stepped with "&<" and "&>") and "HealthHorseFarrier", both
// with overdue treatments in red, and "HealthHorseRegularDetails", the dialog
// of one record with its "Charge" page (1 add, 2 modify, 3 view).

#include <QDialog>

#include "health/Health.h"
#include "health/ui/HealthWidgets.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kelvo {

class DateField;

class HealthHorseRecords : public HealthListWindow {
    Q_OBJECT
  public:
    qint64 g_HorseIR = 0;
    QString g_HorseName;

    // Shows the horse's records (the opener's entry point), starting again
    // from the window's first kind.
    void showHorse(qint64 horseIR, const QString& horseName);
    virtual HealthKind kind() const = 0;

  protected:
    virtual void startKind() {}
    HealthHorseRecords(Database& db, const QString& objectName, const QString& selectFirst,
                       QWidget* parent);
    void showKind();
    void fillRows() override;
    void addRecord() override;
    void viewRecord(qint64 key) override;
    void modifyRecord(qint64 key) override;
    void deleteRecord(qint64 key) override;

  private:
    void openDetails(int mode, qint64 key);
};

class HealthHorseRegular : public HealthHorseRecords {
    Q_OBJECT
  public:
    explicit HealthHorseRegular(Database& db, QWidget* parent = nullptr);
    // 1 Deworming, 2 Immunisation, 3 Dental.
    int g_Table = 1;
    HealthKind kind() const override { return RegularKind(g_Table); }

  protected:
    void startKind() override { g_Table = 1; }
};

class HealthHorseFarrier : public HealthHorseRecords {
    Q_OBJECT
  public:
    explicit HealthHorseFarrier(Database& db, QWidget* parent = nullptr);
    HealthKind kind() const override { return HealthKind::Farrier; }
};

class HealthHorseRegularDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kModify = 2;
    static constexpr int kView = 3;

    HealthHorseRegularDetails(Database& db, QWidget* parent = nullptr);

    QString g_strTableName = QStringLiteral("Farrier");  // the kind word
    int g_DetailView = kAdd;
    qint64 g_IR = 0;
    qint64 g_HorseIR = 0;
    QString g_HorseName;

    void InitForm();
    bool hasChargePage() const;

  private:
    HealthKind kind() const;
    void treatmentChosen();
    void onAccept();

    Database& m_db;
    QTabWidget* m_tabs;
    QLineEdit* m_horseCode;
    QLineEdit* m_horseName;
    QComboBox* m_treatment;
    DateField* m_date;
    QPlainTextEdit* m_notes;
    HealthChargePage* m_charge;
    QPushButton* m_accept;
    std::vector<Treatment> m_treatments;
    qint64 m_link = 0;
    RecordStamp m_loaded;  // the record as opened
};

}  // namespace kelvo
