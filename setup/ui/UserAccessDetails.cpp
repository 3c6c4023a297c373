/*
 * Edits one user's name and seven rights; a g_UserID of 0 means a new user. InitForm loads the
 * record and its stamp. save checks the name, stores the record with that stamp, and rereads it to
 * refresh the stamp, so a second save from the same window compares against the new stored state.
 * Accept also requires a stored password, so a new user must go through Set Password, which saves
 * first. A user saved only to receive a password is deleted again when the password dialog leaves
 * none. Plain Escape presses Set Password rather than closing.
 */
#include "setup/ui/UserAccessDetails.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "setup/Users.h"
#include "setup/ui/PasswordNew.h"

namespace kelvo {

UserAccessDetails::UserAccessDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("UserAccessDetails"));
    setWindowTitle(QStringLiteral("User Access Level Details"));

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("txtstrUserName"));
    m_userName->setMaxLength(15);
    auto box = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_debtors = box("chkblnDebtors", "Debtors");
    m_monthEnd = box("chkblnMonthEnd", "Month End");
    m_trainer = box("chkblnTrainer", "Trainer");
    m_breeder = box("chkblnBreeder", "Breeder");
    m_current = box("chkblnCurrent", "Current Reports");
    m_history = box("chkblnHistory", "History Reports");
    m_setup = box("chkblnSetup", "Setup");

    m_setPassword = new QPushButton(QStringLiteral("Set &Password"), this);
    m_setPassword->setObjectName(QStringLiteral("btnSetPassword"));
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("User Name"), this);
    nameLabel->setBuddy(m_userName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_userName);
    auto* rights = new QGridLayout;
    rights->addWidget(m_debtors, 0, 0);
    rights->addWidget(m_monthEnd, 1, 0);
    rights->addWidget(m_trainer, 2, 0);
    rights->addWidget(m_breeder, 3, 0);
    rights->addWidget(m_current, 0, 1);
    rights->addWidget(m_history, 1, 1);
    rights->addWidget(m_setup, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setPassword);
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(rights);
    layout->addLayout(buttons);

    InstallEnterToTab(this);
    connect(m_setPassword, &QPushButton::clicked, this, &UserAccessDetails::onSetPassword);
    connect(accept, &QPushButton::clicked, this, &UserAccessDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_userName->setFocus();
}

void UserAccessDetails::InitForm() {
    UserRecord user;
    // Reset first, so a missing or unreadable user leaves no stale stamp; the fields then show an
    // empty default UserRecord.
    m_loaded = {};
    if (g_UserID > 0) {
        try {
            if (std::optional<UserRecord> found = ReadUser(m_db, g_UserID)) {
                user = *found;
                m_loaded = found->loaded;
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }
    m_userName->setText(user.userName);
    m_debtors->setChecked(user.rights.debtors);
    m_monthEnd->setChecked(user.rights.monthEnd);
    m_trainer->setChecked(user.rights.trainer);
    m_breeder->setChecked(user.rights.breeder);
    m_current->setChecked(user.rights.current);
    m_history->setChecked(user.rights.history);
    m_setup->setChecked(user.rights.setup);
    for (QCheckBox* c :
         {m_debtors, m_monthEnd, m_trainer, m_breeder, m_current, m_history, m_setup}) {
        // For the orig user the boxes are disabled, but save still stores their shown, loaded
        // states.
        c->setEnabled(!user.orig);
    }
    if (user.orig) {
        prompter().info(this, OrigUserRightsLockedText());
    }
}

bool UserAccessDetails::save() {
    if (m_userName->text().trimmed().isEmpty()) {
        prompter().info(this, UserNameRequiredText());
        m_userName->setFocus();
        return false;
    }
    try {
        // Passing the user's own id keeps the current name from counting against itself; a
        // non-empty result names the user who already holds it.
        const QString taken = UserNameTakenBy(m_db, m_userName->text(), g_UserID);
        if (!taken.isEmpty()) {
            prompter().info(this, UserNameTakenText(taken));
            m_userName->setFocus();
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
        return false;
    }
    UserRecord user;
    user.id = g_UserID;
    user.userName = m_userName->text();
    user.rights.debtors = m_debtors->isChecked();
    user.rights.monthEnd = m_monthEnd->isChecked();
    user.rights.trainer = m_trainer->isChecked();
    user.rights.breeder = m_breeder->isChecked();
    user.rights.current = m_current->isChecked();
    user.rights.history = m_history->isChecked();
    user.rights.setup = m_setup->isChecked();
    user.loaded = m_loaded;
    try {
        SaveUser(m_db, user);
        // What is stored now is what this window shows.
        const std::optional<UserRecord> saved = ReadUser(m_db, user.id);
        // A record no longer found after the save leaves a default stamp.
        m_loaded = saved ? saved->loaded : RecordStamp();
    } catch (const std::exception& e) {
        ShowError(this, e);
        return false;
    }
    // user.id is taken as the key after SaveUser, which is how a new user's key reaches g_UserID
    // and the caller.
    g_UserID = user.id;
    m_userName->setText(user.userName);
    return true;
}

bool UserAccessDetails::passwordMissing() {
    // An unsaved user counts as missing, so Accept on a new user asks for a password first.
    if (g_UserID <= 0) {
        return true;
    }
    try {
        // A user deleted meanwhile is left to the save, which says so.
        const std::optional<UserRecord> user = ReadUser(m_db, g_UserID);
        // A user no longer found gives false, so onAccept goes on to save, whose refusal tells the
        // user.
        return user && !user->hasPassword;
    } catch (const std::exception& e) {
        ShowError(this, e);
        // A read error counts as missing, which blocks Accept with the password message after the
        // error.
        return true;
    }
}

void UserAccessDetails::onAccept() {
    // The name's own refusals come first (save() says them and stores nothing).
    bool nameRefused = m_userName->text().trimmed().isEmpty();
    try {
        // A lookup error is ignored here; save() repeats the lookup and reports it.
        nameRefused = nameRefused || !UserNameTakenBy(m_db, m_userName->text(), g_UserID).isEmpty();
    } catch (const std::exception&) {
    }
    if (nameRefused) {
        save();
        return;
    }
    if (passwordMissing()) {
        prompter().info(this, PasswordRequiredText());
        m_setPassword->setFocus();
        return;
    }
    if (save()) {
        accept();
    }
}

void UserAccessDetails::onSetPassword() {
    const QString name = m_userName->text().trimmed();
    // Records whether this click created the user, which decides the clean-up after the password
    // dialog.
    const bool savedNow = g_UserID <= 0;
    if (g_UserID <= 0) {
        // Nothing is stored when the user declines or save refuses the name.
        if (!prompter().okCancel(this, SaveUserFirstQuestion(name))) {
            return;
        }
        if (!save()) {
            return;
        }
    }
    PasswordNew password(m_db, this);
    password.g_UserID = g_UserID;
    password.setWindowTitle(NewPasswordCaption(m_userName->text().trimmed()));
    prompter().runModal(&password);
    // Saved only for its password: without one, the user is not kept.
    if (savedNow && passwordMissing()) {
        try {
            // If the delete fails, the error is shown and the user stays stored with g_UserID
            // kept.
            DeleteUser(m_db, g_UserID);
            // Returning to the adding state means a later Accept or Set Password starts over as a
            // new user.
            g_UserID = 0;
            m_loaded = {};
            prompter().info(this, UserNotKeptWithoutPasswordText(name));
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }
}

void UserAccessDetails::keyPressEvent(QKeyEvent* event) {
    // Only Escape with no modifier is taken; every other key, Escape with modifiers included, goes
    // to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_setPassword->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelvo
