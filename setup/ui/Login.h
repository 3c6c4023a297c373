#pragma once
// The login dialog of start-up, and the rights a login applies to the main
// window.

#include <QDialog>

#include "setup/Users.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvo {

class Database;
struct AppContext;

class Login : public QDialog {
    Q_OBJECT
  public:
    // mainWindow (may be nullptr) gets the logged-in user's rights applied.
    Login(Database& db, QWidget* mainWindow, QWidget* parent = nullptr);

    // Whether a user logged in; read by start-up after the dialog closed.
    bool LoginSucceeded = false;
    // The user who logged in (when LoginSucceeded).
    const UserRecord& user() const { return m_user; }

  private:
    void onOk();

    Database& m_db;
    QWidget* m_mainWindow;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    UserRecord m_user;
};

// Hides (and disables) the main window's menus, items, separators and toolbar
// buttons the rights do not allow. What an earlier call hid is shown again
// first, so a second login (after a restore) gets exactly its own rights.
void ApplyUserRights(QWidget* mainWindow, const UserRights& rights);

// Start-up's login step: hashes any clear-text passwords an older file still
// holds, shows Login modally over the main window and tells whether a user
// logged in.
bool RunLogin(AppContext& ctx);

// Shows a password field's characters as "*".
void MaskPasswordField(QLineEdit* field);

}  // namespace kelvo
