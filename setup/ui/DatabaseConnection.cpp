/*
 * A modal dialog that edits the server address saved for this user, plus a separate password
 * prompt. InitForm shows the saved address and the description of what is in use now. Test checks
 * the address's form and then opens a short-lived read-only connection to report whether the
 * server answers. Accept checks only the address's form, saves it (empty means the data file) and
 * tells the user it takes effect at the next start. AskServerPassword builds its own dialog on the
 * stack and returns the typed text, or no value.
 */
#include "setup/ui/DatabaseConnection.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/ServerAddress.h"

namespace kelvo {

DatabaseConnection::DatabaseConnection(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DatabaseConnection"));
    setWindowTitle(QStringLiteral("Database Connection"));
    auto* layout = new QVBoxLayout(this);
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("lblCurrent"));
    m_current->setWordWrap(true);
    layout->addWidget(m_current);
    auto* form = new QFormLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("txtDatabase"));
    // The example address shows only while the field is empty.
    m_address->setPlaceholderText(QStringLiteral("postgresql://user@host:5432/kelvo"));
    m_address->setMinimumWidth(360);
    form->addRow(QStringLiteral("&Server address:"), m_address);
    layout->addLayout(form);
    auto* hint = new QLabel(
        QStringLiteral("Leave the address empty to keep the yard in the data file on this "
                       "computer. The password is not kept here: put it in the PostgreSQL "
                       "password file (~/.pgpass), or type it when Kelvo starts."),
        this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* test = new QPushButton(QStringLiteral("&Test"), this);
    test->setObjectName(QStringLiteral("btnTest"));
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Enter goes from the address to Accept; Test is reached by Tab or Alt+T.
    InstallEnterToTab(this);
    // Test is placed last in the focus order, after Cancel.
    SetFocusOrder({m_address, accept, cancel, test});
    connect(test, &QPushButton::clicked, this, &DatabaseConnection::onTest);
    connect(accept, &QPushButton::clicked, this, &DatabaseConnection::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_address->setFocus();
}

void DatabaseConnection::InitForm(const QString& inUse) {
    // The field shows the saved setting, while the label shows inUse. The two can differ when
    // something else chose the database for this run.
    m_address->setText(SavedDatabaseSetting());
    m_current->setText(QStringLiteral("In use now: %1").arg(inUse));
}

void DatabaseConnection::onTest() {
    // Trimmed, so an address made only of spaces counts as empty.
    const QString text = m_address->text().trimmed();
    if (text.isEmpty()) {
        prompter().info(this, QStringLiteral("No server address: the data file is used."));
        return;
    }
    QString error;
    // The address's form is checked first, so a malformed address reports the parser's message and
    // no connection is attempted.
    if (!ParseServerAddress(text, &error)) {
        prompter().info(this, error);
        m_address->setFocus();
        return;
    }
    // A separate Database object opened read-only with an empty password argument. It is closed at
    // once, and only the returned status is used.
    Database probe;
    OpenOptions options;
    options.readOnly = true;
    const OpenResult r = probe.openServer(text, {}, options);
    probe.close();
    // EmptyFile means the server answered but holds no yard. A successful open and NeedsUpgrade
    // both count as a working connection, because either way the server answered. Every other
    // status is explained by OpenProblemText.
    if (r.status == OpenStatus::EmptyFile) {
        prompter().info(this, QStringLiteral("The server answered: the connection works. The "
                                             "database holds no yard yet; Kelvo sets one up in "
                                             "it when it starts."));
    } else if (r.ok() || r.status == OpenStatus::NeedsUpgrade) {
        prompter().info(this, QStringLiteral("The server answered: the connection works."));
    } else {
        prompter().info(this, OpenProblemText(r));
    }
}

void DatabaseConnection::onAccept() {
    const QString text = m_address->text().trimmed();
    QString error;
    // An empty address is accepted and saved as empty. A non-empty one must parse. No connection
    // is tried here.
    if (!text.isEmpty() && !ParseServerAddress(text, &error)) {
        prompter().info(this, error);
        m_address->setFocus();
        return;
    }
    // Saved before the message, so the setting is stored even if the user dismisses the message
    // without reading it.
    SaveDatabaseSetting(text);
    prompter().info(this,
                    QStringLiteral("The new database setting is used when Kelvo starts next."));
    accept();
}

// The dialog and its widgets live on the stack and go away on return. The field's text is
// therefore read before the function returns, and only when the dialog was accepted. The reason
// text is shown on its own line below the server address.
std::optional<QString> AskServerPassword(QWidget* parent, const QString& address,
                                         const QString& why) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ServerPassword"));
    dialog.setWindowTitle(QStringLiteral("Database Password"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(
        QStringLiteral("The database server %1 asks for a password.\n%2").arg(address, why),
        &dialog);
    text->setObjectName(QStringLiteral("lblPrompt"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("txtPassword"));
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    field->setFocus();
    if (prompter().runModal(&dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return field->text();
}

}  // namespace kelvo
