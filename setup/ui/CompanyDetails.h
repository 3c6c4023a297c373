#pragma once
// "Company Details": the yard's own particulars on three pages (Details,
// Address, Logo), kept in the first tCompany row.

#include <QDialog>
#include <QString>
#include <array>

#include "db/RecordStamp.h"
class QLineEdit;
class QTabWidget;

namespace kelvo {

class Database;
class PictureBox;

class CompanyDetails : public QDialog {
    Q_OBJECT
  public:
    explicit CompanyDetails(Database& db, QWidget* parent = nullptr);

    // Fills the fields from the first tCompany row (empty, with "Stakes
    // Percentage" 0, when there is none) and shows the logo when its file
    // exists.
    void InitForm();

    static QString NameRequiredText() { return QStringLiteral("Company name must be entered."); }
    static QString LogoMissingText() {
        return QStringLiteral("Logo path name does not point to a valid file.");
    }

  private:
    void onAccept();
    QLineEdit* addField(const QString& objectName, int maxLength);

    Database& m_db;
    // The record as the window read it; the save stores nothing when another
    // computer changed it since.
    RecordStamp m_loaded;
    // There was no company when the window read it.
    bool m_noneStored = false;
    QTabWidget* m_tabs;
    QLineEdit* m_name;
    QLineEdit* m_phone1;
    QLineEdit* m_phone2;
    QLineEdit* m_cell;
    QLineEdit* m_fax;
    QLineEdit* m_email;
    QLineEdit* m_vatNo;
    QLineEdit* m_companyReg;
    QLineEdit* m_stakes;
    std::array<QLineEdit*, 5> m_postAddress{};
    std::array<QLineEdit*, 5> m_physAddress{};
    PictureBox* m_logo;
};

}  // namespace kelvo
