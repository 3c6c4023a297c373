/*
 * A modal dialog for setting the current user's password, typed twice. Both fields are masked and
 * hold at most 15 characters. onAccept lets CheckNewPassword judge the pair: a password that is
 * too short or a confirmation that does not match shows a message and selects the field to retype.
 * A valid pair is stored with SetUserPassword for g_UserID, and the dialog closes only when that
 * did not throw.
 */
#include "setup/ui/PasswordNew.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "setup/Users.h"
#include "setup/ui/Login.h"

namespace kelvo {

PasswordNew::PasswordNew(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("PasswordNew"));
    setWindowTitle(QStringLiteral("New Password"));

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtNewPassword"));
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("txtConfirmPassword"));
    for (QLineEdit* field : {m_password, m_confirmation}) {
        // Typing past 15 characters is cut off, so any length check only ever sees up to 15
        // characters.
        field->setMaxLength(15);
        MaskPasswordField(field);
    }
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    auto* passwordLabel = new QLabel(QStringLiteral("New Password"), this);
    passwordLabel->setBuddy(m_password);
    auto* confirmationLabel = new QLabel(QStringLiteral("Confirm New Password"), this);
    confirmationLabel->setBuddy(m_confirmation);
    fields->addWidget(passwordLabel, 0, 0);
    fields->addWidget(m_password, 0, 1);
    fields->addWidget(confirmationLabel, 1, 0);
    fields->addWidget(m_confirmation, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(m_password, m_confirmation);
    setTabOrder(m_confirmation, accept);
    setTabOrder(accept, cancel);
    InstallEnterToTab(this);
    connect(accept, &QPushButton::clicked, this, &PasswordNew::onAccept);
    // Cancel and Escape close without a change.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void PasswordNew::onAccept() {
    // The password is not trimmed, so leading and trailing spaces are part of it.
    const QString password = m_password->text();
    switch (CheckNewPassword(password, m_confirmation->text())) {
        case NewPasswordCheck::TooShort:
            prompter().info(this, PasswordTooShortText());
            m_password->setFocus();
            m_password->selectAll();
            return;
        case NewPasswordCheck::Mismatch:
            prompter().info(this, PasswordMismatchText());
            m_confirmation->setFocus();
            m_confirmation->selectAll();
            return;
        case NewPasswordCheck::Ok:
            break;
    }
    try {
        // When g_UserID is not positive, nothing is written, yet the dialog still closes as
        // accepted.
        if (g_UserID > 0) {
            SetUserPassword(m_db, g_UserID, password);
        }
    } catch (const std::exception& e) {
        // On a failed save the dialog stays open with both fields as typed.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
