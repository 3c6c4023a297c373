/*
 * The treatment schedule window lists one health kind's treatment catalogue and opens a dialog to
 * add, view or modify a treatment. Health fills its list from ListTreatments in key order and tags
 * each row with its stored stamp, so a delete is refused when the treatment changed elsewhere.
 * HealthDetails is set up by its caller through g_DetailView and g_IR, and InitForm must run
 * before the dialog is shown. On accept it checks the input with CheckTreatment and stores it with
 * SaveTreatment, passing the stamp read when the form was filled.
 */
#include "health/ui/Health.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/PriceList.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {
// Gives window titles such as "Health : Dental"; the details dialog appends " Details".
QString Caption(HealthKind kind) {
    return QStringLiteral("Health : ") + KindWord(kind);
}
}  // namespace

Health::Health(Database& db, HealthKind kind, QWidget* parent)
    : HealthListWindow(db, QStringLiteral("Health"), QStringLiteral("LVHealth"),
                       QStringLiteral("First select a Medical Visit!"), parent),
      m_kind(kind) {
    setWindowTitle(Caption(kind));
    list()->setColumns({QStringLiteral("Description"), QStringLiteral("Frequency (Days)")});
    list()->setColumnWidth(0, 260);
}

// The list is cleared only when the kind actually changes, and fill() runs in either case.
void Health::showKind(HealthKind kind) {
    if (kind != m_kind) {
        m_kind = kind;
        setWindowTitle(Caption(kind));
        list()->clear();
    }
    fill();
}

void Health::fillRows() {
    for (const Treatment& t : ListTreatments(m_db, m_kind, false)) {
        // The stamp stored on each row is what listed() later hands to DeleteTreatment.
        SetListed(list()->addRow({t.description, QString::number(t.days)}, t.id), t.loaded);
    }
}

// Mode and key have to be set before InitForm, because InitForm reads both to decide whether to
// load a treatment.
void Health::openDetails(int mode, qint64 key) {
    HealthDetails details(m_db, m_kind, this);
    details.g_DetailView = mode;
    details.g_IR = key;
    details.InitForm();
    prompter().runModal(&details);
}

void Health::addRecord() {
    openDetails(HealthDetails::kAdd, 0);
}

void Health::viewRecord(qint64 key) {
    openDetails(HealthDetails::kView, key);
}

void Health::modifyRecord(qint64 key) {
    openDetails(HealthDetails::kModify, key);
}

void Health::deleteRecord(qint64 key) {
    // This early check spares the user a question about a treatment that is already in use.
    // DeleteTreatment checks again inside its transaction, and its false return shows the same
    // message.
    if (TreatmentInUse(m_db, m_kind, key)) {
        prompter().info(this, TreatmentInUseMessage());
        return;
    }
    // Asked again as it is deleted: another computer may have given it since.
    const QTreeWidgetItem* row = list()->currentItem();
    // With no current row the question still appears, just with an empty treatment name.
    const QString question = QStringLiteral("Are you sure you want to delete the %1 treatment %2?")
                                 .arg(KindWord(m_kind).toLower(), row ? row->text(0) : QString());
    // Short-circuit evaluation means the delete runs only after a yes.
    if (prompter().yesNo(this, question) && !DeleteTreatment(m_db, m_kind, key, listed())) {
        prompter().info(this, TreatmentInUseMessage());
    }
}

HealthDetails::HealthDetails(Database& db, HealthKind kind, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(kind) {
    setObjectName(QStringLiteral("HealthDetails"));
    setWindowTitle(Caption(kind) + QStringLiteral(" Details"));
    g_strTableName = CatalogueTable(kind);

    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 50);
    m_description->setMinimumWidth(260);
    m_frequency = MakeLineEdit(this, QStringLiteral("txtlngDaysFrequency"), 20);
    m_frequency->setMaximumWidth(120);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cmbFrequency"));
    m_unit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks")});
    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(m_frequency);
    frequencyRow->addWidget(m_unit);
    frequencyRow->addStretch();
    m_defaultCharge = new QCheckBox(tr("Default Charge ?"), this);
    m_defaultCharge->setObjectName(QStringLiteral("chkDefaultCharge"));

    auto* form = new QFormLayout;
    form->addRow(tr("Description"), m_description);
    form->addRow(tr("Frequency"), frequencyRow);
    form->addRow(QString(), m_defaultCharge);

    m_frame = new QGroupBox(tr("Default Charge Details"), this);
    m_frame->setObjectName(QStringLiteral("fraDefaultCharge"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    EntryFields::Options options;
    options.descriptionLength = 50;
    options.hasDate = false;
    m_itemFields = new EntryFields(options, m_frame);
    m_itemFields->dateField()->setObjectName(QStringLiteral("txtdteChargeDate"));
    m_item = new QComboBox(m_frame);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_itemFields->addRow(tr("Charge"), m_item);
    // The item's own values, shown and never edited here.
    LockField(m_itemFields->descriptionField());
    LockField(m_itemFields->amountField());
    frameLayout->addWidget(m_itemFields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = AddAcceptCancel(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_frame);
    layout->addStretch();
    layout->addLayout(buttons);

    // The frame follows the box from here on. InitForm also sets the frame directly, because
    // setChecked with an unchanged value emits no toggled signal.
    connect(m_defaultCharge, &QCheckBox::toggled, m_frame, &QWidget::setVisible);
    connect(m_item, &QComboBox::currentIndexChanged, this, &HealthDetails::itemChosen);
    connect(m_accept, &QPushButton::clicked, this, &HealthDetails::onAccept);
    InstallEnterToTab(this);
}

// A failing load shows the error and leaves the form filled only as far as it got. For add mode,
// or a key of 0 or less, g_IR becomes 0, so the save adds a new treatment.
void HealthDetails::InitForm() {
    m_description->clear();
    m_frequency->clear();
    m_unit->setCurrentIndex(0);
    qint64 gl = 0;
    m_loaded = {};
    try {
        FillChoices(m_item, HorseChargeItems(m_db));
        if (g_DetailView != kAdd && g_IR > 0) {
            if (const std::optional<Treatment> t = LoadTreatment(m_db, m_kind, g_IR)) {
                m_loaded = t->loaded;
                m_description->setText(t->description);
                m_frequency->setText(QString::number(t->days));
                gl = t->glId;
            }
        } else {
            g_IR = 0;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // With no default item the combo keeps whatever FillChoices left current. The box stays
    // unticked, so that item is never saved.
    if (gl > 0) {
        ChooseKey(m_item, gl);
    }
    // Called directly so the shown description and amount match the current item even when no
    // index change fired.
    itemChosen();
    m_defaultCharge->setChecked(gl > 0);
    m_frame->setVisible(gl > 0);

    // View mode hides accept and disables every input, so the dialog can only be cancelled.
    const bool view = g_DetailView == kView;
    m_accept->setVisible(!view);
    for (QWidget* w : std::initializer_list<QWidget*>{m_description, m_frequency, m_unit,
                                                      m_defaultCharge, m_item}) {
        w->setEnabled(!view);
    }
    m_description->setFocus();
}

void HealthDetails::itemChosen() {
    try {
        if (const std::optional<GLItem> item = LoadGLItem(m_db, ChosenKey(m_item))) {
            m_itemFields->loadItem(*item);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void HealthDetails::onAccept() {
    if (g_DetailView == kView) {
        return;
    }
    TreatmentInput input;
    input.id = g_IR;
    input.description = m_description->text();
    input.frequency = m_frequency->text();
    input.weeks = m_unit->currentIndex() == 1;
    // An unticked box sends item 0, which means no default charge, whichever item the combo shows.
    input.glId = m_defaultCharge->isChecked() ? ChosenKey(m_item) : 0;
    try {
        const TreatmentCheck check = CheckTreatment(m_db, m_kind, input);
        if (!check.message.isEmpty()) {
            // An empty title means the usual message box; otherwise the check's own title is shown
            // with a warning icon.
            if (check.title.isEmpty()) {
                prompter().info(this, check.message);
            } else {
                prompter().info(this, check.message, check.title, PromptIcon::Warning);
            }
            return;
        }
        Treatment treatment = check.treatment;
        // The stamp read at load lets SaveTreatment throw RecordChangedError if the treatment
        // changed or was deleted elsewhere meanwhile. For a new treatment the stamp stays unset.
        treatment.loaded = m_loaded;
        // g_IR takes the returned key, so a newly added treatment's key is known once the dialog
        // is accepted.
        g_IR = SaveTreatment(m_db, m_kind, treatment);
    } catch (const std::exception& e) {
        // Any failure keeps the dialog open with its entries intact, so the user can correct them
        // or cancel.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
