#pragma once
// "General Ledger Account Details": one charge item. The caller sets g_GLIR
// (0 to add) and g_OwnerCharge (an owner entry), runs InitForm and shows the
// dialog modally; after an add g_GLIR holds the new item's key.
// "Account Name": adds an account name or renames one.

#include <QDialog>

#include "db/RecordStamp.h"
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class AmountField;
class Database;

class GLDetails : public QDialog {
    Q_OBJECT
  public:
    explicit GLDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_GLIR = 0;
    bool g_OwnerCharge = false;

    void InitForm();
    // View shows the item without "&Accept".
    void setAcceptVisible(bool visible);

  private:
    void fillAccounts(qint64 selectKey);
    void onAccount(bool add);
    void onAccept();

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    QLineEdit* m_code;
    QComboBox* m_account;
    QLineEdit* m_description;
    QCheckBox* m_vat;
    QCheckBox* m_discountable;
    QCheckBox* m_monthly;
    AmountField* m_amount;
    QLineEdit* m_trial;
    QLineEdit* m_trialTotal;
    QPushButton* m_accept;
};

class AccountNameDetails : public QDialog {
    Q_OBJECT
  public:
    explicit AccountNameDetails(Database& db, QWidget* parent = nullptr);

    qint64 g_AccountNameIR = 0;
    QLineEdit* nameField() const { return m_name; }
    // Shows the name of the account g_AccountNameIR as the caller lists it.
    void setName(const QString& name);

  private:
    void onAccept();

    Database& m_db;
    QLineEdit* m_name;
    RecordStamp m_loaded;
};

}  // namespace kelvo
