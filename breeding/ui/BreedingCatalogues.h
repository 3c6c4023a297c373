#pragma once
// "Breeding Activity Type Details" and "Breeding Pregnancy Test Details": add
// or rename one entry of the two breeding catalogues. Opened from the "Add"
// and "Modify" buttons beside the drop-downs of the activity and pregnancy
// windows.

#include <QDialog>

class QLineEdit;

namespace kelvo {

class Database;

class BreedingActivityTypeDetails : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingActivityTypeDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_BreedingActivityTypeIR = 0;  // 0 for a new type; the new key after an add
    // Shows the type g_BreedingActivityTypeIR (both boxes empty without one).
    void InitForm();

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_description;
    QLineEdit* m_abbreviation;
};

class BreedingPregnancyTestDetails : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingPregnancyTestDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_BreedingPregnancyTestIR = 0;  // 0 for a new result; the new key after an add
    // The "Pregnancy Test" box the caller fills.
    QLineEdit* descriptionField() const { return m_description; }

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_description;
};

}  // namespace kelvo
