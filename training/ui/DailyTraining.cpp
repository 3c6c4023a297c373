/*
 * Builds the daily training windows: a charge section that lets a record raise a horse charge, the
 * day's list, the one-horse details form and the many-horses form. The list takes its rows from
 * ListDailyRecords and opens the details form for a key. The details form loads a record with its
 * current charge. On save it checks the entry, reads the charge, asks ProceedWithHorse whether to
 * go on and calls SaveDailyRecord with the stamp read at load. The many-horses form checks once
 * into m_record and m_toCharge, and write adds them for the chosen horses. Inside the charge
 * section, itemChosen loads the chosen item's defaults into the fields.
 */
#include "training/ui/DailyTraining.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/PostingRights.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/PriceList.h"

namespace kelvo {

// ---- "Charge ?" and "Charge Details" ----

ChargeSection::ChargeSection(Database& db, QWidget* owner, QVBoxLayout* layout)
    : QObject(owner), m_db(db), m_owner(owner) {
    m_tick = new QCheckBox(QStringLiteral("Charge ?"), owner);
    m_tick->setObjectName(QStringLiteral("chkCharge"));
    auto* hint = new QLabel(QStringLiteral("(This will raise a horse charge)"), owner);
    hint->setObjectName(QStringLiteral("lblChargeNote"));
    auto* tickRow = new QHBoxLayout;
    tickRow->addWidget(m_tick);
    tickRow->addWidget(hint);
    tickRow->addStretch();
    layout->addLayout(tickRow);

    // Shown only for a stored record that names a charge CurrentTrainingCharge no longer finds;
    // load and save both set it.
    m_note =
        new QLabel(QStringLiteral("The charge this record raised is no longer in the current "
                                  "month's ledger.\nTicking \"Charge ?\" raises a new charge."),
                   owner);
    m_note->setObjectName(QStringLiteral("lblChargeGone"));
    m_note->setStyleSheet(QStringLiteral("color: darkred"));
    m_note->setVisible(false);
    layout->addWidget(m_note);

    m_frame = new QGroupBox(QStringLiteral("Charge Details"), owner);
    m_frame->setObjectName(QStringLiteral("fraChargeDetails"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    EntryFields::Options options;
    options.descriptionLength = 50;
    options.hasDate = false;
    // Made before the fields, so that Enter reaches it first.
    m_item = new QComboBox(m_frame);
    m_item->setObjectName(QStringLiteral("cmbCharge"));
    m_item->setMinimumWidth(240);
    // The fields have no date (hasDate false), and the charge description is held to 50
    // characters.
    m_fields = new EntryFields(options, m_frame);
    m_fields->descriptionField()->setObjectName(QStringLiteral("txtstrChargeDescription"));
    m_fields->addRow(QStringLiteral("Charge"), m_item);
    frameLayout->addWidget(m_fields);
    layout->addWidget(m_frame);
    m_frame->setVisible(false);

    // Only a real change of state emits toggled, so setTicked also sets the frame's visibility
    // directly.
    connect(m_tick, &QCheckBox::toggled, m_frame, &QWidget::setVisible);
    connect(m_tick, &QCheckBox::toggled, owner, [owner] { owner->adjustSize(); });
    // Without the Debtors right a charge can be seen, not raised or changed.
    if (!MayPostMoney()) {
        m_tick->setEnabled(false);
        m_fields->setEnabled(false);
        // The tick and fields are disabled but the frame still shows a loaded charge, so the hint
        // says why it cannot be changed.
        hint->setText(QStringLiteral("(Charging needs the Debtors right)"));
    }
    // User picks reach itemChosen through this signal; fillItems and chooseItem block it and call
    // itemChosen once themselves.
    connect(m_item, &QComboBox::currentIndexChanged, this, &ChargeSection::itemChosen);
}

void ChargeSection::fillItems(qint64 item) {
    {
        const QSignalBlocker block(m_item);
        FillChoices(m_item, HorseChargeItems(m_db));
    }
    chooseItem(item);
}

void ChargeSection::chooseItem(qint64 item) {
    const QSignalBlocker block(m_item);
    // An item not in the list, such as 0 for none or an item since deleted, falls back to the
    // first entry; an empty list leaves nothing chosen.
    if (!ChooseKey(m_item, item) && m_item->count() > 0) {
        m_item->setCurrentIndex(0);
    }
    // Called directly because the signal is blocked, so the item's defaults are reloaded even when
    // the index did not change, overwriting any edits in the fields.
    itemChosen();
}

void ChargeSection::itemChosen() {
    try {
        // A key with no charge item leaves the fields as they were. A DbError is shown here rather
        // than thrown, since this also runs from a signal.
        if (const std::optional<GLItem> gl = LoadGLItem(m_db, item())) {
            m_fields->loadItem(*gl);
        }
    } catch (const DbError& e) {
        ShowError(m_owner, e);
    }
}

qint64 ChargeSection::item() const {
    return ChosenKey(m_item);
}

bool ChargeSection::ticked() const {
    return m_tick->isChecked();
}

void ChargeSection::setTicked(bool ticked) {
    m_tick->setChecked(ticked);
    m_frame->setVisible(ticked);
}

// The stored charge is put into a GLItem so that the same loadItem used for item defaults fills
// the fields.
void ChargeSection::showCharge(const TrainingCharge& charge) {
    GLItem shown;
    shown.accountNameIR = charge.accountNameId;
    shown.description = charge.description;
    shown.amount = charge.amount;
    shown.vatCharge = charge.vat;
    shown.discountable = charge.discountable;
    shown.monthly = charge.monthly;
    m_fields->loadItem(shown);
}

std::optional<TrainingCharge> ChargeSection::charge(bool* refused) {
    *refused = false;
    if (!ticked()) {
        return std::nullopt;
    }
    TrainingCharge c;
    // The raw text is checked before amount() reads it; on refusal the amount is focused and
    // selected for retyping.
    const QString refusal = CheckChargeAmount(m_fields->amountText());
    if (!refusal.isEmpty()) {
        prompter().info(m_owner, refusal);
        m_fields->amountField()->setFocus();
        m_fields->amountField()->selectAll();
        *refused = true;
        return std::nullopt;
    }
    c.amount = m_fields->amount();
    c.accountNameId = m_fields->accountNameId();
    c.description = m_fields->description();
    c.vat = m_fields->vat();
    c.discountable = m_fields->discountable();
    c.monthly = m_fields->monthly();
    return c;
}

void ChargeSection::setVanishedNote(bool shown) {
    m_note->setVisible(shown);
}

// ---- The day's list ----

TrainingHorseActivities::TrainingHorseActivities(Database& db, QWidget* parent)
    : TrainingDayList(
          db, QStringLiteral("TrainingHorseActivities"),
          QStringLiteral("Daily Training Activities for All Horses for a Specified Date"),
          {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Training Activity"),
           QStringLiteral("Track"), QStringLiteral("Location")},
          parent) {}

std::vector<DayListRow> TrainingHorseActivities::rows(const QString& date) {
    return ListDailyRecords(m_db, date);
}

QStringList TrainingHorseActivities::cells(const DayListRow& r) const {
    // The horse id goes into the Code column zero-padded by ZeroPad5.
    return {ZeroPad5(r.horseId), r.horseName, r.description, r.track, r.location};
}

void TrainingHorseActivities::openDetails(int mode, qint64 key) {
    TrainingHorseActivitiesDetails details(m_db, this);
    runDetails(details, mode, key);
}

QString TrainingHorseActivities::deleteQuestion(const QString& horseName) const {
    return QStringLiteral("Are you sure you want to delete a Training Activity for ") + horseName +
           QStringLiteral("?");
}

void TrainingHorseActivities::deleteRecord(qint64 key, const RecordStamp& listed) {
    // The listed stamp lets DeleteDailyRecord refuse, by RecordChangedError, a record changed or
    // deleted elsewhere since the list was read.
    DeleteDailyRecord(m_db, key, listed);
}

// ---- One record of one horse ----

TrainingHorseActivitiesDetails::TrainingHorseActivitiesDetails(Database& db, QWidget* parent)
    : TrainingDetails(db, parent, QStringLiteral("TrainingHorseActivitiesDetails"),
                      QStringLiteral("Single Training Activity for One Horse"),
                      TrainingSavedMessage()) {
    m_fields = new ActivityFields(db, this, form(), /*withHorse=*/true);
    m_charge = new ChargeSection(db, this, body());
    connect(m_fields, &ActivityFields::activityChosen, this,
            &TrainingHorseActivitiesDetails::activityChosen);
    finishLayout();
}

QWidget* TrainingHorseActivitiesDetails::firstField() const {
    return m_fields->horseBox();
}

void TrainingHorseActivitiesDetails::activityChosen() {
    // Loading a record keeps its stored charge item; a new pick proposes the
    // activity's default.
    if (!m_loading) {
        // While load fills the fields, activity signals must not replace the record's stored
        // charge item with the activity's default.
        m_charge->fillItems(m_fields->defaultChargeItem());
    }
}

void TrainingHorseActivitiesDetails::load() {
    // m_loaded is reset so that an add, or a key that no longer loads, saves with an unset stamp;
    // a missing record leaves a blank one dated g_Date.
    m_loading = true;
    DailyRecord record;
    record.date = g_Date;
    bool stored = false;
    m_loaded = {};
    if (g_DetailView != kModeAdd && g_TrainingHorseActivitiesIR > 0) {
        if (std::optional<DailyRecord> r = LoadDailyRecord(m_db, g_TrainingHorseActivitiesIR)) {
            m_loaded = r->loaded;
            record = *r;
            stored = true;
        }
    }
    m_fields->show(
        {record.key, record.horse, record.activity, record.track, record.date, record.description},
        stored);
    // A stored record keeps its own charge item even when its activity's default differs.
    m_charge->fillItems(stored ? record.glId : m_fields->defaultChargeItem());

    const std::optional<TrainingCharge> current =
        stored ? CurrentTrainingCharge(m_db, record) : std::nullopt;
    // Ticked only while the charge is still current. Example: a record with chargeKey 17 that the
    // month end moved to history is shown unticked with the note, and ticking raises a new charge.
    m_charge->setTicked(current.has_value());
    if (current) {
        m_charge->showCharge(*current);
    }
    m_charge->setVanishedNote(stored && record.chargeKey > 0 && !current);
    m_loading = false;
}

TrainingDetails::Outcome TrainingHorseActivitiesDetails::save() {
    // Entry and charge checks both run before any database work, so a refusal writes nothing.
    const std::optional<ForecastRecord> entry = m_fields->checked(TrainingEntryKind::DailyOne);
    if (!entry) {
        return Outcome::Refused;
    }
    bool refused = false;
    const std::optional<TrainingCharge> charge = m_charge->charge(&refused);
    if (refused) {
        return Outcome::Refused;
    }
    try {
        if (!ProceedWithHorse(this, m_db, entry->horse, m_fields->horseName())) {
            return Outcome::Skipped;
        }
        BusyPointer busy;
        // chargeKey is passed as 0; the charge the record names afterwards comes back in
        // saved.chargeKey.
        const DailyRecord record{adding() ? 0 : g_TrainingHorseActivitiesIR,
                                 entry->horse,
                                 entry->activity,
                                 entry->track,
                                 entry->date,
                                 entry->description,
                                 m_charge->item(),
                                 0,
                                 adding() ? RecordStamp() : m_loaded};
        const DailySaveResult saved = SaveDailyRecord(m_db, record, charge);
        // Unticked yet still naming a charge means a charge that had left the ledger was kept, so
        // the note stays.
        m_charge->setVanishedNote(!adding() && saved.chargeKey > 0 && !charge);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

// ---- One activity for many horses ----

TrainingHorseActivitiesMany::TrainingHorseActivitiesMany(Database& db, QWidget* parent)
    : TrainingManyHorses(db, parent, QStringLiteral("TrainingHorseActivitiesMany"),
                         QStringLiteral("Single Training Activity for Many Horses"),
                         /*paddedCodes=*/true) {
    m_fields = new ActivityFields(db, this, form(), /*withHorse=*/false);
    m_fields->setTrackAfterEdit(/*firstAfterEdit=*/true);
    m_charge = new ChargeSection(db, this, entryPage());
    connect(m_fields, &ActivityFields::activityChosen, this,
            [this] { m_charge->fillItems(m_fields->defaultChargeItem()); });
    finishLayout();
    try {
        m_fields->fill(0, 0, false);
        // A database error while filling the lists is shown and the window is still built, dated
        // today.
        m_fields->dateField()->setDate(Today());
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

QWidget* TrainingHorseActivitiesMany::firstField() const {
    return m_fields->activityBox();
}

void TrainingHorseActivitiesMany::entering() {
    // Re-choosing the current item reloads its defaults, replacing any edits to the charge fields.
    m_charge->chooseItem(m_charge->item());
}

bool TrainingHorseActivitiesMany::check() {
    const std::optional<ForecastRecord> entry =
        m_fields->checked(TrainingEntryKind::DailyMany, m_charge->item());
    if (!entry) {
        return false;
    }
    bool refused = false;
    m_toCharge = m_charge->charge(&refused);
    if (refused) {
        return false;
    }
    // Horse and key stay 0 because AddDailyRecords ignores them, and the stamp stays unset. The
    // checked values are kept in members because write runs later with the horse list.
    m_record = DailyRecord{
        0, 0, entry->activity, entry->track, entry->date, entry->description, m_charge->item(),
        0, {}};
    return true;
}

void TrainingHorseActivitiesMany::write(const std::vector<qint64>& horses,
                                        std::vector<qint64>* gone) {
    // Horses deleted elsewhere since they were chosen get no record or charge and are added to
    // *gone.
    AddDailyRecords(m_db, horses, m_record, m_toCharge, gone);
}

}  // namespace kelvo
