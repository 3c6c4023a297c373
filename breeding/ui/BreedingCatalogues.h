#pragma once
// "Breeding Activity Type Details" and "Breeding Pregnancy Test Details": add
// or rename one entry of the two breeding catalogues. Opened from the "Add"
// and "Modify" buttons beside the drop-downs of the activity and pregnancy
// windows.

#include <QDialog>

#include "db/RecordStamp.h"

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
    // The type as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
};

class BreedingPregnancyTestDetails : public QDialog {
    Q_OBJECT
  public:
    explicit BreedingPregnancyTestDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_BreedingPregnancyTestIR = 0;  // 0 for a new result; the new key after an add
    QLineEdit* descriptionField() const { return m_description; }
    // Shows the result's name as the caller lists it (set the key first); a
    // rename stores nothing when another computer changed it since.
    void setDescription(const QString& text);

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_description;
    RecordStamp m_shown;
};

}  // namespace kelvo
