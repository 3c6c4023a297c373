#pragma once
// "Database Connection" (Setup): where this computer keeps the yard: the data
// file in the data folder, or a PostgreSQL server that every office computer
// shares. The address is saved for this user and used from the next start;
// "--database" and KELVO_DATABASE override it. A password is never saved: the
// PostgreSQL password file supplies it, or Kelvo asks at the start.

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QLabel;

namespace kelvo {

class DatabaseConnection : public QDialog {
    Q_OBJECT
  public:
    explicit DatabaseConnection(QWidget* parent = nullptr);
    // Fills the field with the saved address and tells what is in use now.
    void InitForm(const QString& inUse);

  private:
    void onTest();
    void onAccept();

    QLineEdit* m_address;
    QLabel* m_current;
};

// Asks for the server's password (shown as dots, kept in memory only); no
// value on Cancel.
std::optional<QString> AskServerPassword(QWidget* parent, const QString& address,
                                         const QString& why);

}  // namespace kelvo
