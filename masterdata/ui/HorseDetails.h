#pragma once
// "Horse Details": one horse in modify (2) or view (3) mode on five pages
// (passport, owners, identification picture, picture, other details). The
// caller sets g_DetailView and g_HorseIR, runs InitForm and shows the dialog
// modally.

#include <QDialog>
#include <QHash>

#include "db/RecordStamp.h"
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kelvo {

class Database;
class DateField;
class PictureBox;
class SortableList;

class HorseDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kModify = 2;
    static constexpr int kView = 3;

    explicit HorseDetails(Database& db, QWidget* parent = nullptr);

    int g_DetailView = kModify;
    qint64 g_HorseIR = 0;

    void InitForm();

    // The rules that run when a field is left.
    void nameLeft();
    void numbersLeft();

  private:
    void fillColours(qint64 selectKey);
    void fillGenders(qint64 selectKey);
    void fillOwners();
    void loadPicture(PictureBox* box, const QString& path);
    void onColour(bool add);
    void onGender(bool add);
    void onModifyPartnership();
    void onAccept();
    QLineEdit* text(const QString& column) const { return m_texts.value(column); }

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    QTabWidget* m_tabs;
    QHash<QString, QLineEdit*> m_texts;
    QLineEdit* m_code;
    DateField* m_dob;
    QComboBox* m_colour;
    QComboBox* m_gender;
    SortableList* m_owners;
    PictureBox* m_horseId;
    PictureBox* m_picture;
    QLineEdit* m_racesWon;
    QLineEdit* m_meritRating;
    QCheckBox* m_active;
    QLineEdit* m_daysActive;
    QPlainTextEdit* m_notes;
    QPushButton* m_accept;
};

}  // namespace kelvo
