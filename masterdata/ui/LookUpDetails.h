#pragma once
// The small dialogs that add an entry to a look-up list or rename one:
// "Colour", "Gender" and "Track". The caller sets the key (0 to add), for
// colours and genders puts the current text into the field (for tracks runs
// LoadTrackCode), and shows the dialog modally; after an add the key member
// holds the new entry's key.

#include <QDialog>

#include "masterdata/LookUps.h"

class QLineEdit;

namespace kelvo {

class Database;

// The one-field dialog behind ColourDetails and GenderDetails.
class LookUpDetails : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* descriptionField() const { return m_description; }
    // Shows the entry's description as the caller lists it (set the key first).
    void setDescription(const QString& text);

  protected:
    LookUpDetails(Database& db, LookUpList list, QWidget* parent);
    virtual qint64& key() = 0;

  private:
    void onAccept();

    Database& m_db;
    LookUpList m_list;
    QLineEdit* m_description;
    RecordStamp m_loaded;
};

class ColourDetails : public LookUpDetails {
    Q_OBJECT
  public:
    explicit ColourDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_ColourIR = 0;

  protected:
    qint64& key() override { return g_ColourIR; }
};

class GenderDetails : public LookUpDetails {
    Q_OBJECT
  public:
    explicit GenderDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_GenderIR = 0;

  protected:
    qint64& key() override { return g_GenderIR; }
};

class TrackDetails : public QDialog {
    Q_OBJECT
  public:
    explicit TrackDetails(Database& db, QWidget* parent = nullptr);
    qint64 g_TrackIR = 0;

    // Empties both fields, then shows the description and code of the track
    // g_TrackIR (when above 0).
    void LoadTrackCode();

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_description;
    QLineEdit* m_code;
    RecordStamp m_loaded;
};

}  // namespace kelvo
