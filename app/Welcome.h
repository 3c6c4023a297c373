#pragma once
// The first start on a new data folder (or an empty server database): the
// welcome dialog and the dialogs behind its choices.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kelvo {

class Database;

enum class WelcomeChoice { None, NewYard, Import, Demo, Server };

// "Welcome to Kelvo": four ways to begin; choice stays None when it is closed.
class Welcome : public QDialog {
    Q_OBJECT
  public:
    // onServer: the yard is an empty server database already (no server to
    // connect to, and the earlier version's files go into it).
    explicit Welcome(bool onServer, QWidget* parent = nullptr);
    WelcomeChoice choice = WelcomeChoice::None;
};

// The administrator's password, typed twice, its strength shown as typed.
class AdminPasswordFields : public QObject {
    Q_OBJECT
  public:
    explicit AdminPasswordFields(QWidget* owner);
    QLineEdit* password;
    QLineEdit* confirmation;
    QLabel* strength;
};

// "Start a New Yard": the company, its address, VAT number and rate, the
// interest rate and the administrator's own password; all stored together.
class NewYardDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NewYardDialog(Database& db, QWidget* parent = nullptr);

  private:
    void onOk();
    Database& m_db;
    QLineEdit* m_name;
    QLineEdit* m_address[4];
    QLineEdit* m_vatNo;
    QLineEdit* m_vatRate;
    QLineEdit* m_interestRate;
    AdminPasswordFields* m_password;
};

// "Administrator's Password": a yard whose administrator still has the old
// default password gets the administrator's own.
class AdminPasswordDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AdminPasswordDialog(Database& db, QWidget* parent = nullptr);

  private:
    void onOk();
    Database& m_db;
    AdminPasswordFields* m_password;
};

// The folder of the demo yard: "Kelvo Demo Yard" beside the data folder.
QString DemoYardFolder(const QString& dataDir);
// Opens the demo yard in its folder, generating a small yard there first
// when it holds none. False (and told) when that fails.
bool OpenDemoYard(QWidget* parent, Database& db, const QString& demoDir);
inline QString DemoYardTitleSuffix() {
    return QStringLiteral(" - Demo Yard");
}

}  // namespace kelvo
