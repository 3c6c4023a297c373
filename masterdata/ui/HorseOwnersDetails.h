#pragma once
// "Horse Partnership Details": one share of a horse. The caller sets
// g_HorseIR and g_HorseOwnerIR (0 to add), runs InitForm and shows the dialog
// modally.

#include <QDialog>

#include "db/RecordStamp.h"
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kelvo {

class Database;

class HorseOwnersDetails : public QDialog {
    Q_OBJECT
  public:
    explicit HorseOwnersDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_HorseIR = 0;
    qint64 g_HorseOwnerIR = 0;

    void InitForm();
    // The rule that runs when "Percentage" is left.
    void percentageLeft();

  private:
    void fillOwners(qint64 selectKey);
    void onAddNewOwner();
    void onAccept();

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    QComboBox* m_owner;
    QLineEdit* m_percentage;
    QCheckBox* m_charge;
};

}  // namespace kelvo
