/*
 * Lists a horse's health records of one kind, with overdue ones in red, and edits one record in a
 * dialog with a details tab and a charge tab. HealthHorseRecords holds the list logic shared by
 * HealthHorseRegular, which adds buttons that step through the regular kinds, and
 * HealthHorseFarrier, which adds nothing. openDetails hands the kind to the dialog as its word in
 * g_strTableName, and the dialog maps it back with KindOfWord each time it needs the kind.
 * InitForm loads the treatments, the record and its linked charge; onAccept checks the treatment,
 * the date and the charge before SaveHealthRecord stores record and charge together.
 */
#include "health/ui/HealthHorseRegular.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

// Maps a word back to its kind by comparing it with KindWord of each kind in kAllHealthKinds; a
// word that matches none gives Farrier.
HealthKind KindOfWord(const QString& word) {
    for (HealthKind k : kAllHealthKinds) {
        if (KindWord(k) == word) {
            return k;
        }
    }
    return HealthKind::Farrier;
}
}  // namespace

HealthHorseRecords::HealthHorseRecords(Database& db, const QString& objectName,
                                       const QString& selectFirst, QWidget* parent)
    : HealthListWindow(db, objectName, QStringLiteral("LVHealth"), selectFirst, parent) {
    list()->setColumns(
        {QStringLiteral("Description"), QStringLiteral("Date"), QStringLiteral("Due")});
    list()->setColumnWidth(0, 220);
    list()->setColumnWidth(1, 100);
}

void HealthHorseRecords::showHorse(qint64 horseIR, const QString& horseName) {
    g_HorseIR = horseIR;
    g_HorseName = horseName;
    // startKind is called before showKind, which sets the title and fills the list for kind().
    startKind();
    showKind();
}

void HealthHorseRecords::showKind() {
    setWindowTitle(QStringLiteral("Horse Health : ") + g_HorseName + QStringLiteral("  -  ") +
                   KindWord(kind()));
    fill();
}

void HealthHorseRecords::fillRows() {
    // Today's date is passed in, and each row comes back with its due text and an overdue flag
    // worked out against that date; overdue rows are drawn red and the rest black.
    for (const HealthListRow& r : ListHorseHealth(m_db, kind(), g_HorseIR, Today())) {
        QTreeWidgetItem* row = list()->addRow({r.description, r.date, r.due}, r.id);
        ColourListRow(row, r.overdue ? QColor(Qt::red) : QColor(Qt::black));
        SetListed(row, r.listed);
    }
}

void HealthHorseRecords::openDetails(int mode, qint64 key) {
    HealthHorseRegularDetails details(m_db, this);
    // The dialog title extends the list window's title, giving for example "Horse Health : <name>
    // -  <kind> Details".
    details.setWindowTitle(windowTitle() + QStringLiteral(" Details"));
    // The kind goes over as its word, and the dialog's kind() turns it back through KindOfWord.
    details.g_strTableName = KindWord(kind());
    details.g_DetailView = mode;
    details.g_IR = key;
    details.g_HorseIR = g_HorseIR;
    details.g_HorseName = g_HorseName;
    details.InitForm();
    prompter().runModal(&details);
}

void HealthHorseRecords::addRecord() {
    openDetails(HealthHorseRegularDetails::kAdd, 0);
}

void HealthHorseRecords::viewRecord(qint64 key) {
    openDetails(HealthHorseRegularDetails::kView, key);
}

void HealthHorseRecords::modifyRecord(qint64 key) {
    openDetails(HealthHorseRegularDetails::kModify, key);
}

void HealthHorseRecords::deleteRecord(qint64 key) {
    const QTreeWidgetItem* row = list()->currentItem();
    // The question names the horse, the kind in lower case, and the current row's description and
    // date; with no current row, those two parts are empty.
    const QString question =
        QStringLiteral("Are you sure you want to delete %1's %2 record %3 of %4?")
            .arg(g_HorseName, KindWord(kind()).toLower(), row ? row->text(0) : QString(),
                 row ? row->text(1) : QString());
    if (prompter().yesNo(this, question)) {
        DeleteHealthRecord(m_db, kind(), key, listed());
    }
}

HealthHorseRegular::HealthHorseRegular(Database& db, QWidget* parent)
    : HealthHorseRecords(db, QStringLiteral("HealthHorseRegular"),
                         QStringLiteral("First select a Medical Visit!"), parent) {
    QPushButton* next = MakeButton(this, "btnNextKind", QStringLiteral("&<"));
    QPushButton* previous = MakeButton(this, "btnPreviousKind", QStringLiteral("&>"));
    // Both buttons are inserted at position 0, so the one inserted second, next, ends up leftmost,
    // ahead of previous.
    buttonRow()->insertWidget(0, previous);
    buttonRow()->insertWidget(0, next);
    // Each click moves g_Table to another regular kind number and calls showKind to retitle the
    // window and refill the list.
    connect(next, &QPushButton::clicked, this, [this] {
        g_Table = NextRegularNumber(g_Table);
        showKind();
    });
    connect(previous, &QPushButton::clicked, this, [this] {
        g_Table = PreviousRegularNumber(g_Table);
        showKind();
    });
}

// Farrier records get the shared list without the kind buttons.
HealthHorseFarrier::HealthHorseFarrier(Database& db, QWidget* parent)
    : HealthHorseRecords(db, QStringLiteral("HealthHorseFarrier"),
                         QStringLiteral("First select a farrier activity!"), parent) {}

HealthHorseRegularDetails::HealthHorseRegularDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HealthHorseRegularDetails"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabHealth"));

    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("pageDetails"));
    auto* form = new QFormLayout(details);
    m_horseCode = MakeLineEdit(details, QStringLiteral("txtHorseCode"));
    m_horseName = MakeLineEdit(details, QStringLiteral("txtHorseName"));
    LockField(m_horseCode);
    LockField(m_horseName);
    m_treatment = new QComboBox(details);
    m_treatment->setObjectName(QStringLiteral("cmbHealth"));
    m_treatment->setMinimumWidth(260);
    m_date = new DateField(details);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_notes = MakeNotesField(details);
    form->addRow(tr("Horse Code"), m_horseCode);
    form->addRow(tr("Name of Horse"), m_horseName);
    form->addRow(tr("Health Description"), m_treatment);
    form->addRow(tr("Date"), m_date);
    form->addRow(tr("Notes"), m_notes);
    m_tabs->addTab(details, tr("Details"));

    // InitForm may take this charge tab off again.
    m_charge = new HealthChargePage(db);
    m_tabs->addTab(m_charge, tr("Charge"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = AddAcceptCancel(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // Picking a treatment proposes that treatment's glId item on the charge tab.
    connect(m_treatment, &QComboBox::currentIndexChanged, this,
            &HealthHorseRegularDetails::treatmentChosen);
    connect(m_accept, &QPushButton::clicked, this, &HealthHorseRegularDetails::onAccept);
    InstallEnterToTab(this);
}

HealthKind HealthHorseRegularDetails::kind() const {
    // The kind is converted on every call, so it follows g_strTableName as the list window set it.
    return KindOfWord(g_strTableName);
}

bool HealthHorseRegularDetails::hasChargePage() const {
    // Returns false once InitForm has removed the charge tab, since indexOf gives -1 for a widget
    // that is not a tab.
    return m_tabs->indexOf(m_charge) >= 0;
}

void HealthHorseRegularDetails::InitForm() {
    m_horseCode->setText(ZeroPad5(g_HorseIR));
    m_horseName->setText(g_HorseName);
    m_date->setDate(Today());
    m_notes->clear();
    m_link = 0;
    m_loaded = {};
    std::optional<HealthRecord> record;
    std::optional<HorseEntry> linked;
    try {
        // m_treatments is filled before FillChoices, so if filling changes the index,
        // treatmentChosen looks in the current list.
        m_treatments = ListTreatments(m_db, kind(), true);
        std::vector<ChoiceEntry> choices;
        for (const Treatment& t : m_treatments) {
            choices.push_back({t.id, t.description});
        }
        FillChoices(m_treatment, choices);
        m_charge->fillItems();
        if (g_DetailView != kAdd && g_IR > 0) {
            record = LoadHealthRecord(m_db, kind(), g_IR);
        } else {
            // In add mode, or without a key, the key is set to 0, so the save receives id 0.
            g_IR = 0;
        }
        if (record) {
            m_link = record->chargeLink;
            m_loaded = record->loaded;
            linked = LoadLinkedCharge(m_db, m_link);
        }
    } catch (const std::exception& e) {
        // Any failure is shown, and the form carries on with what was read before it; with no
        // record, the form is set up as a new one.
        ShowError(this, e);
    }
    if (record) {
        ChooseKey(m_treatment, record->treatmentId);
        if (const std::optional<QDate> d = ParseDateText(record->date)) {
            m_date->setDate(*d);
        } else {
            // A stored date that does not parse is shown as raw text, so the date check in
            // onAccept refuses it until it is changed.
            m_date->setText(record->date);
        }
        m_notes->setPlainText(record->notes);
        // The stored item is proposed after the treatment is chosen, so it overrides any item that
        // choosing the treatment proposed.
        m_charge->proposeItem(record->glId);
        // The charge page shows as charged only when a linked charge was found.
        m_charge->setCharged(linked.has_value());
        if (linked) {
            m_charge->showCharge(*linked);
        }
    } else {
        // A new record starts with the current treatment's item proposed and no charge.
        treatmentChosen();
        m_charge->setCharged(false);
    }
    // A charge moved to history by the month end can no longer be changed.
    if (m_link < 0 && hasChargePage()) {
        m_tabs->removeTab(m_tabs->indexOf(m_charge));
        // removeTab does not delete the page, so the page is also hidden.
        m_charge->hide();
    }

    const bool view = g_DetailView == kView;
    m_accept->setVisible(!view);
    // View mode disables every remaining tab, including the charge tab when it is still there.
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->widget(i)->setEnabled(!view);
    }
    m_tabs->setCurrentIndex(0);
    m_treatment->setFocus();
}

void HealthHorseRegularDetails::treatmentChosen() {
    // A key that matches no treatment, for example when nothing is chosen, proposes 0; with
    // duplicate ids the last match wins.
    const qint64 key = ChosenKey(m_treatment);
    qint64 gl = 0;
    for (const Treatment& t : m_treatments) {
        if (t.id == key) {
            gl = t.glId;
        }
    }
    m_charge->proposeItem(gl);
}

void HealthHorseRegularDetails::onAccept() {
    if (g_DetailView == kView) {
        return;
    }
    // The checks run in the order treatment, date, charge, and each refusal stops the save and
    // leaves the dialog open.
    if (ChosenKey(m_treatment) <= 0) {
        prompter().info(this, HealthNotChosenMessage());
        return;
    }
    if (!m_date->validate()) {
        m_tabs->setCurrentIndex(0);
        return;
    }
    QString refusal;
    std::optional<HorseEntry> charge;
    // Without the charge tab, no charge is requested, so both charge and refusal stay empty.
    if (hasChargePage()) {
        charge = m_charge->charge(&refusal);
    }
    if (!refusal.isEmpty()) {
        m_tabs->setCurrentWidget(m_charge);
        prompter().info(this, refusal);
        return;
    }
    HealthRecord record;
    record.id = g_IR;
    record.horseId = g_HorseIR;
    record.treatmentId = ChosenKey(m_treatment);
    record.date = m_date->text();
    record.notes = m_notes->toPlainText();
    // The item is read from the charge page even when its tab has been removed.
    record.glId = m_charge->item();
    record.loaded = m_loaded;
    try {
        BusyPointer busy;
        // The record and the optional charge go to one save call under a busy pointer, and the
        // returned key replaces g_IR.
        g_IR = SaveHealthRecord(m_db, kind(), record, charge);
    } catch (const std::exception& e) {
        // On failure the error is shown and the dialog stays open with what the user entered.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
