/*
 * Declares the blood-test list window and its details dialog. The window passes the mode, test
 * key, horse key and horse name through the dialog's public fields, and it must set them before it
 * calls InitForm.
 */
#pragma once
// A horse's blood tests ("HealthHorseBloodRecords") and the three-page dialog
// of one test with its twenty-one values ("HealthHorseBloodRecordsDetails";
// 1 add, 2 view, 3 modify).

#include <QDialog>
#include <array>

#include "health/Health.h"
#include "health/ui/HealthWidgets.h"

class QLineEdit;
class QStackedWidget;

namespace kelvo {

class DateField;

class HealthHorseBloodRecords : public HealthListWindow {
    Q_OBJECT
  public:
    explicit HealthHorseBloodRecords(Database& db, QWidget* parent = nullptr);
    qint64 g_HorseIR = 0;
    QString g_HorseName;
    void showHorse(qint64 horseIR, const QString& horseName);

  protected:
    void fillRows() override;
    void addRecord() override;
    void viewRecord(qint64 key) override;
    void modifyRecord(qint64 key) override;
    void deleteRecord(qint64 key) override;

  private:
    void openDetails(int mode, qint64 key);
};

class HealthHorseBloodRecordsDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kView = 2;
    static constexpr int kModify = 3;

    HealthHorseBloodRecordsDetails(Database& db, QWidget* parent = nullptr);
    // One of kAdd, kView or kModify, read by InitForm, showPage and onAccept.
    int g_DetailView = kAdd;
    // Key of the test: 0 for a new one, and onAccept sets it to the saved key.
    qint64 g_BloodIR = 0;
    qint64 g_HorseIR = 0;
    QString g_HorseName;
    void InitForm();
    // 0 to 2.
    int page() const;

  private:
    void showPage(int page);
    void onAccept();
    Database& m_db;
    RecordStamp m_loaded;  // the test as opened
    QStackedWidget* m_pages;
    QLineEdit* m_horseCode;
    QLineEdit* m_horseName;
    DateField* m_date;
    QLineEdit* m_vet;
    // Same order as BloodFields, one field per value.
    std::array<QLineEdit*, kBloodValueCount> m_values{};
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_accept;
};

}  // namespace kelvo
