#include "setup/ui/SystemDetails.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "setup/Settings.h"

namespace kelvo {

SystemDetails::SystemDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("SystemDetails"));
    setWindowTitle(QStringLiteral("System Details"));

    m_interest = new QLineEdit(this);
    m_interest->setObjectName(QStringLiteral("txtdblInterestRate"));
    m_interest->setMaxLength(20);
    m_vat = new QLineEdit(this);
    m_vat->setObjectName(QStringLiteral("txtdblVAT"));
    m_vat->setMaxLength(20);
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Interest Rate"), m_interest);
    form->addRow(QStringLiteral("VAT Rate"), m_vat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    InstallEnterToTab(this);
    for (QLineEdit* field : {m_interest, m_vat}) {
        connect(field, &QLineEdit::editingFinished, this, [field] { keepLeadingNumber(field); });
    }
    connect(accept, &QPushButton::clicked, this, &SystemDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_interest->setFocus();
}

void SystemDetails::keepLeadingNumber(QLineEdit* field) {
    if (field->text().trimmed().isEmpty()) {
        return;
    }
    field->setText(PlainNumber(LeadingNumericValue(field->text())));
}

void SystemDetails::InitForm() {
    std::optional<SystemRates> rates;
    try {
        rates = ReadSystemRates(m_db);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    const SystemRates r = rates.value_or(SystemRates{});
    m_interest->setText(PlainNumber(r.interestRate));
    m_vat->setText(PlainNumber(r.vat));
}

void SystemDetails::onAccept() {
    if (m_interest->text().trimmed().isEmpty()) {
        prompter().info(this, InterestRequiredText());
        m_interest->setFocus();
        return;
    }
    if (m_vat->text().trimmed().isEmpty()) {
        prompter().info(this, VatRequiredText());
        m_vat->setFocus();
        return;
    }
    keepLeadingNumber(m_interest);
    keepLeadingNumber(m_vat);
    try {
        SaveSystemRates(
            m_db, {LeadingNumericValue(m_interest->text()), LeadingNumericValue(m_vat->text())});
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
