/*
 * Lets the user edit the outgoing mail settings, store them and send a test message. The
 * constructor only builds the fields and wires the buttons; InitForm must be called afterwards to
 * fill the fields from the database. Accept and Send Test both go through checkedSettings, which
 * reads the fields via typedSettings and shows MailSettingsProblem's message when there is one.
 * Accept saves the settings, then stores any typed password in the keyring. Send Test uses the
 * typed settings even if unsaved, takes the typed or remembered password, and sends through a new
 * SmtpClient for that one test.
 */
#include "mail/ui/EmailSetup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "mail/SendLog.h"
#include "mail/SmtpClient.h"

namespace kelvo {

EmailSetup::EmailSetup(Database& db, QWidget* parent, std::unique_ptr<Keyring> keyring)
    : QDialog(parent), m_db(db), m_keyring(keyring ? std::move(keyring) : DesktopKeyring()) {
    setObjectName(QStringLiteral("EmailSetup"));
    setWindowTitle(QStringLiteral("E-mail"));
    // Every text field gets an object name and a length limit; the port's limit of 5 fits 65535.
    auto field = [this](const char* name, int maxLength) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setMaxLength(maxLength);
        return f;
    };
    m_server = field("txtServer", 255);
    m_port = field("txtPort", 5);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("cboSecurity"));
    // typedSettings maps these names back; any text other than the Tls and None names counts as
    // StartTls.
    m_security->addItems({SecurityName(SmtpSecurity::StartTls), SecurityName(SmtpSecurity::Tls),
                          SecurityName(SmtpSecurity::None)});
    m_user = field("txtUser", 255);
    m_password = field("txtPassword", 255);
    m_password->setEchoMode(QLineEdit::Password);
    m_fromName = field("txtFromName", 255);
    m_fromAddress = field("txtFromAddress", 255);
    m_replyTo = field("txtReplyTo", 255);
    m_copyTo = field("txtCopyTo", 255);
    auto* test = new QPushButton(QStringLiteral("Send &Test Message"), this);
    test->setObjectName(QStringLiteral("btnSendTest"));
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server"), m_server);
    form->addRow(QStringLiteral("Port"), m_port);
    form->addRow(QStringLiteral("Security"), m_security);
    form->addRow(QStringLiteral("User Name"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Sender Name"), m_fromName);
    form->addRow(QStringLiteral("Sender Address"), m_fromAddress);
    form->addRow(QStringLiteral("Reply-To"), m_replyTo);
    form->addRow(QStringLiteral("Copy To"), m_copyTo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    InstallEnterToTab(this);
    connect(test, &QPushButton::clicked, this, &EmailSetup::onSendTest);
    connect(accept, &QPushButton::clicked, this, &EmailSetup::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_server->setFocus();
}

void EmailSetup::InitForm() {
    MailSettings s;
    try {
        // If loading fails, the error is shown and the fields are filled from a default
        // MailSettings.
        s = LoadMailSettings(m_db);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    m_server->setText(s.server);
    m_port->setText(QString::number(s.port));
    m_security->setCurrentText(SecurityName(s.security));
    m_user->setText(s.user);
    // The stored password is never shown. An empty field on Accept leaves the stored password
    // untouched, because StoreMailPassword is called only for typed text.
    m_password->clear();
    m_fromName->setText(s.fromName);
    m_fromAddress->setText(s.fromAddress);
    m_replyTo->setText(s.replyTo);
    m_copyTo->setText(s.copyTo);
}

MailSettings EmailSetup::typedSettings() const {
    MailSettings s;
    s.server = m_server->text().trimmed();
    bool ok = false;
    // A port that does not read as a number, such as "25a", becomes 0, and MailSettingsProblem
    // judges it.
    s.port = m_port->text().trimmed().toInt(&ok);
    if (!ok) {
        s.port = 0;
    }
    const QString security = m_security->currentText();
    s.security = security == SecurityName(SmtpSecurity::Tls)    ? SmtpSecurity::Tls
                 : security == SecurityName(SmtpSecurity::None) ? SmtpSecurity::None
                                                                : SmtpSecurity::StartTls;
    s.user = m_user->text().trimmed();
    s.fromName = m_fromName->text().trimmed();
    s.fromAddress = m_fromAddress->text().trimmed();
    s.replyTo = m_replyTo->text().trimmed();
    s.copyTo = m_copyTo->text().trimmed();
    return s;
}

std::optional<MailSettings> EmailSetup::checkedSettings() {
    const MailSettings s = typedSettings();
    const QString problem = MailSettingsProblem(s);
    if (!problem.isEmpty()) {
        prompter().info(this, problem);
        return std::nullopt;
    }
    return s;
}

void EmailSetup::onAccept() {
    const auto s = checkedSettings();
    if (!s) {
        return;
    }
    try {
        // A MailError is shown as a plain message and any other exception through ShowError;
        // either way the dialog stays open.
        SaveMailSettings(m_db, *s);
    } catch (const MailError& e) {
        prompter().info(this, e.message());
        return;
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    // The password is stored only after the settings are saved. If the keyring refuses it,
    // NoKeyringText is shown and the dialog still closes.
    if (!m_password->text().isEmpty() && !StoreMailPassword(*s, *m_keyring, m_password->text())) {
        prompter().info(this, NoKeyringText());
    }
    accept();
}

void EmailSetup::onSendTest() {
    const auto s = checkedSettings();
    if (!s) {
        return;
    }
    QString password = m_password->text();
    if (password.isEmpty()) {
        // With nothing typed, a password remembered for these settings is used; if there is none,
        // the user is asked to type one.
        const auto known = SessionMailPassword(*s, *m_keyring, {});
        if (!known) {
            prompter().info(this, PasswordNeededText());
            m_password->setFocus();
            return;
        }
        password = *known;
    }
    try {
        // The client lives only for this test. SendTestMessage also writes a log row of kind
        // "Test".
        SmtpClient client(*s, password);
        const SmtpResult r = SendTestMessage(m_db, *s, client);
        if (r.sent) {
            prompter().info(this, QStringLiteral("The test message was sent to %1.")
                                      .arg(s->fromAddress));
        } else {
            prompter().info(this, QStringLiteral("The test message was not sent: %1").arg(r.reply),
                            kDefaultPromptTitle, PromptIcon::Warning);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
