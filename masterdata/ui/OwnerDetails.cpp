/*
 * Edits one owner on four tab pages (Details, Address, Accounts, Other Details) in add, modify or
 * view mode. Text columns are kept in m_texts, keyed by their record column name, so InitForm and
 * onAccept can copy them to and from an OwnerRecord in a loop. InitForm must run after
 * g_DetailView and g_OwnerIR are set: it resets every field to its default, loads the record for
 * modify or view, and snapshots the balances. The field-leave rules normalise the numeric fields
 * and, in add mode, derive the opening and closing balances. onAccept runs those rules again,
 * validates, asks about duplicate names, and saves through AddOwner or UpdateOwner, passing along
 * the stamp taken at load.
 */
#include "masterdata/ui/OwnerDetails.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "masterdata/FieldRules.h"
#include "masterdata/Owners.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

// QPlainTextEdit has no maximum length, so the textChanged handler in the constructor enforces
// this cap.
constexpr int kAccountsEmailLength = 250;

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    // Tab moves to the next field instead of inserting a tab character into the memo.
    m->setTabChangesFocus(true);
    return m;
}

AmountField* MakeAmount(QWidget* parent, const QString& name) {
    auto* a = new AmountField(parent);
    a->setObjectName(name);
    return a;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

OwnerDetails::OwnerDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("OwnerDetails"));
    setWindowTitle(QStringLiteral("Owner Details"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabOwner"));
    // Names the editor "txt" plus the column and files it in m_texts under that column. InitForm
    // and onAccept then read and write the record's texts by the same key, so a new plain text
    // field only needs one addText call.
    auto addText = [this](QFormLayout* form, const QString& label, const QString& column,
                          int length) {
        QLineEdit* e = MakeLineEdit(this, QStringLiteral("txt") + column, length);
        m_texts.insert(column, e);
        form->addRow(label, e);
        return e;
    };

    // Details
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("pageDetails"));
    auto* f1 = new QFormLayout(details);
    // The code field is not in m_texts: InitForm sets it from ownerIR, and onAccept takes the key
    // from g_OwnerIR, never from this field.
    m_code = MakeLineEdit(this, QStringLiteral("txtOwnerIR"));
    ShowReadOnly(m_code);
    f1->addRow(QStringLiteral("Owner Code"), m_code);
    addText(f1, QStringLiteral("Title"), QStringLiteral("strTitle"), 10);
    addText(f1, QStringLiteral("Initials"), QStringLiteral("strInitials"), 6);
    addText(f1, QStringLiteral("First Name"), QStringLiteral("strFName"), 20);
    addText(f1, QStringLiteral("Surname"), QStringLiteral("strSurname"), 30);
    addText(f1, QStringLiteral("Salutation"), QStringLiteral("strSalutation"), 20);
    addText(f1, QStringLiteral("Tel (W)"), QStringLiteral("strPhone1"), 20);
    addText(f1, QStringLiteral("Tel (H)"), QStringLiteral("strPhone2"), 20);
    addText(f1, QStringLiteral("Cell"), QStringLiteral("strCell"), 20);
    addText(f1, QStringLiteral("Fax"), QStringLiteral("strFax"), 20);
    addText(f1, QStringLiteral("Email"), QStringLiteral("strEmail"), 40);
    // Kept out of m_texts because it is numeric: jockeyClubLeft normalises it and onAccept stores
    // it as a number.
    m_jockeyClub = MakeLineEdit(this, QStringLiteral("txtlngJockeyClubNumber"), 10);
    f1->addRow(QStringLiteral("Jockey Club No"), m_jockeyClub);
    addText(f1, QStringLiteral("VAT No"), QStringLiteral("strVATNo"), 0);
    m_tabs->addTab(details, QStringLiteral("Details"));

    // Address
    auto* address = new QWidget;
    address->setObjectName(QStringLiteral("pageAddress"));
    auto* f2 = new QFormLayout(address);
    // Five lines named strPostAddress1 to strPostAddress5. Only the first row has a label, so the
    // five rows read as one block; the physical address below follows the same pattern.
    for (int i = 1; i <= 5; ++i) {
        addText(f2, i == 1 ? QStringLiteral("Postal Address") : QString(),
                QStringLiteral("strPostAddress%1").arg(i), 30);
    }
    for (int i = 1; i <= 5; ++i) {
        addText(f2, i == 1 ? QStringLiteral("Physical Address") : QString(),
                QStringLiteral("strPhysAddress%1").arg(i), 30);
    }
    m_tabs->addTab(address, QStringLiteral("Address"));

    // Accounts
    auto* accounts = new QWidget;
    accounts->setObjectName(QStringLiteral("pageAccounts"));
    auto* f3 = new QFormLayout(accounts);
    addText(f3, QStringLiteral("Accounts Contact"), QStringLiteral("strAccounts"), 30);
    addText(f3, QStringLiteral("Accounts Phone"), QStringLiteral("strAccountsPhone"), 20);
    addText(f3, QStringLiteral("Accounts Cell"), QStringLiteral("strAccountsCell"), 20);
    addText(f3, QStringLiteral("Accounts Fax"), QStringLiteral("strAccountsFax"), 20);
    m_accountsEmail = MakeMemo(this, QStringLiteral("txtstrAccountsEmail"));
    m_accountsEmail->setMaximumHeight(60);
    m_accountsEmail->setMinimumWidth(220);
    // Truncates to 250 characters and puts the cursor at the end. For example, pasting 260
    // characters keeps the first 250. setPlainText fires textChanged again, but the text is then
    // exactly at the cap, so the handler does not loop.
    connect(m_accountsEmail, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_accountsEmail->toPlainText();
        if (t.size() > kAccountsEmailLength) {
            m_accountsEmail->setPlainText(t.left(kAccountsEmailLength));
            m_accountsEmail->moveCursor(QTextCursor::End);
        }
    });
    auto* emailRow = new QHBoxLayout;
    emailRow->addWidget(m_accountsEmail, 1);
    auto* hint =
        new QLabel(QStringLiteral("Add multiple email addresses separated by ;\n"
                                  "e.g. accounts@example.com;owner@example.com"));
    hint->setObjectName(QStringLiteral("lblEmailHint"));
    emailRow->addWidget(hint);
    f3->addRow(QStringLiteral("Accounts Email"), emailRow);
    m_daysCredit = MakeLineEdit(this, QStringLiteral("txtlngDaysCredit"), 9);
    f3->addRow(QStringLiteral("Days Credit"), m_daysCredit);
    // All six balances are AmountFields. InitForm makes only current, thirty, sixty and ninety
    // editable, and only in add mode; opening and closing follow from them.
    m_opening = MakeAmount(this, QStringLiteral("txtdblOpeningBalance"));
    m_current = MakeAmount(this, QStringLiteral("txtdblCurrent"));
    m_thirty = MakeAmount(this, QStringLiteral("txtdblThirty"));
    m_sixty = MakeAmount(this, QStringLiteral("txtdblSixty"));
    m_ninety = MakeAmount(this, QStringLiteral("txtdblNinety"));
    m_closing = MakeAmount(this, QStringLiteral("txtdblClosingBalance"));
    f3->addRow(QStringLiteral("Opening Balance"), m_opening);
    f3->addRow(QStringLiteral("Current Balance"), m_current);
    f3->addRow(QStringLiteral("Thirty Days"), m_thirty);
    f3->addRow(QStringLiteral("Sixty Days"), m_sixty);
    f3->addRow(QStringLiteral("Ninety Days"), m_ninety);
    f3->addRow(QStringLiteral("Closing Balance"), m_closing);
    m_discount = MakeLineEdit(this, QStringLiteral("txtdblDiscount"), 15);
    f3->addRow(QStringLiteral("Discount Factor"), m_discount);
    m_tabs->addTab(accounts, QStringLiteral("Accounts"));

    // Other Details
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("pageOtherDetails"));
    auto* f4 = new QFormLayout(other);
    m_chargeInterest =
        MakeCheck(this, QStringLiteral("chkbChargeInterest"), QStringLiteral("Charge Interest ?"));
    m_chargeVAT = MakeCheck(this, QStringLiteral("chkbChargeVAT"), QStringLiteral("Charge VAT ?"));
    m_payPresents =
        MakeCheck(this, QStringLiteral("chkbPayPresents"), QStringLiteral("Pay Presents ?"));
    m_payStakes = MakeCheck(this, QStringLiteral("chkbPayStakes"), QStringLiteral("Pay Stakes ?"));
    for (QCheckBox* c : {m_chargeInterest, m_chargeVAT, m_payPresents, m_payStakes}) {
        f4->addRow(c);
    }
    m_colours = MakeMemo(this, QStringLiteral("txtmemOwnerColours"));
    m_notes = MakeMemo(this, QStringLiteral("txtmemNotes"));
    f4->addRow(QStringLiteral("Owner's Colours"), m_colours);
    f4->addRow(QStringLiteral("Notes"), m_notes);
    m_tabs->addTab(other, QStringLiteral("Other Details"));

    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(m_accept, &QPushButton::clicked, this, &OwnerDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_jockeyClub, &QLineEdit::editingFinished, this, &OwnerDetails::jockeyClubLeft);
    connect(m_daysCredit, &QLineEdit::editingFinished, this, &OwnerDetails::daysCreditLeft);
    connect(m_discount, &QLineEdit::editingFinished, this, &OwnerDetails::discountLeft);
    // Leaving any of the four aged balances re-derives the opening and closing balances, which
    // agedBalanceLeft does only in add mode.
    for (AmountField* a : {m_current, m_thirty, m_sixty, m_ninety}) {
        connect(a, &AmountField::amountLeft, this, &OwnerDetails::agedBalanceLeft);
    }
    InstallEnterToTab(this);
}

void OwnerDetails::InitForm() {
    // Defaults.
    m_code->clear();
    for (QLineEdit* e : m_texts) {
        e->clear();
    }
    for (QPlainTextEdit* m : {m_accountsEmail, m_colours, m_notes}) {
        m->clear();
    }
    text(QStringLiteral("strSurname"))->setText(QStringLiteral("New Owner"));
    m_jockeyClub->setText(QStringLiteral("0"));
    m_daysCredit->setText(QStringLiteral("0"));
    m_discount->setText(QStringLiteral("0"));
    for (AmountField* a : {m_opening, m_current, m_thirty, m_sixty, m_ninety, m_closing}) {
        a->setText(QStringLiteral("0"));
        ShowReadOnly(a);
    }
    for (QCheckBox* c : {m_chargeInterest, m_chargeVAT, m_payPresents, m_payStakes}) {
        c->setChecked(true);
    }

    // Cleared so that an add, or a load that finds nothing, saves with an empty stamp instead of
    // one from earlier.
    m_loaded = {};
    if (g_DetailView == kAdd) {
        // In add mode the key is forced to 0 whatever the caller set, and the code field stays
        // blank until AddOwner returns the new key.
        g_OwnerIR = 0;
        for (AmountField* a : {m_current, m_thirty, m_sixty, m_ninety}) {
            ShowReadOnly(a, false);
        }
    } else if (g_OwnerIR > 0) {
        try {
            // An empty optional (no such owner) also leaves the defaults. An exception is shown
            // and leaves whatever fields were set before it.
            if (const std::optional<OwnerRecord> o = LoadOwner(m_db, g_OwnerIR)) {
                m_loaded = o->loaded;
                m_code->setText(ZeroPad5(o->ownerIR));
                // Each text field is filled from the record column of the same name as its m_texts
                // key.
                for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
                    it.value()->setText(o->text(it.key()));
                }
                m_accountsEmail->setPlainText(o->text(QStringLiteral("strAccountsEmail")));
                m_colours->setPlainText(o->text(QStringLiteral("memOwnerColours")));
                m_notes->setPlainText(o->text(QStringLiteral("memNotes")));
                m_jockeyClub->setText(QString::number(o->jockeyClubNumber));
                m_daysCredit->setText(QString::number(o->daysCredit));
                m_opening->setValue(o->openingBalance);
                m_current->setValue(o->current);
                m_thirty->setValue(o->thirty);
                m_sixty->setValue(o->sixty);
                m_ninety->setValue(o->ninety);
                m_closing->setValue(o->closingBalance);
                m_discount->setText(NumberText(o->discount));
                m_chargeInterest->setChecked(o->chargeInterest);
                m_chargeVAT->setChecked(o->chargeVAT);
                m_payPresents->setChecked(o->payPresents);
                m_payStakes->setChecked(o->payStakes);
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }

    // Taken after loading, as text, so that onAccept can tell whether the user changed any
    // balance. Comparing the shown strings avoids comparing rounded doubles.
    m_shownBalances = balanceTexts();
    const bool view = g_DetailView == kView;
    // View mode hides Accept and makes every page view-only; Cancel stays as the only way out.
    m_accept->setVisible(!view);
    for (int i = 0; i < m_tabs->count(); ++i) {
        ShowViewOnly(m_tabs->widget(i), view);
    }
    m_tabs->setCurrentIndex(0);
}

void OwnerDetails::jockeyClubLeft() {
    // Rewrites the field with the number JockeyClubNumber derives from it, so the text onAccept
    // later parses with toLongLong is what the user saw.
    m_jockeyClub->setText(QString::number(JockeyClubNumber(m_jockeyClub->text())));
}

void OwnerDetails::daysCreditLeft() {
    // Replaces the text with LeadingWholeNumber's result, so the field always holds a plain
    // integer for onAccept's toLongLong.
    m_daysCredit->setText(QString::number(LeadingWholeNumber(m_daysCredit->text())));
}

void OwnerDetails::discountLeft() {
    // DiscountText gives the text to show, and onAccept reads it back with DiscountValue.
    m_discount->setText(DiscountText(m_discount->text()));
}

void OwnerDetails::agedBalanceLeft() {
    // Existing owners' balances are never recomputed here; they change only when the user edits
    // them.
    if (g_DetailView != kAdd) {
        return;
    }
    double total = 0;
    // Example: current 100, thirty 50, sixty 0 and ninety 25 give opening and closing balances of
    // 175.
    for (AmountField* a : {m_current, m_thirty, m_sixty, m_ninety}) {
        // Each field is reformatted before its value is read, so the text shown and the amount
        // summed agree.
        a->reformat();
        total += a->value();
    }
    // A new account opens and closes with the sum of its aged balances.
    m_opening->setValue(total);
    m_closing->setValue(total);
}

QStringList OwnerDetails::balanceTexts() const {
    QStringList texts;
    // Kept in the fixed order opening, current, thirty, sixty, ninety, closing, so two snapshots
    // compare position by position.
    for (AmountField* a : {m_opening, m_current, m_thirty, m_sixty, m_ninety, m_closing}) {
        texts << a->text();
    }
    return texts;
}

void OwnerDetails::onAccept() {
    // A field left by a shortcut key has not had its rule run yet.
    jockeyClubLeft();
    // These rules run before any value is collected, so a field the user never left is stored in
    // its normalised form. agedBalanceLeft changes nothing outside add mode.
    daysCreditLeft();
    discountLeft();
    agedBalanceLeft();

    OwnerRecord o;
    o.ownerIR = g_OwnerIR;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        // Single-line texts are trimmed; the three memos below are stored exactly as typed.
        o.texts.insert(it.key(), it.value()->text().trimmed());
    }
    o.texts.insert(QStringLiteral("strAccountsEmail"), m_accountsEmail->toPlainText());
    o.texts.insert(QStringLiteral("memOwnerColours"), m_colours->toPlainText());
    o.texts.insert(QStringLiteral("memNotes"), m_notes->toPlainText());
    // A non-empty refusal keeps the dialog open with everything the user typed.
    const QString refusal = CheckOwner(o);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    try {
        const QString surname = o.texts.value(QStringLiteral("strSurname"));
        const QString firstName = o.texts.value(QStringLiteral("strFName"));
        // g_OwnerIR is passed so the owner being edited is not counted as its own duplicate. A
        // positive result is another owner's key, and only Yes continues. A database error here
        // stops the save.
        if (const qint64 other = OwnerWithSameName(m_db, g_OwnerIR, surname, firstName);
            other > 0 && prompter().ask(this, SameOwnerNameQuestion(surname, firstName, other),
                                        kDefaultPromptTitle, PromptButtons::YesNo,
                                        PromptIcon::Question) != PromptAnswer::Yes) {
            return;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    if (g_DetailView == kAdd) {
        // Add mode only: the four typed balances are checked in order. The first one that fails
        // brings up the Accounts page (tab index 2, the third page added) and takes the focus.
        const std::pair<AmountField*, QString> typed[] = {
            {m_current, QStringLiteral("Current Balance")},
            {m_thirty, QStringLiteral("Thirty Days")},
            {m_sixty, QStringLiteral("Sixty Days")},
            {m_ninety, QStringLiteral("Ninety Days")}};
        for (const auto& [field, caption] : typed) {
            if (!field->checkAmount(caption)) {
                m_tabs->setCurrentWidget(m_tabs->widget(2));
                field->setFocus();
                return;
            }
        }
    }
    // The leave rules have already reduced these fields to integers, so toLongLong reads them as
    // shown.
    o.jockeyClubNumber = m_jockeyClub->text().toLongLong();
    o.daysCredit = m_daysCredit->text().toLongLong();
    // The balances are written only when they were changed here (a new
    // owner's as typed): what is shown is rounded to cents and may be older
    // than what the ledger has posted since the dialog was filled.
    o.balancesEdited = balanceTexts() != m_shownBalances;
    o.openingBalance = m_opening->value();
    o.current = m_current->value();
    o.thirty = m_thirty->value();
    o.sixty = m_sixty->value();
    o.ninety = m_ninety->value();
    o.closingBalance = m_closing->value();
    // Read from the text that discountLeft has just rewritten.
    o.discount = DiscountValue(m_discount->text());
    o.chargeInterest = m_chargeInterest->isChecked();
    o.chargeVAT = m_chargeVAT->isChecked();
    o.payPresents = m_payPresents->isChecked();
    o.payStakes = m_payStakes->isChecked();
    // The stamp from InitForm goes with the record so the save can detect a change made elsewhere
    // since the dialog was filled.
    o.loaded = m_loaded;
    try {
        if (g_DetailView == kAdd) {
            // Only an add writes back the key; Owner::onAdd uses it to select the new row. View
            // mode writes nothing, and its Accept is hidden anyway.
            g_OwnerIR = AddOwner(m_db, o);
        } else if (g_DetailView == kModify) {
            UpdateOwner(m_db, o);
        }
    } catch (const std::exception& e) {
        // On a failed save the dialog stays open, so the user keeps what they typed and can retry
        // or cancel.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
