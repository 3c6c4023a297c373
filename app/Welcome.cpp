/*
 * Builds the dialogs of a first start. Welcome records the button pressed in its choice field and
 * accepts; NewYardDialog gathers the yard's particulars and the administrator's password and
 * stores them with StartNewYard; AdminPasswordDialog replaces the administrator's password through
 * SetUserPassword. Both password dialogs share AdminPasswordFields, the refusal check and the
 * OK/Cancel row, and accept only after their database call succeeds; a thrown exception is shown
 * and the dialog stays open. DemoYardFolder and OpenDemoYard place, open and, when empty, fill the
 * demo yard.
 */
#include "app/Welcome.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Logo.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/YardGenerator.h"
#include "setup/FirstStart.h"
#include "setup/Settings.h"
#include "setup/Users.h"
#include "setup/ui/Login.h"

namespace kelvo {

Welcome::Welcome(bool onServer, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Welcome"));
    setWindowTitle(QStringLiteral("Welcome to Kelvo"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setPixmap(KelvoLogo(QSize(280, 160)));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto* intro = new QLabel(
        onServer ? QStringLiteral("The server's yard database is empty. How do you want to begin?")
                 : QStringLiteral("This data folder holds no yard yet. How do you want to begin?"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    struct Option {
        const char* name;
        const char* caption;
        WelcomeChoice choice;
    };
    const Option options[] = {
        {"btnNewYard", "&Start a new yard", WelcomeChoice::NewYard},
        {"btnImport", "&Import the earlier version's files", WelcomeChoice::Import},
        {"btnDemo", "&Look around a demo yard", WelcomeChoice::Demo},
        {"btnServer", "&Connect to the office's server", WelcomeChoice::Server},
    };
    QPushButton* first = nullptr;
    for (const Option& o : options) {
        // On a server the Server button is left out, leaving three. NewYard is listed first and
        // never skipped, so first is always set before the setFocus at the end.
        if (onServer && o.choice == WelcomeChoice::Server) {
            continue;
        }
        auto* b = new QPushButton(QString::fromUtf8(o.caption), this);
        b->setObjectName(QString::fromLatin1(o.name));
        // The choice is copied into the lambda; this->choice names the member, which otherwise the
        // captured local would hide.
        const WelcomeChoice choice = o.choice;
        connect(b, &QPushButton::clicked, this, [this, choice] {
            this->choice = choice;
            accept();
        });
        layout->addWidget(b);
        // The first button shown is made default, so Enter on the dialog starts a new yard.
        if (!first) {
            first = b;
            b->setDefault(true);
        }
    }
    auto* quit = new QPushButton(QStringLiteral("&Quit"), this);
    quit->setObjectName(QStringLiteral("btnQuit"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(quit);
    first->setFocus();
}

// The line edits and label are children of owner and this object is too, so they live as long as
// the dialog; the caller puts them into its own form.
AdminPasswordFields::AdminPasswordFields(QWidget* owner) : QObject(owner) {
    password = new QLineEdit(owner);
    password->setObjectName(QStringLiteral("txtPassword"));
    MaskPasswordField(password);
    confirmation = new QLineEdit(owner);
    confirmation->setObjectName(QStringLiteral("txtConfirmPassword"));
    MaskPasswordField(confirmation);
    strength = new QLabel(owner);
    strength->setObjectName(QStringLiteral("lblStrength"));
    // The strength label stays empty while the password is empty and is rated again on each
    // change; the confirmation is never rated.
    const auto show = [this] {
        strength->setText(password->text().isEmpty()
                              ? QString()
                              : PasswordStrengthText(RatePassword(password->text())));
    };
    connect(password, &QLineEdit::textChanged, this, show);
}

namespace {
// Tells a refused password and puts the cursor where it is to be typed again.
bool passwordRefused(QWidget* parent, AdminPasswordFields* fields) {
    // Returns true when refused. Weak puts the cursor in the password, Mismatch in the
    // confirmation, with the text selected so typing replaces it.
    switch (CheckAdminPassword(fields->password->text(), fields->confirmation->text())) {
        case AdminPasswordCheck::Weak:
            prompter().info(parent, AdminPasswordWeakText());
            fields->password->setFocus();
            fields->password->selectAll();
            return true;
        case AdminPasswordCheck::Mismatch:
            prompter().info(parent, AdminPasswordMismatchText());
            fields->confirmation->setFocus();
            fields->confirmation->selectAll();
            return true;
        case AdminPasswordCheck::Ok:
            break;
    }
    return false;
}

QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is default or auto-default, so Enter in a field never clicks OK by itself.
    // Only Cancel is wired here; OK is returned for the caller to connect to its own onOk.
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
}
}  // namespace

NewYardDialog::NewYardDialog(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("NewYard"));
    setWindowTitle(QStringLiteral("Start a New Yard"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A maxLength of 0 leaves the field unlimited, as for the two rates.
    const auto field = [this, form](const char* name, const char* caption, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0) {
            e->setMaxLength(maxLength);
        }
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    m_name = field("txtCompanyName", "Company &Name:", 40);
    for (int i = 0; i < 4; ++i) {
        // The temporary Latin-1 bytes live to the end of the statement, which is long enough for
        // field to copy them. The rows are txtAddress1 to txtAddress4, and only the first has a
        // caption.
        m_address[i] = field(QStringLiteral("txtAddress%1").arg(i + 1).toLatin1().constData(),
                             i == 0 ? "&Address:" : "", 30);
    }
    m_vatNo = field("txtVATNo", "&VAT Number:", 10);
    m_vatRate = field("txtVATRate", "VAT &Rate (%):", 0);
    m_interestRate = field("txtInterestRate", "&Interest Rate (% a month):", 0);
    m_password = new AdminPasswordFields(this);
    form->addRow(QStringLiteral("Administrator's &Password:"), m_password->password);
    form->addRow(QStringLiteral("&Confirm Password:"), m_password->confirmation);
    form->addRow(QString(), m_password->strength);
    layout->addWidget(new QLabel(QStringLiteral(
        "Your yard's particulars (all can be changed later under Setup), and the password of "
        "its administrator, the user admin.")));
    layout->addLayout(form);
    QPushButton* ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &NewYardDialog::onOk);
    // Enter in the confirmation field confirms the dialog, as OK does.
    connect(m_password->confirmation, &QLineEdit::returnPressed, this, &NewYardDialog::onOk);
    InstallEnterToTab(this, {m_password->confirmation});
    m_name->setFocus();
}

void NewYardDialog::onOk() {
    NewYardDetails d;
    d.companyName = m_name->text();
    for (int i = 0; i < 4; ++i) {
        d.address[size_t(i)] = m_address[i]->text();
    }
    d.vatNo = m_vatNo->text();
    d.vatRate = m_vatRate->text();
    d.interestRate = m_interestRate->text();
    d.adminPassword = m_password->password->text();
    d.adminPasswordConfirmation = m_password->confirmation->text();
    // The checks run in the order name, rates, password; the first problem found is reported with
    // NewYardProblem and the cursor goes to that field.
    if (d.companyName.trimmed().isEmpty() || d.companyName.trimmed().size() > 40) {
        prompter().info(this, NewYardProblem(d));
        m_name->setFocus();
        return;
    }
    for (QLineEdit* rate : {m_vatRate, m_interestRate}) {
        // An empty rate is allowed; only non-empty text that ParseRate refuses stops the dialog.
        if (!rate->text().trimmed().isEmpty() && !ParseRate(rate->text())) {
            prompter().info(this, NewYardProblem(d));
            rate->setFocus();
            rate->selectAll();
            return;
        }
    }
    if (passwordRefused(this, m_password)) {
        return;
    }
    try {
        // Everything typed is stored at once. On failure the dialog stays open with its fields
        // intact, so the user can try again.
        StartNewYard(m_db, d);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    prompter().info(this, NewYardReadyText(d.companyName));
    accept();
}

AdminPasswordDialog::AdminPasswordDialog(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("AdminPassword"));
    setWindowTitle(QStringLiteral("Administrator's Password"));
    auto* layout = new QVBoxLayout(this);
    auto* why = new QLabel(ChangeDefaultPasswordText(), this);
    why->setWordWrap(true);
    layout->addWidget(why);
    auto* form = new QFormLayout;
    m_password = new AdminPasswordFields(this);
    form->addRow(QStringLiteral("New &Password:"), m_password->password);
    form->addRow(QStringLiteral("&Confirm Password:"), m_password->confirmation);
    form->addRow(QString(), m_password->strength);
    layout->addLayout(form);
    QPushButton* ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &AdminPasswordDialog::onOk);
    connect(m_password->confirmation, &QLineEdit::returnPressed, this, &AdminPasswordDialog::onOk);
    InstallEnterToTab(this, {m_password->confirmation});
    m_password->password->setFocus();
}

void AdminPasswordDialog::onOk() {
    if (passwordRefused(this, m_password)) {
        return;
    }
    try {
        // The administrator's id is looked up when OK is pressed, not when the dialog opens.
        SetUserPassword(m_db, AdministratorId(m_db), m_password->password->text());
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    prompter().info(this, QStringLiteral("The administrator's password was changed."));
    accept();
}

// Resolves dataDir to an absolute path, takes its parent and puts the demo folder in it:
// "/home/u/Kelvo Data" gives "/home/u/Kelvo Demo Yard". A relative dataDir is resolved against the
// current directory first.
QString DemoYardFolder(const QString& dataDir) {
    return QDir(QFileInfo(QDir(dataDir).absolutePath()).absolutePath())
        .filePath(QStringLiteral("Kelvo Demo Yard"));
}

bool OpenDemoYard(QWidget* parent, Database& db, const QString& demoDir) {
    // Creates the folder and any missing parents; the result is not checked here.
    QDir().mkpath(demoDir);
    OpenOptions options;
    // A new demo folder has an empty file, which would otherwise be refused.
    options.acceptEmptyFile = true;
    const OpenResult r = db.open(demoDir, options);
    if (!r.ok()) {
        prompter().info(parent, OpenProblemText(r), QString::fromLatin1(kDefaultPromptTitle),
                        PromptIcon::Critical);
        return false;
    }
    try {
        // Seeding and generating happen only for an empty yard, so reopening the demo keeps what
        // was done in it before.
        if (YardIsEmpty(db)) {
            // Users are seeded with the default stored password, which is why the message below
            // gives the administrator's password from AdminPasswordSetting.
            SeedDefaultRecords(db, [] { return DefaultUserStoredPassword(); });
            GenerateYard(db, YardOptions{});
        }
    } catch (const std::exception& e) {
        ShowError(parent, e);
        // On failure the database is closed before returning false.
        db.close();
        return false;
    }
    prompter().info(parent,
                    QStringLiteral("The demo yard in %1 is made up: look around and try "
                                   "anything. Log in as admin with the password %2.")
                        .arg(QDir::toNativeSeparators(demoDir), AdminPasswordSetting()));
    return true;
}

}  // namespace kelvo
