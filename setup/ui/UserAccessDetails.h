#pragma once
// "User Access Level Details": a user's name and seven rights.

#include <QDialog>
#include <QString>

#include "db/RecordStamp.h"
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;

class UserAccessDetails : public QDialog {
    Q_OBJECT
  public:
    explicit UserAccessDetails(Database& db, QWidget* parent = nullptr);

    // The user shown; 0 while adding (set to the new key once saved).
    qint64 g_UserID = 0;
    // Kept for callers that set it; not used.
    QString strNewPassword;

    // Fills the dialog for g_UserID (empty for a new user).
    void InitForm();

  protected:
    // Escape presses "Set &Password".
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool save();
    // Whether the user has no password yet (true while not saved).
    bool passwordMissing();
    void onAccept();
    void onSetPassword();

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    QLineEdit* m_userName;
    QCheckBox* m_debtors;
    QCheckBox* m_monthEnd;
    QCheckBox* m_trainer;
    QCheckBox* m_breeder;
    QCheckBox* m_current;
    QCheckBox* m_history;
    QCheckBox* m_setup;
    QPushButton* m_setPassword;
};

}  // namespace kelvo
