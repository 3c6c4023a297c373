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
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "ledger/RecordRoutines.h"

namespace kelvo {

void FillChoices(QComboBox* combo, const std::vector<ChoiceEntry>& entries) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ChoiceEntry& e : entries) {
        combo->addItem(e.text, e.key);
    }
    combo->setCurrentIndex(entries.empty() ? -1 : 0);
}

qint64 ChosenKey(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toLongLong();
}

bool ChooseKey(QComboBox* combo, qint64 key) {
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
const char* const kNames[4] = {"Ninety", "Sixty", "Thirty", "Current"};
}  // namespace

DaysBalanceFrame::DaysBalanceFrame(QWidget* parent) : QGroupBox(tr("Days Balance"), parent) {
    setObjectName(QStringLiteral("fraDaysBalance"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kNames[i]);
        m_options[i] = new QRadioButton(name, this);
        m_options[i]->setObjectName(QStringLiteral("opt") + name);
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("txtdbl") + name);
        m_boxes[i]->setReadOnly(true);
        m_boxes[i]->setFocusPolicy(Qt::NoFocus);
        m_boxes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_boxes[i]->setText(FormatAmount(0.0));
        grid->addWidget(m_options[i], 0, i);
        grid->addWidget(m_boxes[i], 1, i);
    }
    setBucket(Bucket::Current);
}

void DaysBalanceFrame::showOwner(Database& db, qint64 ownerId) {
    OwnerBalances balances;
    if (ownerId == 0 || !ReadOwnerBalances(db, ownerId, &balances)) {
        balances = OwnerBalances();
    }
    for (int i = 0; i < 4; ++i) {
        m_boxes[i]->setText(FormatAmount(balances.buckets[kOrder[i]]));
    }
}

Bucket DaysBalanceFrame::bucket() const {
    for (int i = 0; i < 4; ++i) {
        if (m_options[i]->isChecked()) {
            return kOrder[i];
        }
    }
    return Bucket::Current;
}

void DaysBalanceFrame::setBucket(Bucket bucket) {
    for (int i = 0; i < 4; ++i) {
        if (kOrder[i] == bucket) {
            m_options[i]->setChecked(true);
        }
    }
}

EntryFields::EntryFields(const Options& options, QWidget* parent) : QWidget(parent) {
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);

    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("txtstrDescription"));
    m_description->setMaxLength(options.descriptionLength);
    m_form->addRow(options.descriptionCaption, m_description);

    // Typing is limited to 10 characters; "###,##0.00" of a larger amount
    // written by the program must not be cut.
    m_amount = new AmountField(this);
    m_amount->setObjectName(QStringLiteral("txtdblAmount"));
    m_amount->setPlainNumber(options.plainAmount);
    m_amount->setMaxLength(16);
    m_form->addRow(tr("Amount"), m_amount);

    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_form->addRow(tr("Date"), m_date);
    m_form->setRowVisible(m_date, options.hasDate);

    auto* flags = new QWidget(this);
    auto* flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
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
    if (options.hasMonthly) {
        m_monthly = makeFlag(QStringLiteral("chkbMonthly"), tr("Monthly ?"), true);
    }
    flagRow->addStretch();
    m_form->addRow(QString(), flags);
    clear();
}

void EntryFields::addRow(const QString& caption, QWidget* field) {
    m_form->insertRow(m_firstEntryRow++, caption, field);
}

void EntryFields::insertRow(int row, const QString& caption, QWidget* field) {
    m_form->insertRow(std::min(row, m_firstEntryRow), caption, field);
    ++m_firstEntryRow;
}

void EntryFields::hideRow(QWidget* field) {
    m_form->setRowVisible(field, false);
}

void EntryFields::clear() {
    m_accountNameId = 0;
    m_description->clear();
    m_amount->setText(FormatAmount(0.0));
    m_date->setDate(Today());
    m_vat->setChecked(false);
    m_discountable->setChecked(false);
    if (m_monthly) {
        m_monthly->setChecked(false);
    }
}

void EntryFields::loadItem(const GLItem& item) {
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
    m_amount->reformat();
    return m_amount->value();
}

void EntryFields::setAmountText(const QString& text) {
    m_amount->setText(text);
}

std::optional<QString> EntryFields::checkedDate() {
    if (!m_date->validate()) {
        return std::nullopt;
    }
    const std::optional<QDate> d = m_date->date();
    if (!d) {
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
                                    double amount, const QString& date) {
    try {
        if (!IsHorseActive(db, horse) &&
            prompter().ask(parent, InactiveHorseQuestion(horseName), InactiveHorseTitle(),
                           PromptButtons::OkCancel, PromptIcon::Warning) != PromptAnswer::Ok) {
            return ChargeOutcome::Skipped;
        }
        PostHorseCharge(db, HorseEntryFrom(horse, fields, amount, date));
    } catch (const DbError& e) {
        ShowError(parent, e);
        return ChargeOutcome::Refused;
    }
    return ChargeOutcome::Posted;
}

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

QPushButton* AddRunButtons(QDialog* dialog, QVBoxLayout* layout, bool autoDefault) {
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* run = new QPushButton(QDialog::tr("&Run Process"), dialog);
    run->setObjectName(QStringLiteral("btnRunProcess"));
    auto* cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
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

BusyPointer::BusyPointer() {
    resume();
}

BusyPointer::~BusyPointer() {
    pause();
}

void BusyPointer::pause() {
    if (m_on) {
        QApplication::restoreOverrideCursor();
        m_on = false;
    }
}

void BusyPointer::resume() {
    if (!m_on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_on = true;
    }
}

}  // namespace kelvo
