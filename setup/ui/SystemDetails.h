#pragma once
// "System Details": the interest rate per interest run and the VAT rate, kept
// as typed (15 or 0.15) in the first tSystem row.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kelvo {

class Database;

class SystemDetails : public QDialog {
    Q_OBJECT
  public:
    explicit SystemDetails(Database& db, QWidget* parent = nullptr);

    // Fills both fields from the first tSystem row ("0" when there is none).
    void InitForm();

    static QString InterestRequiredText() {
        return QStringLiteral("Interest Rate must have a value entered.");
    }
    static QString VatRequiredText() {
        return QStringLiteral("VAT Rate must have a value entered.");
    }

  private:
    void onAccept();
    // Leaving a field keeps only its leading number ("15%" becomes "15"); a
    // blank field stays blank.
    static void keepLeadingNumber(QLineEdit* field);

    Database& m_db;
    QLineEdit* m_interest;
    QLineEdit* m_vat;
};

}  // namespace kelvo
