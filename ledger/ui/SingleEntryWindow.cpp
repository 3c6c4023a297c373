#include "ledger/ui/SingleEntryWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"

namespace kelvo {

SingleEntryWindow::SingleEntryWindow(Database& db, QWidget* parent, const QString& objectName,
                                     const QString& title, Subject subject,
                                     const EntryFields::Options& options,
                                     const QString& savedMessage)
    : QDialog(parent), m_db(db), m_kind(subject), m_savedMessage(savedMessage) {
    setObjectName(objectName);
    setWindowTitle(title);
    m_fields = new EntryFields(options, this);
    m_subject = new QComboBox(this);
    if (subject == Subject::Owner) {
        m_subject->setObjectName(QStringLiteral("cmbOwner"));
        m_fields->addRow(tr("Owner"), m_subject);
    } else {
        m_subject->setObjectName(QStringLiteral("cmbHorse"));
        m_fields->addRow(tr("Horse"), m_subject);
    }
}

void SingleEntryWindow::fixSubject(const FixedSubject& fixed) {
    m_fixed = true;
    const bool owner = m_kind == Subject::Owner;
    // The drop-down stays (hidden) with the one entry, so the checks and
    // postings read the subject as before.
    m_fields->hideRow(m_subject);
    FillChoices(m_subject, {{fixed.key, fixed.name}});
    auto* code = new QLineEdit(ZeroPad5(fixed.key), this);
    code->setObjectName(owner ? QStringLiteral("txtOwnerCode") : QStringLiteral("txtHorseCode"));
    auto* name = new QLineEdit(fixed.name, this);
    name->setObjectName(owner ? QStringLiteral("txtSurname") : QStringLiteral("txtHorseName"));
    for (QLineEdit* box : {code, name}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    m_fields->insertRow(0, owner ? tr("Owner Code") : tr("Horse Code"), code);
    m_fields->insertRow(1, owner ? tr("Surname") : tr("Name of Horse"), name);
}

void SingleEntryWindow::finishLayout(const QString& itemCaption) {
    auto* layout = new QVBoxLayout(this);
    if (!itemCaption.isEmpty()) {
        m_item = new QComboBox(this);
        m_item->setObjectName(QStringLiteral("cmbCharge"));
        m_fields->addRow(itemCaption, m_item);
    }
    layout->addWidget(m_fields);
    if (m_kind == Subject::Owner) {
        m_balance = new DaysBalanceFrame(this);
        layout->addWidget(m_balance);
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    if (!m_fixed) {
        auto* acceptClose =
            buttons->addButton(tr("Accept and Clo&se"), QDialogButtonBox::ActionRole);
        acceptClose->setObjectName(QStringLiteral("btnAcceptClose"));
        connect(acceptClose, &QPushButton::clicked, this, &SingleEntryWindow::acceptAndClose);
    }
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    connect(accept, &QPushButton::clicked, this,
            m_fixed ? &SingleEntryWindow::acceptAndClose : &SingleEntryWindow::acceptAndStay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_subject, &QComboBox::currentIndexChanged, this, &SingleEntryWindow::subjectChosen);
    if (m_item) {
        connect(m_item, &QComboBox::currentIndexChanged, this, &SingleEntryWindow::itemChosen);
    }
    InstallEnterToTab(this);
}

void SingleEntryWindow::fillLists(bool itemsFirst) {
    const bool owner = m_kind == Subject::Owner;
    try {
        if (m_item && itemsFirst) {
            FillChoices(m_item, owner ? OwnerChargeItems(m_db) : HorseChargeItems(m_db));
        }
        if (!m_fixed) {
            FillChoices(m_subject, owner ? OwnersBySurname(m_db) : HorsesByName(m_db));
        }
        if (m_item && !itemsFirst) {
            FillChoices(m_item, owner ? OwnerChargeItems(m_db) : HorseChargeItems(m_db));
        }
        if (m_item) {
            itemChosen();
        }
        subjectChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

bool SingleEntryWindow::chooseSubject(qint64 key) {
    return ChooseKey(m_subject, key);
}

void SingleEntryWindow::subjectChosen() {
    try {
        if (m_balance) {
            m_balance->showOwner(m_db, ChosenKey(m_subject));
        }
        subjectShown();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

void SingleEntryWindow::itemChosen() {
    try {
        if (const auto item = LoadGLItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

std::optional<SingleEntryWindow::CheckedEntry> SingleEntryWindow::checkEntry(EntryWindow kind,
                                                                             qint64 itemKey) {
    CheckedEntry checked;
    checked.subject = ChosenKey(m_subject);
    checked.amount = m_fields->amount();
    const QString refusal =
        CheckEntry(kind, {itemKey, checked.subject, m_fields->description(), checked.amount});
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return std::nullopt;
    }
    const std::optional<QString> date = m_fields->checkedDate();
    if (!date) {
        return std::nullopt;
    }
    checked.date = *date;
    return checked;
}

OwnerEntry SingleEntryWindow::ownerEntry(const CheckedEntry& checked) const {
    OwnerEntry entry;
    entry.ownerId = checked.subject;
    entry.accountNameId = m_fields->accountNameId();
    entry.description = m_fields->description();
    entry.amount = checked.amount;
    entry.date = checked.date;
    entry.vat = m_fields->vat();
    entry.bucket = m_balance->bucket();
    return entry;
}

void SingleEntryWindow::acceptAndStay() {
    if (postEntry() == ChargeOutcome::Posted) {
        prompter().info(this, m_savedMessage);
        if (m_balance) {
            subjectChosen();
        }
    }
}

void SingleEntryWindow::acceptAndClose() {
    switch (postEntry()) {
        case ChargeOutcome::Posted:
            accept();
            break;
        case ChargeOutcome::Skipped:
            reject();
            break;
        case ChargeOutcome::Refused:
            break;
    }
}

}  // namespace kelvo
