/*
 * Records one treatment for many horses on three stacked pages: the horses and the kind on page 0,
 * the treatment, date and notes on page 1, and the charge on page 2. Accept shows only on page 2,
 * so the user always passes through next(), which reads the treatments for the chosen kind and
 * keeps that kind in m_loadedKind. acceptRecords then writes that kind, not whatever the kind list
 * shows later. Choosing a treatment proposes its charge item on the charge page. Accept checks the
 * entries, asks about inactive horses, writes every selected horse in one call, reports the result
 * and closes.
 */
#include "health/ui/HealthManyHorses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "health/ui/HealthWidgets.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/Horses.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorsesGone.h"

namespace kelvo {

namespace {
// These indexes follow the order given to setColumns (Code 0, Name 1, Status 2). The select
// buttons and acceptRecords read the status text from column 2.
constexpr int kNameColumn = 1;
constexpr int kStatusColumn = 2;
// The kind list's order.
constexpr HealthKind kKindOrder[] = {HealthKind::Farrier, HealthKind::Dental, HealthKind::Deworming,
                                     HealthKind::Immunisation};
}  // namespace

HealthManyHorses::HealthManyHorses(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("HealthManyHorses"));
    setWindowTitle(tr("Horse Health Details"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stkPages"));

    // Page 1: the horses and the kind.
    auto* horsePage = new QWidget(m_pages);
    auto* horseLayout = new QVBoxLayout(horsePage);
    m_horses = new SelectionList(horsePage);
    m_horses->setObjectName(QStringLiteral("LVHorse"));
    m_horses->setColumns({tr("Code"), tr("Name"), tr("Status")});
    m_horses->setColumnWidth(0, 70);
    m_horses->setColumnWidth(1, 220);
    m_horses->setColumnWidth(2, 80);
    m_horses->setMinimumSize(470, 260);
    horseLayout->addWidget(m_horses, 1);
    auto* selectRow = new QHBoxLayout;
    QPushButton* all = MakeButton(horsePage, "btnSelectAll", tr("&Select All"));
    QPushButton* none = MakeButton(horsePage, "btnDeselectAll", tr("&Deselect All"));
    QPushButton* active = MakeButton(horsePage, "btnSelectActive", tr("Select All &Active"));
    QPushButton* inactive = MakeButton(horsePage, "btnSelectInactive", tr("Select All &Inactive"));
    for (QPushButton* b : {all, none, active, inactive}) {
        selectRow->addWidget(b);
    }
    selectRow->addStretch();
    horseLayout->addLayout(selectRow);
    m_kind = new QComboBox(horsePage);
    m_kind->setObjectName(QStringLiteral("cmbHealthType"));
    // Each item carries int(k) as its data, which chosenKind casts back. Reordering kKindOrder
    // therefore changes only the display order.
    for (HealthKind k : kKindOrder) {
        m_kind->addItem(KindWord(k), int(k));
    }
    auto* kindForm = new QFormLayout;
    kindForm->addRow(tr("Health Type"), m_kind);
    horseLayout->addLayout(kindForm);
    m_pages->addWidget(horsePage);

    // Page 2: the treatment.
    auto* detailPage = new QWidget(m_pages);
    auto* detailForm = new QFormLayout(detailPage);
    m_treatment = new QComboBox(detailPage);
    m_treatment->setObjectName(QStringLiteral("cmbHealth"));
    m_treatment->setMinimumWidth(260);
    m_date = new DateField(detailPage);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_notes = MakeNotesField(detailPage);
    detailForm->addRow(tr("Health Description"), m_treatment);
    detailForm->addRow(tr("Date"), m_date);
    detailForm->addRow(tr("Notes"), m_notes);
    m_pages->addWidget(detailPage);

    // Page 3: the charge.
    m_charge = new HealthChargePage(db, m_pages);
    m_pages->addWidget(m_charge);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = MakeButton(this, "btnBack", tr("&Back"));
    m_next = MakeButton(this, "btnNext", tr("&Next"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    // This is a QWidget, not a QDialog, so Cancel closes the window.
    m_accept = AddAcceptCancel(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(all, &QPushButton::clicked, m_horses, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_horses, &SelectionList::deselectAllRows);
    // The text compared here must match the tr("Active") and tr("Inactive") written into the rows
    // below.
    connect(active, &QPushButton::clicked, this,
            [this] { m_horses->addWhere(kStatusColumn, tr("Active")); });
    connect(inactive, &QPushButton::clicked, this,
            [this] { m_horses->addWhere(kStatusColumn, tr("Inactive")); });
    connect(m_next, &QPushButton::clicked, this, &HealthManyHorses::next);
    connect(m_back, &QPushButton::clicked, this, &HealthManyHorses::back);
    connect(m_accept, &QPushButton::clicked, this, &HealthManyHorses::acceptRecords);
    connect(m_treatment, &QComboBox::currentIndexChanged, this, &HealthManyHorses::treatmentChosen);
    InstallEnterToTab(this);

    // If the horses cannot be read, the error is shown and the window still opens with an empty
    // list.
    try {
        for (const HorseListRow& h : ListHorses(m_db)) {
            m_horses->addRow(
                {ZeroPad5(h.horseIR), h.name, h.active ? tr("Active") : tr("Inactive")}, h.horseIR);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    m_charge->fillItems();
    m_date->setDate(Today());
    showPage(0);
}

int HealthManyHorses::page() const {
    return m_pages->currentIndex();
}

HealthKind HealthManyHorses::chosenKind() const {
    return HealthKind(m_kind->currentData().toInt());
}

// Back is hidden on page 0, Next on page 2, and Accept everywhere except page 2. Focus goes to the
// first field of the page shown.
void HealthManyHorses::showPage(int page) {
    m_pages->setCurrentIndex(page);
    m_back->setVisible(page > 0);
    m_next->setVisible(page < 2);
    m_accept->setVisible(page == 2);
    if (page == 0) {
        m_horses->setFocus();
    } else if (page == 1) {
        m_treatment->setFocus();
    } else {
        m_charge->chargeBox()->setFocus();
    }
}

void HealthManyHorses::next() {
    if (page() == 0) {
        // The treatments of the kind chosen now.
        m_loadedKind = chosenKind();
        try {
            m_treatments = ListTreatments(m_db, m_loadedKind, true);
        } catch (const std::exception& e) {
            ShowError(this, e);
            return;
        }
        std::vector<ChoiceEntry> choices;
        for (const Treatment& t : m_treatments) {
            choices.push_back({t.id, t.description});
        }
        FillChoices(m_treatment, choices);
        // This is called directly so that the charge page matches the treatment now shown,
        // whatever signals filling the list raised.
        treatmentChosen();
        showPage(1);
    } else if (page() == 1) {
        // An invalid date keeps the user on page 1.
        if (!m_date->validate()) {
            return;
        }
        showPage(2);
    }
}

void HealthManyHorses::back() {
    // qMax keeps the page at 0 or above.
    showPage(qMax(0, page() - 1));
}

// This is a linear scan for the chosen treatment. With no match, for example nothing chosen, gl
// stays 0 and proposeItem falls back to the first charge item. Example: a treatment whose glId is
// 42 proposes item 42.
void HealthManyHorses::treatmentChosen() {
    const qint64 key = ChosenKey(m_treatment);
    qint64 gl = 0;
    for (const Treatment& t : m_treatments) {
        if (t.id == key) {
            gl = t.glId;
        }
    }
    m_charge->proposeItem(gl);
}

void HealthManyHorses::acceptRecords() {
    // m_written is reset first, so writtenCount gives 0 after any Accept that stops early. The
    // checks run in this order: treatment, horses (back to page 0), date (back to page 1),
    // inactive horses, charge amount, then the write.
    m_written = 0;
    if (ChosenKey(m_treatment) <= 0) {
        prompter().info(this, HealthNotChosenMessage());
        return;
    }
    const QList<qint64> horses = m_horses->selectedKeys();
    if (horses.isEmpty()) {
        prompter().info(this, QStringLiteral("At least one horse must be selected."));
        showPage(0);
        return;
    }
    if (!m_date->validate()) {
        showPage(1);
        return;
    }
    // An inactive horse is not in the yard: asked before it gets a record.
    QStringList inactive;
    // This walks every row and collects the names of selected rows whose status text is Inactive.
    // All of them go into one question, for example "Star, Blaze are inactive…". Answering No
    // writes nothing and leaves the page as it is.
    for (int i = 0; i < m_horses->count(); ++i) {
        const QTreeWidgetItem* row = m_horses->row(i);
        if (m_horses->isSelected(row) && row->text(kStatusColumn) == tr("Inactive")) {
            inactive << row->text(kNameColumn);
        }
    }
    if (!inactive.isEmpty() &&
        prompter().ask(this,
                       (inactive.size() == 1
                            ? tr("%1 is inactive. Record the treatment for this horse too?")
                            : tr("%1 are inactive. Record the treatment for these horses too?"))
                           .arg(inactive.join(QStringLiteral(", "))),
                       kDefaultPromptTitle, PromptButtons::YesNo,
                       PromptIcon::Question) != PromptAnswer::Yes) {
        return;  // Back leads to the horses
    }
    QString refusal;
    ManyHorsesHealth entry;
    entry.kind = m_loadedKind;
    entry.treatmentId = ChosenKey(m_treatment);
    entry.date = m_date->text();
    entry.notes = m_notes->toPlainText();
    entry.glId = m_charge->item();
    // charge() gives no value both when the box is clear and when the amount is refused. Only a
    // non-empty refusal tells the two apart, and a refusal stops the accept before anything is
    // written.
    entry.charge = m_charge->charge(&refusal);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    std::vector<qint64> gone;
    try {
        // The busy pointer is held only for the write. The horses that RecordHealthForHorses
        // reports in gone are then named by TellHorsesGone through the name column.
        BusyPointer busy;
        m_written = RecordHealthForHorses(m_db, entry, horses, &gone);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    TellHorsesGone(this, m_horses, kNameColumn, gone);
    // The fifth argument is empty without a charge. With 3 horses and a charge of 25, the message
    // ends "recorded for 3 horses on <date>, each with a charge of 25.00." The amount is shown as
    // FormatAmount gives it.
    prompter().info(
        this,
        tr("%1 (%2) recorded for %3 on %4%5.")
            .arg(m_treatment->currentText(), KindWord(m_loadedKind),
                 m_written == 1 ? tr("1 horse") : tr("%1 horses").arg(m_written), entry.date,
                 !entry.charge ? QString()
                 : m_written == 1
                     ? tr(", with a charge of %1").arg(FormatAmount(entry.charge->amount))
                     : tr(", each with a charge of %1").arg(FormatAmount(entry.charge->amount))));
    // The window closes only after a successful write. Every earlier return keeps the entries for
    // another try.
    close();
}

}  // namespace kelvo
