/*
 * A modal dialog that shows and edits the company's own particulars on three tabs: Details,
 * Address and Logo. The constructor only builds and lays out the fields. InitForm must be called
 * before showing the dialog: it reads the stored record into the fields and keeps its stamp and a
 * flag that says whether any record existed. onAccept checks the name and the logo path, copies
 * every field back into a CompanyRecord along with that stamp and flag, and passes it to
 * SaveCompany. The dialog closes as accepted only when the save does not throw.
 */
#include "setup/ui/CompanyDetails.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/PictureBox.h"
#include "common/ui/Prompter.h"
#include "setup/Settings.h"

namespace kelvo {

CompanyDetails::CompanyDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("CompanyDetails"));
    setWindowTitle(QStringLiteral("Company Details"));

    m_name = addField(QStringLiteral("txtstrName"), 40);
    m_phone1 = addField(QStringLiteral("txtstrPhone1"), 20);
    m_phone2 = addField(QStringLiteral("txtstrPhone2"), 20);
    m_cell = addField(QStringLiteral("txtstrCell"), 20);
    m_fax = addField(QStringLiteral("txtstrFax"), 20);
    m_email = addField(QStringLiteral("txtstrEmail"), 40);
    m_vatNo = addField(QStringLiteral("txtstrVATNo"), 10);
    m_companyReg = addField(QStringLiteral("txtstrCompanyReg"), 20);
    // The stakes percentage is a plain text field and is not limited to digits; onAccept turns its
    // text into a number.
    m_stakes = addField(QStringLiteral("txtdblStakes"), 20);
    // Each address has five lines, and their object names are numbered from 1, so they run from
    // txtstrPostAddress1 to txtstrPostAddress5.
    for (int i = 0; i < 5; ++i) {
        m_postAddress[size_t(i)] = addField(QStringLiteral("txtstrPostAddress%1").arg(i + 1), 30);
        m_physAddress[size_t(i)] = addField(QStringLiteral("txtstrPhysAddress%1").arg(i + 1), 30);
    }
    m_logo = new PictureBox(this);
    m_logo->setObjectNames(QStringLiteral("txtstrLogoPath"), QStringLiteral("btnLogoPath"),
                           QStringLiteral("chkStretch"), QStringLiteral("imgLogo"));
    // The path is capped at 150 characters, and browsing starts in the program's own folder.
    m_logo->pathField()->setMaxLength(150);
    m_logo->setStartFolder(QCoreApplication::applicationDirPath());

    auto* details = new QWidget;
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Name"), m_name);
    detailsForm->addRow(QStringLiteral("Tel (W)"), m_phone1);
    detailsForm->addRow(QStringLiteral("Tel (H)"), m_phone2);
    detailsForm->addRow(QStringLiteral("Cell"), m_cell);
    detailsForm->addRow(QStringLiteral("Fax"), m_fax);
    detailsForm->addRow(QStringLiteral("Email"), m_email);
    detailsForm->addRow(QStringLiteral("VAT No"), m_vatNo);
    detailsForm->addRow(QStringLiteral("Company Registration"), m_companyReg);
    detailsForm->addRow(QStringLiteral("Stakes Percentage"), m_stakes);

    auto* address = new QWidget;
    auto* addressForm = new QFormLayout(address);
    for (int i = 0; i < 5; ++i) {
        // Only the first of each group of five lines gets a label, so each address reads as one
        // block under its heading.
        addressForm->addRow(i == 0 ? QStringLiteral("Postal Address") : QString(),
                            m_postAddress[size_t(i)]);
    }
    for (int i = 0; i < 5; ++i) {
        addressForm->addRow(i == 0 ? QStringLiteral("Physical Address") : QString(),
                            m_physAddress[size_t(i)]);
    }

    auto* logo = new QWidget;
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->addWidget(new QLabel(QStringLiteral("Logo")));
    logoLayout->addWidget(m_logo);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabCompany"));
    m_tabs->addTab(details, QStringLiteral("Details"));
    m_tabs->addTab(address, QStringLiteral("Address"));
    m_tabs->addTab(logo, QStringLiteral("Logo"));

    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    InstallEnterToTab(this);
    connect(accept, &QPushButton::clicked, this, &CompanyDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The logo column is as wide as a path needs on every data file, so the
    // widening older files needed when this window opened is nothing here.
    m_tabs->setCurrentIndex(0);
    m_name->setFocus();
}

// Creates a line edit owned by the dialog and caps its input at maxLength. Its width is sized for
// maxLength characters, up to 40. Every field built here asks for 40 or fewer, so each is as wide
// as its own limit; for example, the phone fields fit 20 characters.
QLineEdit* CompanyDetails::addField(const QString& objectName, int maxLength) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setMaxLength(maxLength);
    SizeForCharacters(field, std::min(maxLength, 40));
    return field;
}

void CompanyDetails::InitForm() {
    std::optional<CompanyRecord> company;
    // Cleared before the read, so a second call does not keep the value from the first.
    m_noneStored = false;
    try {
        company = ReadCompany(m_db);
        m_noneStored = !company;
    } catch (const std::exception& e) {
        // After a read error the fields are filled as for a missing record. m_noneStored stays
        // false because its assignment never ran.
        ShowError(this, e);
    }
    // With no record, or after an error, a default-constructed record fills every field, and
    // m_loaded gets its default stamp.
    const CompanyRecord c = company.value_or(CompanyRecord{});
    m_loaded = c.loaded;
    m_name->setText(c.name);
    m_phone1->setText(c.phone1);
    m_phone2->setText(c.phone2);
    m_cell->setText(c.cell);
    m_fax->setText(c.fax);
    m_email->setText(c.email);
    m_vatNo->setText(c.vatNo);
    m_companyReg->setText(c.companyReg);
    for (size_t i = 0; i < 5; ++i) {
        m_postAddress[i]->setText(c.postAddress[i]);
        m_physAddress[i]->setText(c.physAddress[i]);
    }
    // There are three cases. A missing record shows "0", a stored record with a null percentage
    // shows blank, and any other record shows the number as PlainNumber writes it.
    if (!company) {
        m_stakes->setText(QStringLiteral("0"));
    } else {
        m_stakes->setText(c.stakesIsNull ? QString() : PlainNumber(c.stakes));
    }
    // The picture is shown only when the path names an existing file; a path
    // to a file deleted since stays in the field without a picture.
    m_logo->setPath(c.logoPath);
    // Returns to the Details tab in case an earlier showing left another tab selected.
    m_tabs->setCurrentIndex(0);
}

// The checks run in order and stop at the first failure, each time moving to the tab that holds
// the bad field. A name made only of spaces counts as empty.
void CompanyDetails::onAccept() {
    if (m_name->text().trimmed().isEmpty()) {
        prompter().info(this, NameRequiredText());
        m_tabs->setCurrentIndex(0);
        m_name->setFocus();
        return;
    }
    // A blank logo path is accepted: the reports then print no logo.
    const QString logoPath = m_logo->path();
    // isFile is false for a folder or a missing path, so either case is refused.
    if (!logoPath.isEmpty() && !QFileInfo(logoPath).isFile()) {
        prompter().info(this, LogoMissingText());
        // Index 2 is the Logo tab, the third one added.
        m_tabs->setCurrentIndex(2);
        m_logo->pathField()->setFocus();
        return;
    }
    CompanyRecord c;
    c.name = m_name->text();
    c.phone1 = m_phone1->text();
    c.phone2 = m_phone2->text();
    c.cell = m_cell->text();
    c.fax = m_fax->text();
    c.email = m_email->text();
    c.vatNo = m_vatNo->text();
    c.companyReg = m_companyReg->text();
    for (size_t i = 0; i < 5; ++i) {
        c.postAddress[i] = m_postAddress[i]->text();
        c.physAddress[i] = m_physAddress[i]->text();
    }
    c.logoPath = logoPath;
    // A stakes percentage that is no number is stored as 0.
    c.stakes = ParseAmount(m_stakes->text());
    // The null flag is always cleared, so a field left blank is saved as a number, never as null.
    c.stakesIsNull = false;
    // The stamp and the flag are the ones InitForm recorded, not values read again at save time.
    c.loaded = m_loaded;
    c.noneStored = m_noneStored;
    try {
        SaveCompany(m_db, c);
    } catch (const std::exception& e) {
        ShowError(this, e);
        // On a failed save the dialog stays open and keeps what the user typed.
        return;
    }
    accept();
}

}  // namespace kelvo
