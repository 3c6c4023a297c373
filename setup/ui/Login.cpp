/*
 * Covers the login dialog, applying a user's rights to the main window, and start-up's login step.
 * Login::onOk asks CheckLogin and, for each failed outcome, shows a message and moves focus to the
 * field to retype. On success it records the user, sets LoginSucceeded and the current user name,
 * applies the rights and closes. ApplyUserRights tags each action it hides with a dynamic
 * property, so that a later call can first undo exactly what it hid. RunLogin hashes any
 * clear-text passwords before showing the dialog.
 */
#include "setup/ui/Login.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Session.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Logo.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "ledger/PostingRights.h"

namespace kelvo {

void MaskPasswordField(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    // 42 is the character code of '*'.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

Login::Login(Database& db, QWidget* mainWindow, QWidget* parent)
    : QDialog(parent), m_db(db), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Kelvo Stable Management Login "));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(KelvoLogo(QSize(280, 160)));
    logo->setAlignment(Qt::AlignCenter);

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    MaskPasswordField(m_password);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is handled by the fields themselves, never by a default button.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* fields = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("User Name:"), this);
    nameLabel->setBuddy(m_userName);
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    passwordLabel->setBuddy(m_password);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_userName, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);
    // Enter in the password field is connected to onOk on the next line, so it submits the login.
    InstallEnterToTab(this, {m_password});
    connect(m_password, &QLineEdit::returnPressed, this, &Login::onOk);
    connect(m_ok, &QPushButton::clicked, this, &Login::onOk);
    // Cancel, Escape and the close box all leave LoginSucceeded false.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_userName->setFocus();
}

// Incomplete returns without a message. An unknown user sends focus to the password field, a wrong
// password selects the password for retyping, and a user with no password gets a message that
// names the trimmed user name and sends focus back to the name. An exception is shown, and the
// dialog stays open.
void Login::onOk() {
    try {
        const LoginOutcome outcome = CheckLogin(m_db, m_userName->text(), m_password->text());
        switch (outcome.result) {
            case LoginResult::Incomplete:
                return;
            case LoginResult::NoSuchUser:
                prompter().info(this, InvalidUserText(), LoginTitle());
                m_password->setFocus();
                return;
            case LoginResult::WrongPassword:
                prompter().info(this, InvalidPasswordText(), LoginTitle());
                m_password->setFocus();
                m_password->selectAll();
                return;
            case LoginResult::NoPassword:
                prompter().info(this, NoPasswordText(m_userName->text().trimmed()), LoginTitle());
                m_userName->setFocus();
                return;
            case LoginResult::Succeeded:
                break;
        }
        // The user and the flag are set before the rights are applied and before accept, so
        // whoever reads them after the dialog closes sees this login.
        m_user = outcome.user;
        LoginSucceeded = true;
        SetCurrentUserName(m_user.userName);
        // With no main window there is nothing to hide, but the login still succeeds.
        if (m_mainWindow) {
            ApplyUserRights(m_mainWindow, m_user.rights);
        }
        accept();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void ApplyUserRights(QWidget* mainWindow, const UserRights& rights) {
    // Money is posted from more than the debtors menu (health and training
    // records raise horse charges): those windows ask this too.
    SetMayPostMoney(rights.debtors);
    // What an earlier login hid comes back as it was before that login.
    static const char* const kHiddenByRights = "kelvoHiddenByRights";
    // A valid property marks an action hidden by an earlier call. The property holds the enabled
    // state the action had before that call. For example, an action already disabled before the
    // earlier login comes back visible but still disabled. Resetting the property to an empty
    // QVariant makes it invalid again.
    for (QAction* action : mainWindow->findChildren<QAction*>()) {
        const QVariant enabled = action->property(kHiddenByRights);
        if (enabled.isValid()) {
            action->setVisible(true);
            action->setEnabled(enabled.toBool());
            action->setProperty(kHiddenByRights, QVariant());
        }
    }
    for (const QString& name : HiddenMainWindowItems(rights)) {
        // Matching is by object name, so every action with that name is hidden.
        for (QAction* action : mainWindow->findChildren<QAction*>(name)) {
            // The enabled state is recorded before disabling, so the next call can restore the
            // state the action had before this one.
            action->setProperty(kHiddenByRights, action->isEnabled());
            action->setVisible(false);
            action->setEnabled(false);
        }
    }
}

// Exceptions from hashing are not caught here and reach the caller. The dialog's result code is
// ignored; only LoginSucceeded counts, so closing it any other way returns false.
bool RunLogin(AppContext& ctx) {
    HashClearTextPasswords(ctx.db);
    Login login(ctx.db, ctx.mainWindow, ctx.mainWindow);
    prompter().runModal(&login);
    return login.LoginSucceeded;
}

}  // namespace kelvo
