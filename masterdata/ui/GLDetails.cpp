/*
 * Edits one price-list charge item, and through a small second dialog, the account names an item
 * refers to. GLDetails reads the item in InitForm from g_GLIR and g_OwnerCharge, then fills the
 * fields and the account drop-down. onAccept builds a GLItem from the fields, checks it with
 * CheckGLItem, saves it and writes the stored key back into g_GLIR. The trial amounts pass through
 * two hidden fields, so a save writes back what the load read. Both dialogs keep the RecordStamp
 * of what they read and hand it to their save.
 */
#include "masterdata/ui/GLDetails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "masterdata/PriceList.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

GLDetails::GLDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("GLDetails"));
    setWindowTitle(QStringLiteral("General Ledger Account Details"));
    // The key is only displayed, zero padded. InitForm leaves it blank when no record was loaded.
    m_code = MakeLineEdit(this, QStringLiteral("txtGLIR"));
    ShowReadOnly(m_code);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cmbAccountName"));
    m_account->setMinimumWidth(160);
    QPushButton* accountAdd = MakeButton(this, "btnAccountAdd", QStringLiteral("Add"));
    QPushButton* accountModify = MakeButton(this, "btnAccountModify", QStringLiteral("Modify"));
    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 40);
    m_description->setMinimumWidth(280);
    m_vat = new QCheckBox(QStringLiteral("VAT Charge ?"), this);
    m_vat->setObjectName(QStringLiteral("chkbVATCharge"));
    m_discountable = new QCheckBox(QStringLiteral("Discountable ?"), this);
    m_discountable->setObjectName(QStringLiteral("chkbDiscountable"));
    m_monthly = new QCheckBox(QStringLiteral("Monthly ?"), this);
    m_monthly->setObjectName(QStringLiteral("chkbMonthly"));
    m_amount = new AmountField(this);
    m_amount->setObjectName(QStringLiteral("txtdblAmount"));
    m_amount->setMaxLength(26);
    m_trial = MakeLineEdit(this, QStringLiteral("txtdblTrial"));
    m_trialTotal = MakeLineEdit(this, QStringLiteral("txtdblTrialTotal"));
    // These stay hidden, yet InitForm fills them and onAccept parses them back, so the trial
    // values pass through the dialog unchanged.
    m_trial->setVisible(false);
    m_trialTotal->setVisible(false);

    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(m_account, 1);
    accountRow->addWidget(accountAdd);
    accountRow->addWidget(accountModify);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("General Ledger Code"), m_code);
    form->addRow(QStringLiteral("Account Name"), accountRow);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(m_vat);
    form->addRow(m_discountable);
    form->addRow(m_monthly);
    form->addRow(QStringLiteral("Default Amount"), m_amount);
    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_trial);
    layout->addWidget(m_trialTotal);
    layout->addLayout(buttons);

    connect(accountAdd, &QPushButton::clicked, this, [this] { onAccount(true); });
    connect(accountModify, &QPushButton::clicked, this, [this] { onAccount(false); });
    connect(m_accept, &QPushButton::clicked, this, &GLDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
}

// Starts from a default GLItem that carries only the owner flag. When g_GLIR is positive and the
// load finds the record, the stored item, its stamp and its padded code replace the defaults. A
// missing record or a load error keeps the defaults, with an empty code and an empty stamp.
void GLDetails::InitForm() {
    GLItem item;
    item.ownerCharge = g_OwnerCharge;
    m_code->clear();
    m_loaded = {};
    if (g_GLIR > 0) {
        try {
            if (const std::optional<GLItem> stored = LoadGLItem(m_db, g_GLIR)) {
                item = *stored;
                m_loaded = stored->loaded;
                m_code->setText(ZeroPad5(item.glIR));
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }
    m_description->setText(item.description);
    m_vat->setChecked(item.vatCharge);
    m_discountable->setChecked(item.discountable);
    m_monthly->setChecked(item.monthly);
    // Owner charges never show the monthly box. onAccept also clears it for them before saving.
    m_monthly->setVisible(!g_OwnerCharge);
    m_amount->setValue(item.amount);
    m_trial->setText(PlainNumber(item.trial));
    m_trialTotal->setText(PlainNumber(item.trialTotal));
    // The drop-down is filled last so it can select the account key of the item just shown.
    fillAccounts(item.accountNameIR);
}

void GLDetails::setAcceptVisible(bool visible) {
    m_accept->setVisible(visible);
}

// Collects key and description pairs for the drop-down. If the listing throws, the error is shown
// and the combo is still filled from whatever was collected, which may be nothing.
void GLDetails::fillAccounts(qint64 selectKey) {
    std::vector<std::pair<qint64, QString>> entries;
    try {
        for (const AccountName& a : ListAccountNames(m_db)) {
            entries.emplace_back(a.accountNameIR, a.description);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    FillKeyedCombo(m_account, entries, selectKey);
}

void GLDetails::onAccount(bool add) {
    // The key shown before the dialog runs is kept, so it can be selected again when the dialog is
    // cancelled.
    const qint64 shown = ComboKey(m_account);
    AccountNameDetails details(m_db, this);
    // Modify needs an entry to be shown. With a key of 0 or less, nothing opens.
    if (!add) {
        if (shown <= 0) {
            return;
        }
        details.g_AccountNameIR = shown;
        details.setName(m_account->currentText());
    }
    const int result = prompter().runModal(&details);
    // The drop-down is refilled from the database. An accepted save that returns key 12 selects
    // 12, while a cancel selects the previously shown key again.
    fillAccounts(result == QDialog::Accepted && details.g_AccountNameIR > 0
                     ? details.g_AccountNameIR
                     : shown);
}

void GLDetails::onAccept() {
    // The amount text is reformatted before value() reads it and before checkAmount judges it.
    m_amount->reformat();
    GLItem item;
    item.glIR = g_GLIR;
    item.accountNameIR = ComboKey(m_account);
    item.description = m_description->text();
    item.vatCharge = m_vat->isChecked();
    item.discountable = m_discountable->isChecked();
    // The hidden monthly box may still hold the stored value from InitForm. Clearing it here means
    // an owner charge is always saved as not monthly.
    if (g_OwnerCharge) {
        m_monthly->setChecked(false);
    }
    item.monthly = m_monthly->isChecked();
    item.amount = m_amount->value();
    item.trial = ParseAmount(m_trial->text());
    item.trialTotal = ParseAmount(m_trialTotal->text());
    item.ownerCharge = g_OwnerCharge;
    item.loaded = m_loaded;
    // CheckGLItem's refusal is tested first, then the amount's own check. Either one keeps the
    // dialog open with nothing saved.
    const QString refusal = CheckGLItem(item);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    if (!m_amount->checkAmount(QStringLiteral("Default Amount"))) {
        return;
    }
    try {
        // The returned key goes back into g_GLIR, which is how the caller learns the key of a
        // newly added item.
        g_GLIR = SaveGLItem(m_db, item);
    } catch (const std::exception& e) {
        // A failed save shows the error and leaves the dialog open, so the user can try again.
        ShowError(this, e);
        return;
    }
    accept();
}

AccountNameDetails::AccountNameDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("AccountNameDetails"));
    setWindowTitle(QStringLiteral("Account Name"));
    m_name = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 12);
    m_name->setMinimumWidth(160);
    QPushButton* accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Account Name"), m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The layout fixes the dialog at its size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(accept, &QPushButton::clicked, this, &AccountNameDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
}

// Must run after g_AccountNameIR is set, because the stamp built here pairs that key with the
// listed name. onAccount sets the key first. For an add this is never called, and the stamp stays
// empty.
void AccountNameDetails::setName(const QString& name) {
    m_name->setText(name);
    m_loaded = ShownAccountName(g_AccountNameIR, name);
}

// CheckAccountName runs against the database first. SaveAccountName then receives the key (0 for
// an add), the typed name and the stamp. Its returned key replaces g_AccountNameIR, so onAccount
// can select the saved entry. Any refusal or error keeps the dialog open.
void AccountNameDetails::onAccept() {
    try {
        const QString refusal = CheckAccountName(m_db, m_name->text());
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        g_AccountNameIR = SaveAccountName(m_db, g_AccountNameIR, m_name->text(), m_loaded);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
