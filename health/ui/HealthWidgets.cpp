/*
 * Holds the parts the health windows share. HealthListWindow lays out a list and its buttons and
 * routes each button through one wrapper to the subclass's virtual methods, refilling the list as
 * needed. HealthChargePage pairs a "Charge ?" box with a frame holding an item list and
 * EntryFields. Choosing an item fills the fields, and charge() turns the entries into a HorseEntry
 * or a refusal. LockField, MakeNotesField and AddAcceptCancel give the dialogs uniform fields and
 * buttons.
 */
#include "health/ui/HealthWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/PostingRights.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/PriceList.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

// The constructor does not fill the list. fillRows is pure virtual and cannot reach a subclass
// from here, so the owner calls fill() once the object is built.
HealthListWindow::HealthListWindow(Database& db, const QString& objectName, const QString& listName,
                                   const QString& selectFirst, QWidget* parent)
    : QWidget(parent), m_db(db), m_selectFirst(selectFirst) {
    setObjectName(objectName);
    m_list = new SortableList(this);
    m_list->setObjectName(listName);
    m_list->setMinimumSize(420, 240);

    QPushButton* add = MakeButton(this, "btnAdd", QStringLiteral("&Add"));
    QPushButton* view = MakeButton(this, "btnView", QStringLiteral("&View"));
    QPushButton* modify = MakeButton(this, "btnModify", QStringLiteral("&Modify"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    m_buttons = new QHBoxLayout;
    for (QPushButton* b : {add, view, modify, remove}) {
        m_buttons->addWidget(b);
    }
    m_buttons->addStretch();
    m_buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(m_buttons);

    // Add needs no selection and always refills afterwards, whether or not a record was saved.
    connect(add, &QPushButton::clicked, this, [this] {
        addRecord();
        fill();
    });
    // A record another computer deleted since the list was filled is not
    // opened: the user is told and the list shows what is stored now.
    auto act = [this](void (HealthListWindow::*what)(qint64), bool refill, bool opens) {
        return [this, what, refill, opens] {
            const qint64 key = selected();
            if (key <= 0) {
                return;
            }
            if (opens && !StillStored(this, m_db, listed())) {
                fill();
                return;
            }
            bool again = refill;
            try {
                (this->*what)(key);
            } catch (const std::exception& e) {
                ShowError(this, e);
                again = true;
            }
            if (again) {
                fill();
            }
        };
    };
    connect(view, &QPushButton::clicked, this, act(&HealthListWindow::viewRecord, false, true));
    connect(m_list, &SortableList::rowActivated, this,
            act(&HealthListWindow::viewRecord, false, true));
    connect(modify, &QPushButton::clicked, this, act(&HealthListWindow::modifyRecord, true, true));
    connect(remove, &QPushButton::clicked, this, act(&HealthListWindow::deleteRecord, true, false));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void HealthListWindow::fill() {
    // The selected key is read before clear() and restored after refilling. If fillRows fails, the
    // error is shown and whatever rows were added before the failure stay.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    try {
        fillRows();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
}

RecordStamp HealthListWindow::listed() const {
    return ListedCurrent(m_list);
}

qint64 HealthListWindow::selected() {
    return SelectedKeyOrTell(m_list, this, m_selectFirst);
}

// Only a QLineEdit becomes read-only. Other widgets only lose focus and take the window colour as
// their base.
void LockField(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setReadOnly(true);
    }
    field->setFocusPolicy(Qt::NoFocus);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

QPlainTextEdit* MakeNotesField(QWidget* parent) {
    auto* notes = new QPlainTextEdit(parent);
    notes->setObjectName(QStringLiteral("txtmemNotes"));
    // Tab moves to the next field instead of typing a tab.
    notes->setTabChangesFocus(true);
    notes->setMinimumHeight(80);
    return notes;
}

HealthChargePage::HealthChargePage(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("pageCharge"));
    m_box = new QCheckBox(tr("Charge ?"), this);
    m_box->setObjectName(QStringLiteral("chkCharge"));
    auto* note = new QLabel(tr("(This will raise a horse charge)"), this);
    note->setObjectName(QStringLiteral("lblChargeNote"));
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(m_box);
    boxRow->addWidget(note);
    boxRow->addStretch();

    m_frame = new QGroupBox(tr("Charge Details"), this);
    m_frame->setObjectName(QStringLiteral("fraCharge"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    EntryFields::Options options;
    options.descriptionLength = 50;
    options.hasDate = false;  // the record's date is the charge's date
    m_fields = new EntryFields(options, m_frame);
    // Hidden; the record's own date field carries the name.
    m_fields->dateField()->setObjectName(QStringLiteral("txtdteChargeDate"));
    m_item = new QComboBox(m_frame);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_item->setMinimumWidth(240);
    m_fields->addRow(tr("Charge"), m_item);
    frameLayout->addWidget(m_fields);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxRow);
    layout->addWidget(m_frame);
    layout->addStretch();

    connect(m_box, &QCheckBox::toggled, m_frame, &QWidget::setVisible);
    // Without the Debtors right a charge can be seen, not raised or changed.
    if (!MayPostMoney()) {
        m_box->setEnabled(false);
        m_fields->setEnabled(false);
        note->setText(tr("(Charging needs the Debtors right)"));
    }
    connect(m_item, &QComboBox::currentIndexChanged, this, &HealthChargePage::itemChosen);
    m_frame->setVisible(false);
}

void HealthChargePage::fillItems() {
    try {
        FillChoices(m_item, HorseChargeItems(m_db));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// Signals are blocked while the item is chosen, so itemChosen runs exactly once, after the
// blocker's scope, even when the index does not change. If glId is 0 or not listed, the first item
// is chosen, or index -1 when the list is empty.
void HealthChargePage::proposeItem(qint64 glId) {
    {
        const QSignalBlocker blocker(m_item);
        if (glId <= 0 || !ChooseKey(m_item, glId)) {
            m_item->setCurrentIndex(m_item->count() > 0 ? 0 : -1);
        }
    }
    itemChosen();
}

// The stored charge is copied into a GLItem so that EntryFields::loadItem can show it. The item
// list is not touched, so itemChosen does not run and overwrite these values.
void HealthChargePage::showCharge(const HorseEntry& charge) {
    GLItem shown;
    shown.accountNameIR = charge.accountNameId;
    shown.description = charge.description;
    shown.amount = charge.amount;
    shown.vatCharge = charge.vat;
    shown.discountable = charge.discountable;
    shown.monthly = charge.monthly;
    m_fields->loadItem(shown);
}

// The frame is set explicitly because setChecked emits toggled only on a real change.
void HealthChargePage::setCharged(bool charged) {
    m_box->setChecked(charged);
    m_frame->setVisible(charged);
}

bool HealthChargePage::charged() const {
    return m_box->isChecked();
}

qint64 HealthChargePage::item() const {
    return ChosenKey(m_item);
}

// An unticked box gives no value and leaves *refusal alone. A refused amount fills *refusal and
// moves the focus to the amount, even though the method is const.
std::optional<HorseEntry> HealthChargePage::charge(QString* refusal) const {
    if (!charged()) {
        return std::nullopt;
    }
    const QString amountRefusal = CheckChargeAmount(m_fields->amountText());
    if (!amountRefusal.isEmpty()) {
        if (refusal) {
            *refusal = amountRefusal;
        }
        m_fields->amountField()->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return HorseEntryFrom(0, *m_fields, m_fields->amount(), QString());
}

// If LoadGLItem gives no value, the fields keep what they show. A database error is shown, not
// thrown.
void HealthChargePage::itemChosen() {
    try {
        if (const std::optional<GLItem> item = LoadGLItem(m_db, ChosenKey(m_item))) {
            m_fields->loadItem(*item);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// Accept is returned unconnected, so the caller wires it. Cancel rejects a QDialog and closes any
// other widget.
QPushButton* AddAcceptCancel(QWidget* dialog, QHBoxLayout* row) {
    QPushButton* accept = MakeButton(dialog, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(dialog, "btnCancel", QStringLiteral("&Cancel"));
    row->addWidget(accept);
    row->addWidget(cancel);
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    } else {
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QWidget::close);
    }
    return accept;
}

}  // namespace kelvo
