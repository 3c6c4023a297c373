/*
 * A two-page dialog that posts one price-list charge to several horses. Page 0 is a selectable
 * horse list, page 1 the EntryFields form with an item combo; showPage swaps the pages and which
 * buttons are visible. Choosing an item reloads the form from that item through itemChosen.
 * acceptCharges checks the entry and date, asks about each chosen inactive horse, then posts one
 * HorseEntry per horse inside one transaction and closes; postedCount reports how many were
 * posted.
 */
#include "ledger/ui/ChargeHorseMany.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <vector>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Ledger.h"
#include "ledger/OpenMonth.h"
#include "masterdata/RecordRoutines.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/Horses.h"
#include "masterdata/PriceList.h"

namespace kelvo {

ChargeHorseMany::ChargeHorseMany(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ChargeHorseMany"));
    setWindowTitle(tr("Single Charge to Many Horses"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stkPages"));
    layout->addWidget(m_pages);

    // Page 1: the horses.
    auto* horsePage = new QWidget(m_pages);
    auto* horseLayout = new QVBoxLayout(horsePage);
    m_horses = new SelectionList(horsePage);
    m_horses->setObjectName(QStringLiteral("LVHorse"));
    m_horses->setColumns({tr("Code"), tr("Name"), tr("Active")});
    horseLayout->addWidget(m_horses);
    auto* selectRow = new QHBoxLayout;
    m_selectAll = new QPushButton(tr("&Select All"), horsePage);
    m_selectAll->setObjectName(QStringLiteral("btnSelectAll"));
    m_deselectAll = new QPushButton(tr("&Deselect All"), horsePage);
    m_deselectAll->setObjectName(QStringLiteral("btnDeselectAll"));
    selectRow->addWidget(m_selectAll);
    selectRow->addWidget(m_deselectAll);
    selectRow->addStretch();
    horseLayout->addLayout(selectRow);
    m_pages->addWidget(horsePage);

    // Page 2: the charge.
    auto* chargePage = new QWidget(m_pages);
    auto* chargeLayout = new QVBoxLayout(chargePage);
    m_fields = new EntryFields(EntryFields::Options(), chargePage);
    m_item = new QComboBox(chargePage);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_fields->addRow(tr("Charge"), m_item);
    chargeLayout->addWidget(m_fields);
    chargeLayout->addStretch();
    m_pages->addWidget(chargePage);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    m_back = new QPushButton(tr("&Back"), this);
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_next = new QPushButton(tr("&Next"), this);
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_accept = new QPushButton(tr("&Accept"), this);
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter presses Accept only when the focus is on it (the last stop).
    for (QPushButton* b : {m_back, m_next, m_accept, cancel}) {
        b->setAutoDefault(b == m_accept);
        buttonRow->addWidget(b);
    }
    layout->addLayout(buttonRow);

    connect(m_selectAll, &QPushButton::clicked, m_horses, &SelectionList::selectAllRows);
    connect(m_deselectAll, &QPushButton::clicked, m_horses, &SelectionList::deselectAllRows);
    connect(m_next, &QPushButton::clicked, this, &ChargeHorseMany::next);
    connect(m_back, &QPushButton::clicked, this, &ChargeHorseMany::back);
    connect(m_accept, &QPushButton::clicked, this, &ChargeHorseMany::acceptCharges);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_item, &QComboBox::currentIndexChanged, this, &ChargeHorseMany::itemChosen);
    // Enter walks the charge's rows and stops on Accept, the page's action;
    // Back and Cancel come after it.
    SetFocusOrder(QList<QWidget*>{m_horses, m_selectAll, m_deselectAll, m_next}
                  << m_fields->focusOrder() << QList<QWidget*>{m_accept, m_back, cancel});
    InstallEnterToTab(this);

    try {
        // A DbError while loading shows a message and the dialog still opens with whatever was
        // loaded so far.
        m_fields->setWorkDate(DefaultWorkDate(OpenMonth(m_db)));
        for (const HorseListRow& h : ListHorses(m_db)) {
            m_horses->addRow({ZeroPad5(h.horseIR), h.name, h.active ? tr("Yes") : tr("No")},
                             h.horseIR);
        }
        FillChoices(m_item, HorseChargeItems(m_db));
        // Loads the form from the item the combo shows, so page 2 starts filled in.
        itemChosen();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // Runs outside the try so the list is sized even when loading failed.
    m_horses->fitColumnsToContents();
    m_horses->setMinimumRows(20);
    showPage(0);
}

int ChargeHorseMany::page() const {
    return m_pages->currentIndex();
}

// Back and Accept exist only on the charge page, Next only on the horse page; focus goes to the
// list or to the item combo to match.
void ChargeHorseMany::showPage(int page) {
    m_pages->setCurrentIndex(page);
    m_back->setVisible(page == 1);
    m_accept->setVisible(page == 1);
    m_next->setVisible(page == 0);
    (page == 0 ? static_cast<QWidget*>(m_horses) : m_item)->setFocus(Qt::OtherFocusReason);
}

void ChargeHorseMany::next() {
    // Page 2 is reachable only with at least one horse selected.
    if (m_horses->selectedCount() == 0) {
        prompter().info(this, QStringLiteral("At least one horse must be selected."));
        return;
    }
    itemChosen();  // edits to description and amount give way to the item again
    showPage(1);
}

void ChargeHorseMany::back() {
    showPage(0);
}

void ChargeHorseMany::itemChosen() {
    try {
        if (const auto item = LoadGLItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

void ChargeHorseMany::acceptCharges() {
    // Reset first so a refused, cancelled or failed Accept reports 0 posted rows.
    m_posted = 0;
    EntryField failed = EntryField::None;
    // The subject key is 0 because the horses are checked one by one later; only item, description
    // and amount are checked here.
    const QString refusal =
        CheckEntry(EntryWindow::HorseChargeMany,
                   {ChosenKey(m_item), 0, m_fields->description(), m_fields->amountText()}, &failed);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        if (failed == EntryField::Amount) {
            m_fields->amountField()->setFocus(Qt::OtherFocusReason);
            m_fields->amountField()->selectAll();
        }
        return;
    }
    const double amount = m_fields->amount();
    std::optional<QString> date;
    try {
        date = m_fields->checkedDate(m_db);
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    // No date means the date was not accepted; the dialog stays open.
    if (!date) {
        return;
    }
    HorseEntry entry;
    entry.accountNameId = m_fields->accountNameId();
    entry.description = m_fields->description();
    entry.amount = amount;
    entry.date = *date;
    entry.vat = m_fields->vat();
    entry.discountable = m_fields->discountable();
    entry.monthly = m_fields->monthly();

    try {
        BusyPointer busy;
        // Every chosen horse, in list order; an inactive one only when the
        // user agrees.
        std::vector<qint64> toCharge;
        // All questions about inactive horses are asked before the transaction opens, so nothing
        // is held while the user answers. A declined horse is skipped, not a reason to stop.
        for (int i = 0; i < m_horses->count(); ++i) {
            QTreeWidgetItem* row = m_horses->row(i);
            if (!m_horses->isSelected(row)) {
                continue;
            }
            const qint64 horse = SelectionList::rowKey(row).toLongLong();
            if (!IsHorseActive(m_db, horse)) {
                // The busy pointer is paused around each question and resumed for the rest of the
                // loop.
                busy.pause();
                const PromptAnswer answer =
                    prompter().ask(this, InactiveHorseQuestion(row->text(1)), InactiveHorseTitle(),
                                   PromptButtons::OkCancel, PromptIcon::Warning);
                busy.resume();
                if (answer != PromptAnswer::Ok) {
                    continue;
                }
            }
            toCharge.push_back(horse);
        }
        // Every charge goes into one transaction; commit is reached only when each post succeeds,
        // and a DbError skips both the commit and the close.
        Transaction tx(m_db);
        for (qint64 horse : toCharge) {
            entry.horseId = horse;
            PostHorseCharge(m_db, entry);
        }
        tx.commit();
        // Counts the horses actually charged: five selected with one inactive horse declined gives
        // 4.
        m_posted = static_cast<int>(toCharge.size());
    } catch (const DbError& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
