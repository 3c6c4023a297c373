/*
 * Implements the pieces the debtors entry windows share. It covers keyed drop-down helpers and the
 * Days Balance frame, which pairs four option buttons and four read-only boxes with aging buckets
 * by index. It also holds EntryFields, which lays out description, amount, date and item flags,
 * and reads them back. Windows add their own rows above those fields through m_firstEntryRow.
 * HorseEntryFrom copies the field values into a HorseEntry; AskAndPostHorseCharge uses it to post
 * a horse charge, and two helpers build the notice and buttons of run dialogs.
 */
#include "ledger/ui/DebtorsWidgets.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Picker.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"
#include "masterdata/RecordRoutines.h"

namespace kelvo {

void FillChoices(QComboBox* combo, const std::vector<ChoiceEntry>& entries) {
    // Blocks signals while clearing, refilling and choosing, so listeners see no index changes for
    // the intermediate states.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ChoiceEntry& e : entries) {
        combo->addItem(e.text, e.key);
    }
    // An empty list leaves nothing chosen (index -1). ChosenKey then returns 0.
    combo->setCurrentIndex(entries.empty() ? -1 : 0);
    MakeSearchable(combo);
}

void MakeReadOnlyBox(QLineEdit* box) {
    ShowReadOnly(box);
}

qint64 ChosenKey(const QComboBox* combo) {
    // The key is the item data that FillChoices stored. With nothing chosen the result is 0 rather
    // than a converted null value.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toLongLong();
}

bool ChooseKey(QComboBox* combo, qint64 key) {
    // Matches against the stored item data. When nothing matches, the current choice is left
    // unchanged.
    const int index = combo->findData(key);
    if (index < 0) {
        return false;
    }
    combo->setCurrentIndex(index);
    return true;
}

namespace {
// Oldest first, as the frame shows them.
constexpr Bucket kOrder[4] = {Bucket::Ninety, Bucket::Sixty, Bucket::Thirty, Bucket::Current};
// kNames[i] belongs to kOrder[i]. It is the button text and forms the object names: for i = 0
// these are "optNinety" and "txtdblNinety".
const char* const kNames[4] = {"Ninety", "Sixty", "Thirty", "Current"};
}  // namespace

// Column i holds bucket kOrder[i]: the button in row 0 and its box in row 1. The four radio
// buttons share one parent, so Qt keeps only one of them checked.
DaysBalanceFrame::DaysBalanceFrame(QWidget* parent) : QGroupBox(tr("Days Balance"), parent) {
    setObjectName(QStringLiteral("fraDaysBalance"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kNames[i]);
        m_options[i] = new QRadioButton(name, this);
        m_options[i]->setObjectName(QStringLiteral("opt") + name);
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("txtdbl") + name);
        ShowReadOnly(m_boxes[i]);
        m_boxes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_boxes[i]->setText(FormatAmount(0.0));
        grid->addWidget(m_options[i], 0, i);
        grid->addWidget(m_boxes[i], 1, i);
    }
    setBucket(Bucket::Current);
}

void DaysBalanceFrame::showOwner(Database& db, qint64 ownerId) {
    OwnerBalances balances;
    // An owner key of 0 skips the read. A failed read is replaced by a default OwnerBalances, and
    // all four boxes are rewritten, so no previous owner's figures stay visible.
    if (ownerId == 0 || !ReadOwnerBalances(db, ownerId, &balances)) {
        balances = OwnerBalances();
    }
    for (int i = 0; i < 4; ++i) {
        m_boxes[i]->setText(FormatAmount(balances.buckets[kOrder[i]]));
    }
}

// Falls back to Current when no button is checked.
Bucket DaysBalanceFrame::bucket() const {
    for (int i = 0; i < 4; ++i) {
        if (m_options[i]->isChecked()) {
            return kOrder[i];
        }
    }
    return Bucket::Current;
}

QList<QWidget*> DaysBalanceFrame::focusOrder() const {
    return {m_options[0], m_options[1], m_options[2], m_options[3]};
}

// A bucket missing from kOrder checks nothing and leaves the earlier choice. Checking one button
// unchecks the others.
void DaysBalanceFrame::setBucket(Bucket bucket) {
    for (int i = 0; i < 4; ++i) {
        if (kOrder[i] == bucket) {
            m_options[i]->setChecked(true);
        }
    }
}

// The rows are built in order: description, amount, date, flags. m_firstEntryRow starts at 0, so
// rows added later go above the description. clear() at the end sets the starting values.
EntryFields::EntryFields(const Options& options, QWidget* parent) : QWidget(parent) {
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("txtstrDescription"));
    m_description->setMaxLength(options.descriptionLength);
    m_form->addRow(options.descriptionCaption, m_description);

    m_amount = new AmountField(this);
    m_amount->setObjectName(QStringLiteral("txtdblAmount"));
    m_amount->setPlainNumber(options.plainAmount);
    m_form->addRow(tr("Amount"), m_amount);

    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_form->addRow(tr("Date"), m_date);
    // The date row is only hidden. clear() still sets its date, and checkedDate still validates
    // it.
    if (!options.hasDate) {
        m_form->setRowVisible(m_date, false);
    }

    auto* flags = new QWidget(this);
    auto* flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
    // Each flag is created disabled and only displays the item's value. A hidden flag is still
    // checked by loadItem, so its value still reaches the entry.
    auto makeFlag = [&](const QString& name, const QString& caption, bool shown) {
        auto* box = new QCheckBox(caption, flags);
        box->setObjectName(name);
        box->setEnabled(false);  // shows the item's flag; never changed here
        box->setVisible(shown);
        flagRow->addWidget(box);
        return box;
    };
    m_vat = makeFlag(QStringLiteral("chkbVATCharge"), tr("VAT Charge ?"), options.showVat);
    m_discountable = makeFlag(QStringLiteral("chkbDiscountable"), tr("Discountable ?"),
                              options.showDiscountable);
    // Without hasMonthly, m_monthly stays null. clear, loadItem and monthly all test it before
    // use.
    if (options.hasMonthly) {
        m_monthly = makeFlag(QStringLiteral("chkbMonthly"), tr("Monthly ?"), true);
    }
    flagRow->addStretch();
    m_form->addRow(QString(), flags);
    clear();
}

void EntryFields::addRow(const QString& caption, QWidget* field) {
    // Inserts at the current first entry row and moves that row down. Three calls place their rows
    // at 0, 1 and 2, in calling order, above the description.
    m_form->insertRow(m_firstEntryRow++, caption, field);
}

QList<QWidget*> EntryFields::focusOrder() const {
    QList<QWidget*> order;
    // A widget counts only when Tab can reach it.
    auto reachable = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; };
    for (int row = 0; row < m_form->rowCount(); ++row) {
        QLayoutItem* item = m_form->itemAt(row, QFormLayout::FieldRole);
        QWidget* field = item ? item->widget() : nullptr;
        // A row with no field widget is skipped.
        if (!field) {
            continue;
        }
        if (reachable(field)) {
            order << field;
            continue;
        }
        // A row of several fields (the flags): each in its place.
        for (QWidget* w : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (reachable(w)) {
                order << w;
            }
        }
    }
    return order;
}

void EntryFields::insertRow(int row, const QString& caption, QWidget* field) {
    // The row is clamped to m_firstEntryRow, so an inserted row never goes below the entry fields.
    // With two rows added, insertRow(7, …) lands at row 2; the counter grows in both cases.
    m_form->insertRow(std::min(row, m_firstEntryRow), caption, field);
    ++m_firstEntryRow;
}

void EntryFields::hideRow(QWidget* field) {
    m_form->setRowVisible(field, false);
}

void EntryFields::clear() {
    // The account is reset along with the fields, so a later entry carries no account from an
    // earlier item.
    m_accountNameId = 0;
    m_description->clear();
    m_amount->setText(FormatAmount(0.0));
    // m_workDate is invalid until setWorkDate is called, so the date falls back to today.
    m_date->setDate(m_workDate.isValid() ? m_workDate : Today());
    m_vat->setChecked(false);
    m_discountable->setChecked(false);
    if (m_monthly) {
        m_monthly->setChecked(false);
    }
}

// Changes the date shown now and the date that clear() returns to later.
void EntryFields::setWorkDate(const QDate& date) {
    m_workDate = date;
    m_date->setDate(date);
}

// The date, the flags and the account stay in place for the next entry.
void EntryFields::clearAfterPosting(bool description) {
    m_amount->clear();
    if (description) {
        m_description->clear();
    }
}

void EntryFields::loadItem(const GLItem& item) {
    // The account is stored here and read back by HorseEntryFrom through accountNameId.
    m_accountNameId = item.accountNameIR;
    m_description->setText(item.description);
    m_amount->setText(FormatAmount(item.amount));
    m_vat->setChecked(item.vatCharge);
    m_discountable->setChecked(item.discountable);
    if (m_monthly) {
        m_monthly->setChecked(item.monthly);
    }
}

QString EntryFields::description() const {
    return m_description->text();
}

void EntryFields::setDescription(const QString& text) {
    m_description->setText(text);
}

double EntryFields::amount() {
    // Reformats first, so the value read matches the text the field shows.
    m_amount->reformat();
    return m_amount->value();
}

QString EntryFields::amountText() const {
    return m_amount->text();
}

void EntryFields::setAmountText(const QString& text) {
    m_amount->setText(text);
}

std::optional<QString> EntryFields::checkedDate(Database& db) {
    // The far-date question is asked only after the date is valid. Either check failing ends the
    // method with no value.
    if (!m_date->validate() || !m_date->confirmFarDate()) {
        return std::nullopt;
    }
    const std::optional<QDate> d = m_date->date();
    if (!d) {
        return std::nullopt;
    }
    const OpenMonthInfo month = OpenMonth(db);
    // Inside the open month there is no question. Outside it, Yes continues, and No returns the
    // focus to the date with its text selected.
    if (!month.contains(*d) &&
        !prompter().yesNo(window(), OutsideOpenMonthQuestion(*d, month), kDefaultPromptTitle,
                          PromptIcon::Question)) {
        m_date->setFocus(Qt::OtherFocusReason);
        m_date->selectAll();
        return std::nullopt;
    }
    return DateText(*d);
}

bool EntryFields::vat() const {
    return m_vat->isChecked();
}

bool EntryFields::discountable() const {
    return m_discountable->isChecked();
}

bool EntryFields::monthly() const {
    return m_monthly && m_monthly->isChecked();
}

// Description, account and flags come from the fields. The amount and date come from the caller,
// who has already checked them.
HorseEntry HorseEntryFrom(qint64 horse, const EntryFields& fields, double amount,
                          const QString& date) {
    HorseEntry entry;
    entry.horseId = horse;
    entry.accountNameId = fields.accountNameId();
    entry.description = fields.description();
    entry.amount = amount;
    entry.date = date;
    entry.vat = fields.vat();
    entry.discountable = fields.discountable();
    entry.monthly = fields.monthly();
    return entry;
}

ChargeOutcome AskAndPostHorseCharge(QWidget* parent, Database& db, qint64 horse,
                                    const QString& horseName, const EntryFields& fields,
                                    double amount, const QString& date, QString* status) {
    try {
        // The activity check is inside the try, so a DbError while reading it is shown and refused
        // like a posting failure. Any answer but Ok skips the horse without posting.
        if (!IsHorseActive(db, horse) &&
            prompter().ask(parent, InactiveHorseQuestion(horseName), InactiveHorseTitle(),
                           PromptButtons::OkCancel, PromptIcon::Warning) != PromptAnswer::Ok) {
            return ChargeOutcome::Skipped;
        }
        const HorseEntry entry = HorseEntryFrom(horse, fields, amount, date);
        PostHorseCharge(db, entry);
        // The status is written only after a successful posting. The owner count is read after the
        // charge is stored.
        if (status) {
            *status = PostedHorseEntryStatus(false, entry.amount, entry.vat, horseName,
                                             ChargedOwnerCount(db, horse));
        }
    } catch (const DbError& e) {
        ShowError(parent, e);
        return ChargeOutcome::Refused;
    }
    return ChargeOutcome::Posted;
}

// The frame is appended at the layout's current end. It sits at the top only when this is called
// before the other rows are added.
void AddRunNotice(QDialog* dialog, QVBoxLayout* layout, const QString& text) {
    auto* frame = new QGroupBox(dialog);
    frame->setObjectName(QStringLiteral("fraNotice"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* notice = new QLabel(text, frame);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    frameLayout->addWidget(notice);
    layout->addWidget(frame);
}

// The stretch keeps both buttons at the right. Only Cancel is connected here; Run Process comes
// back unconnected for the caller.
QPushButton* AddRunButtons(QDialog* dialog, QVBoxLayout* layout, bool autoDefault) {
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* run = new QPushButton(QDialog::tr("&Run Process"), dialog);
    run->setObjectName(QStringLiteral("btnRunProcess"));
    auto* cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault false, neither button becomes the default just by getting focus, so Enter
    // does not press Run Process.
    if (!autoDefault) {
        run->setAutoDefault(false);
        cancel->setAutoDefault(false);
    }
    buttonRow->addWidget(run);
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return run;
}

}  // namespace kelvo
