#pragma once
// "System Details": the interest rate per interest run and the VAT rate, kept
// as typed (15 or 0.15) in the first tSystem row.

#include <QDialog>
#include <QString>

#include "db/RecordStamp.h"
class QLabel;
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

    // A rate above this percentage is asked about before it is saved.
    static constexpr double kHighRatePercent = 30.0;
    // The percentage a typed rate means (15 and 0.15 both mean 15).
    static double RatePercent(const QString& typed);
    // "= 15.00 % per run" beside the interest rate, "= 15.00 %" beside VAT;
    // nothing for a blank field.
    static QString RateMeaning(const QString& typed, bool perRun);
    static QString HighRateQuestion(const QString& caption, const QString& typed, bool perRun);

  private:
    void onAccept();
    // Leaving a field keeps only its leading number ("15%" becomes "15"); a
    // blank field stays blank.
    static void keepLeadingNumber(QLineEdit* field);

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    bool m_noneStored = false;  // no rates were stored when the window read them
    QLineEdit* m_interest;
    QLineEdit* m_vat;
    QLabel* m_interestMeaning;
    QLabel* m_vatMeaning;
};

}  // namespace kelvo
