#pragma once
// "Breeding Activity Details" and "Breeding Pregnancy Details": one dated
// activity or pregnancy test of a mare's season record. The caller sets
// g_DetailView (1 add, 2 view, 3 modify), g_BreedingIR and the row key (0
// when adding), runs InitForm and shows the dialog modally.

#include <QDialog>

#include "breeding/Breeding.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvo {

class Database;
class DateField;

class BreedingEntryDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kView = 2;
    static constexpr int kModify = 3;

    int g_DetailView = kAdd;
    qint64 g_BreedingIR = 0;

    void InitForm();
    QComboBox* typeList() const { return m_type; }

  protected:
    BreedingEntryDetails(Database& db, SeasonEntryKind kind, QWidget* parent);
    virtual qint64& key() = 0;

  private:
    void fillTypes(qint64 selectKey);
    void onType(bool add);
    void onAccept();

    Database& m_db;
    SeasonEntryKind m_kind;
    RecordStamp m_loaded;  // the entry as opened
    QLineEdit* m_season;
    QLineEdit* m_mare;
    QLineEdit* m_stallion;
    QComboBox* m_type;
    DateField* m_date;
    QPlainTextEdit* m_notes;
    QPushButton* m_accept;
};

class BreedingActivityDetails : public BreedingEntryDetails {
    Q_OBJECT
  public:
    explicit BreedingActivityDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_BreedingActivityIR = 0;

  protected:
    qint64& key() override { return g_BreedingActivityIR; }
};

class BreedingPregnancyDetails : public BreedingEntryDetails {
    Q_OBJECT
  public:
    explicit BreedingPregnancyDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_BreedingPregnancyIR = 0;

  protected:
    qint64& key() override { return g_BreedingPregnancyIR; }
};

}  // namespace kelvo
