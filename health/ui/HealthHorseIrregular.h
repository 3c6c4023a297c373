/*
 * Declares the irregular-visit list window and its details dialog. The window sets the dialog's
 * mode, visit key, horse key and horse name before it calls InitForm.
 */
#pragma once
// A horse's irregular vet visits ("HealthHorseIrregular") and the dialog of
// one visit with its picture ("HealthHorseIrregularDetails"; 1 add, 2 view,
// 3 modify).

#include <QDialog>

#include "db/RecordStamp.h"
#include "health/ui/HealthWidgets.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kelvo {

class DateField;
class PictureBox;

class HealthHorseIrregular : public HealthListWindow {
    Q_OBJECT
  public:
    explicit HealthHorseIrregular(Database& db, QWidget* parent = nullptr);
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

class HealthHorseIrregularDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kView = 2;
    static constexpr int kModify = 3;

    HealthHorseIrregularDetails(Database& db, QWidget* parent = nullptr);
    // One of kAdd, kView or kModify, read by InitForm and onAccept.
    int g_DetailView = kAdd;
    // Key of the visit: 0 for a new one, and onAccept sets it to the saved key.
    qint64 g_IR = 0;
    qint64 g_HorseIR = 0;
    QString g_HorseName;
    void InitForm();

  private:
    void onAccept();
    Database& m_db;
    RecordStamp m_loaded;  // the visit as opened
    QTabWidget* m_tabs;
    QLineEdit* m_horseCode;
    QLineEdit* m_horseName;
    QLineEdit* m_vet;
    DateField* m_date;
    QLineEdit* m_diagnosis;
    QPlainTextEdit* m_notes;
    // Holds the picture path, and is read-only in view mode.
    PictureBox* m_picture;
    QPushButton* m_accept;
};

}  // namespace kelvo
