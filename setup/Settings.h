#pragma once
// The yard's own particulars (tCompany) and the system-wide rates (tSystem).
// Both tables hold one row; the program uses the first row (lowest key) and
// creates it when the table is empty. GUI-free; the CompanyDetails and
// SystemDetails dialogs call these.
//
// The ledger reads the rates as fractions with GetVatRate / GetInterestRate
// (ledger/Ledger.h); here they are kept as typed (15 or 0.15).

#include <QString>
#include <array>
#include <optional>

#include "db/RecordStamp.h"

namespace kelvo {

class Database;

struct CompanyRecord {
    QString name;                        // strName, required (40)
    QString phone1;                      // strPhone1 "Tel (W)"
    QString phone2;                      // strPhone2 "Tel (H)"
    QString cell;                        // strCell
    QString fax;                         // strFax
    QString email;                       // strEmail
    QString vatNo;                       // strVATNo
    QString companyReg;                  // strCompanyReg
    std::array<QString, 5> postAddress;  // strPostAddress1..5
    std::array<QString, 5> physAddress;  // strPhysAddress1..5
    QString logoPath;                    // strLogoPath, full path of the logo picture (150)
    double stakes = 0.0;                 // dblStakes, commission percentage on stakes
    bool stakesIsNull = true;            // dblStakes empty in the stored row
    RecordStamp loaded;                  // the row as ReadCompany read it
    // ReadCompany found no row: a row another computer added since refuses
    // the save (RecordChangedError) instead of being overwritten.
    bool noneStored = false;
};

// The first tCompany row; no value when the table is empty.
std::optional<CompanyRecord> ReadCompany(Database& db);
// Writes every field into the first tCompany row, adding the row when the
// table is empty. Throws RecordChangedError, storing nothing, when the stored
// row is no longer what company.loaded holds, or when there is a row now and
// company.noneStored says there was none. Two computers adding the first row
// at once take turns (on a server the table is locked), so there is never a
// second row.
void SaveCompany(Database& db, const CompanyRecord& company);

struct SystemRates {
    SystemRates(double interest = 0.0, double vatRate = 0.0, RecordStamp stamp = {})
        : interestRate(interest), vat(vatRate), loaded(std::move(stamp)) {}
    double interestRate = 0.0;  // dblInterestRate as typed
    double vat = 0.0;           // dblVAT as typed
    RecordStamp loaded;         // the two rates as ReadSystemRates read them
    // ReadSystemRates found no row: one another computer added since refuses
    // the save (RecordChangedError) instead of being overwritten.
    bool noneStored = false;
};
// The two rates of the first tSystem row; no value when the table is empty.
std::optional<SystemRates> ReadSystemRates(Database& db);
// Writes dblInterestRate and dblVAT into the first tSystem row (adding a row
// when there is none); the other tSystem fields are not touched. Throws
// RecordChangedError, storing nothing, when the stored rates are no longer
// what rates.loaded holds, or when there is a row now and rates.noneStored
// says there was none. Two computers adding the first row at once take turns
// (on a server the table is locked), so there is never a second row.
void SaveSystemRates(Database& db, const SystemRates& rates);

// The leading numeric value of a typed text, as "15%" -> 15, " 0.15x" -> 0.15,
// "-2.5e1abc" -> -25, "abc" -> 0: optional blanks, a sign, digits with at most
// one decimal point, an optional exponent; whatever follows is ignored.
double LeadingNumericValue(const QString& text);
// A rate as typed: a number, perhaps with a "%" after it, and nothing else;
// no value when the text is not one (blank included).
std::optional<double> ParseRate(const QString& text);
// The refusal of a rate that is not a number; caption names the field.
inline QString RateNotANumberText(const QString& caption, const QString& typed) {
    return caption + QStringLiteral(" must be a number, such as 15 or 0.15 (\"") + typed.trimmed() +
           QStringLiteral("\" is not one). Nothing was saved.");
}

}  // namespace kelvo
