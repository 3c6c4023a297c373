/*
 * Keeps the catalogue of training activities. A list window shows each activity by description,
 * with its key in a hidden code column. A modal details dialog adds, views or modifies one
 * activity together with an optional default charge item. For each action the list builds a fresh
 * dialog, sets g_DetailView and g_TrainingActivitiesIR, calls InitForm and runs it, then reloads
 * after a change. Each list row and the dialog keep the RecordStamp they read, which is handed to
 * StillStored, DeleteTrainingActivity and SaveTrainingActivity.
 */
#include "training/ui/TrainingActivities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/PriceList.h"
#include "common/ui/FormHelpers.h"
#include "training/Training.h"
#include "training/ui/TrainingWidgets.h"

namespace kelvo {

// ---- The list ----

TrainingActivities::TrainingActivities(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("TrainingActivities"));
    setWindowTitle(QStringLiteral("Training Activities"));
    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVTrainingActivities"));
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    // The code column is hidden; the key also travels as the row key used for selection.
    m_list->setColumnHidden(0, true);
    m_list->setMinimumSize(380, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    const ListButtons buttons = AddListButtons(this, layout);

    connect(buttons.add, &QPushButton::clicked, this, [this] {
        TrainingActivitiesDetails details(m_db, this);
        details.g_DetailView = kModeAdd;
        // InitForm reads the mode and key, so it must come after they are set.
        details.InitForm();
        prompter().runModal(&details);
        // The list reloads even after Cancel. After a save, g_TrainingActivitiesIR holds the key
        // returned by SaveTrainingActivity, and that row is selected in place of the old one.
        fill();
        if (details.g_TrainingActivitiesIR > 0) {
            m_list->selectKey(details.g_TrainingActivitiesIR);
        }
    });
    connect(buttons.view, &QPushButton::clicked, this, [this] { open(kModeView); });
    connect(m_list, &SortableList::rowActivated, this, [this] { open(kModeView); });
    connect(buttons.modify, &QPushButton::clicked, this, [this] { open(kModeModify); });
    connect(buttons.remove, &QPushButton::clicked, this, &TrainingActivities::onDelete);
}

void TrainingActivities::fill() {
    // This is the selection to restore after reloading; with no selection toLongLong gives 0.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    try {
        for (const TrainingActivity& a : ListTrainingActivities(m_db)) {
            // SetListed attaches the stamp to the row so that ListedCurrent can hand it back
            // later.
            SetListed(m_list->addRow({ZeroPad5(a.key), a.description}, a.key), a.loaded);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
}

void TrainingActivities::open(int mode) {
    const qint64 key = SelectedKeyOrTell(m_list, this, SelectTrainingActivityMessage());
    // SelectedKeyOrTell has already told the user when the key is 0 or less.
    if (key <= 0) {
        return;
    }
    // When StillStored reports that the listed record no longer holds, the list is reloaded and no
    // dialog opens.
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return;
    }
    TrainingActivitiesDetails details(m_db, this);
    details.g_DetailView = mode;
    details.g_TrainingActivitiesIR = key;
    details.InitForm();
    prompter().runModal(&details);
    // View mode cannot change anything, so only modify reloads the list.
    if (mode == kModeModify) {
        fill();
    }
}

void TrainingActivities::onDelete() {
    const qint64 key = SelectedKeyOrTell(m_list, this, SelectTrainingActivityMessage());
    if (key <= 0) {
        return;
    }
    try {
        // An activity still in use cannot be deleted, and the user is told so before being asked
        // to confirm.
        if (TrainingActivityInUse(m_db, key)) {
            prompter().info(this, TrainingActivityInUseMessage());
            return;
        }
        if (!prompter().yesNo(this, TrainingActivityDeleteQuestion())) {
            return;
        }
        // Asked again as it is deleted: another computer may have used it since.
        if (!DeleteTrainingActivity(m_db, key, ListedCurrent(m_list))) {
            // A false result is reported with the same in-use message.
            prompter().info(this, TrainingActivityInUseMessage());
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The reload runs after a refusal or an error as well, so the list shows what is now stored.
    fill();
}

// ---- One activity ----

TrainingActivitiesDetails::TrainingActivitiesDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TrainingActivitiesDetails"));
    setWindowTitle(QStringLiteral("Training Activity Details"));
    // kActivityDescriptionLength sets the field's length limit.
    m_description =
        MakeLineEdit(this, QStringLiteral("txtstrDescription"), kActivityDescriptionLength);
    m_description->setMinimumWidth(300);
    m_defaultCharge = new QCheckBox(QStringLiteral("Default Charge ?"), this);
    m_defaultCharge->setObjectName(QStringLiteral("chkDefaultCharge"));

    m_frame = new QGroupBox(QStringLiteral("Default Charge Details"), this);
    m_frame->setObjectName(QStringLiteral("fraDefaultCharge"));
    m_item = new QComboBox(m_frame);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_item->setMinimumWidth(240);
    m_amount = MakeLineEdit(m_frame, QStringLiteral("txtdblAmount"));
    // The amount and the three flags only display the chosen item's values; the user never edits
    // them.
    m_amount->setReadOnly(true);
    m_amount->setEnabled(false);  // shows the item's amount
    m_amount->setFixedWidth(110);
    m_amount->setAlignment(Qt::AlignRight);
    auto flag = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, m_frame);
        box->setObjectName(QString::fromLatin1(name));
        box->setEnabled(false);  // shows the item's flag
        return box;
    };
    m_vat = flag("chkbVATCharge", QStringLiteral("VAT Charge ?"));
    m_discountable = flag("chkbDiscountable", QStringLiteral("Discountable ?"));
    m_monthly = flag("chkbMonthly", QStringLiteral("Monthly ?"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_vat);
    flags->addWidget(m_discountable);
    flags->addWidget(m_monthly);
    flags->addStretch();
    auto* frameForm = new QFormLayout(m_frame);
    frameForm->addRow(QStringLiteral("Charge"), m_item);
    frameForm->addRow(QStringLiteral("Amount"), m_amount);
    frameForm->addRow(QString(), flags);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QString(), m_defaultCharge);
    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    m_accept->setAutoDefault(true);
    cancel->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_frame);
    layout->addStretch();
    layout->addLayout(buttons);

    // The charge frame shows only while Default Charge is ticked, and the dialog resizes to fit.
    connect(m_defaultCharge, &QCheckBox::toggled, m_frame, &QWidget::setVisible);
    connect(m_defaultCharge, &QCheckBox::toggled, this, [this] { adjustSize(); });
    // Each change of item refreshes the amount and the flags through itemChosen.
    connect(m_item, &QComboBox::currentIndexChanged, this, &TrainingActivitiesDetails::itemChosen);
    connect(m_accept, &QPushButton::clicked, this, &TrainingActivitiesDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
}

void TrainingActivitiesDetails::InitForm() {
    TrainingActivity activity;
    m_loaded = {};
    try {
        // In add mode, or with key 0, the empty activity is shown, with glId 0 meaning no default
        // charge.
        if (g_DetailView != kModeAdd && g_TrainingActivitiesIR > 0) {
            if (std::optional<TrainingActivity> a =
                    LoadTrainingActivity(m_db, g_TrainingActivitiesIR)) {
                activity = *a;
                m_loaded = a->loaded;
            }
        }
        // Signals are blocked while the combo is refilled so that itemChosen does not run for each
        // index in between. It runs once below, even after a database error.
        const QSignalBlocker block(m_item);
        FillChoices(m_item, HorseChargeItems(m_db));
        ChooseKey(m_item, activity.glId);
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    itemChosen();
    m_description->setText(activity.description);
    // setChecked emits toggled only on a change, so the frame's visibility is also set directly
    // for the case where the box keeps its state.
    m_defaultCharge->setChecked(activity.glId > 0);
    m_frame->setVisible(activity.glId > 0);
    // View mode hides Accept, leaving only Cancel.
    m_accept->setVisible(g_DetailView != kModeView);
    adjustSize();
    m_description->setFocus();
}

void TrainingActivitiesDetails::itemChosen() {
    GLItem item;
    try {
        // When no item is found, the flags are cleared explicitly and the amount stays at the
        // default GLItem value.
        if (std::optional<GLItem> gl = LoadGLItem(m_db, ChosenKey(m_item))) {
            item = *gl;
        } else {
            item.vatCharge = item.discountable = item.monthly = false;
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    m_amount->setText(FormatAmount(item.amount));
    m_vat->setChecked(item.vatCharge);
    m_discountable->setChecked(item.discountable);
    m_monthly->setChecked(item.monthly);
}

void TrainingActivitiesDetails::onAccept() {
    TrainingActivity activity;
    // Key 0 in add mode makes the save insert a new activity.
    activity.key = g_DetailView == kModeAdd ? 0 : g_TrainingActivitiesIR;
    activity.description = m_description->text();
    // An unticked Default Charge stores glId 0, whatever item is showing in the combo.
    activity.glId = m_defaultCharge->isChecked() ? ChosenKey(m_item) : 0;
    activity.loaded = m_loaded;
    // An empty string means the activity is acceptable. Any other text is shown, and the dialog
    // stays open with focus on the description.
    const QString refusal = CheckTrainingActivity(activity);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        m_description->setFocus();
        return;
    }
    try {
        // The returned key replaces g_TrainingActivitiesIR so the list can select the saved row.
        // On an exception the dialog stays open and the key is unchanged.
        g_TrainingActivitiesIR = SaveTrainingActivity(m_db, activity);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
