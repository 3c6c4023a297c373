#pragma once
// "Owner Details": one owner in add (1), modify (2) or view (3) mode, on four
// pages. The caller sets g_DetailView and g_OwnerIR, runs InitForm and shows
// the dialog modally; after an add g_OwnerIR holds the new owner's key.

#include <QDialog>
#include <QHash>
#include <QStringList>

#include "db/RecordStamp.h"
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kelvo {

class AmountField;
class Database;

class OwnerDetails : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAdd = 1;
    static constexpr int kModify = 2;
    static constexpr int kView = 3;

    explicit OwnerDetails(Database& db, QWidget* parent = nullptr);

    int g_DetailView = kAdd;
    qint64 g_OwnerIR = 0;

    void InitForm();

    // The rules that run when a field is left (public so that tests and the
    // accept path can run them without moving the focus).
    void jockeyClubLeft();
    void daysCreditLeft();
    void discountLeft();
    void agedBalanceLeft();

  private:
    void onAccept();
    // The six balances as shown, opening to closing.
    QStringList balanceTexts() const;
    QLineEdit* text(const QString& column) const { return m_texts.value(column); }

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    QTabWidget* m_tabs;
    QHash<QString, QLineEdit*> m_texts;
    QPlainTextEdit* m_accountsEmail;
    QPlainTextEdit* m_colours;
    QPlainTextEdit* m_notes;
    QLineEdit* m_code;
    QLineEdit* m_jockeyClub;
    QLineEdit* m_daysCredit;
    QLineEdit* m_discount;
    AmountField* m_opening;
    AmountField* m_current;
    AmountField* m_thirty;
    AmountField* m_sixty;
    AmountField* m_ninety;
    AmountField* m_closing;
    QCheckBox* m_chargeInterest;
    QCheckBox* m_chargeVAT;
    QCheckBox* m_payPresents;
    QCheckBox* m_payStakes;
    QPushButton* m_accept;
    QStringList m_shownBalances;  // as InitForm showed them
};

}  // namespace kelvo
