#pragma once
// "New Password": sets a user's password (stored as a salted hash).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvo {

class Database;

class PasswordNew : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordNew(Database& db, QWidget* parent = nullptr);

    // The user whose password is set; nothing is stored when it is 0.
    qint64 g_UserID = 0;

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
};

}  // namespace kelvo
