/*
 * Builds the leavings windows: the day's list of leavings entries, a one-horse details form and a
 * many-horses form. The two forms share LeavingsFields for date, scoops and comments. The list
 * takes its rows from ListLeavings and shows code, name, scoops and comments. The details form
 * loads an entry by key and fills the horse list and fields; on save it checks, asks
 * ProceedWithHorse and calls SaveLeavingsEntry with the stamp read at load. The many-horses form
 * checks once without a horse, keeps the entry in m_entry, and write adds it for the chosen
 * horses.
 */
#include "training/ui/FeedLeavings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

TrainingHorseLeavings::TrainingHorseLeavings(Database& db, QWidget* parent)
    : TrainingDayList(db, QStringLiteral("TrainingHorseLeavings"),
                      QStringLiteral("Daily Leavings for All Horses for a Specified Date"),
                      {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Scoops"),
                       QStringLiteral("Description")},
                      parent) {
    // Columns 2 and 3 are Scoops and Description, the third and fourth of the four headers.
    m_list->setColumnWidth(2, 80);
    m_list->setColumnWidth(3, 360);
}

std::vector<DayListRow> TrainingHorseLeavings::rows(const QString& date) {
    return ListLeavings(m_db, date);
}

QStringList TrainingHorseLeavings::cells(const DayListRow& r) const {
    return {ZeroPad5(r.horseId), r.horseName, r.quantity, r.description};
}

void TrainingHorseLeavings::openDetails(int mode, qint64 key) {
    TrainingHorseLeavingsDetails details(m_db, this);
    runDetails(details, mode, key);
}

QString TrainingHorseLeavings::deleteQuestion(const QString& horseName) const {
    return QStringLiteral("Are you sure you want to delete a Leavings Entry for ") + horseName +
           QStringLiteral("?");
}

void TrainingHorseLeavings::deleteRecord(qint64 key, const RecordStamp& listed) {
    DeleteLeavingsEntry(m_db, key, listed);
}

void LeavingsFields::create(QWidget* owner, QFormLayout* form) {
    date = new DateField(owner);
    date->setObjectName(QStringLiteral("txtdteDate"));
    date->setAllowEmpty(false);
    date->setMaxLength(10);
    date->setFixedWidth(110);
    // Both lengths come from the shared constants, so typed text never exceeds the 10 and 100
    // characters the checks and storage allow.
    quantity = MakeLineEdit(owner, QStringLiteral("txtstrQty"), kLeavingsQuantityLength);
    quantity->setFixedWidth(110);
    description =
        MakeLineEdit(owner, QStringLiteral("txtstrDescription"), kLeavingsDescriptionLength);
    description->setMinimumWidth(360);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Date"), dateRow);
    form->addRow(QStringLiteral("No. Scoops Leavings"), quantity);
    form->addRow(QStringLiteral("Comments"), description);
}

// The text checks run before the date, so their message comes first. Key and stamp stay unset for
// the caller to fill.
std::optional<LeavingsEntry> LeavingsFields::checked(QWidget* parent, qint64 horse,
                                                     bool checkHorse) const {
    LeavingsEntry entry;
    entry.horse = horse;
    entry.quantity = quantity->text();
    entry.description = description->text();
    const QString refusal = CheckLeavingsEntry(entry, checkHorse);
    if (!refusal.isEmpty()) {
        prompter().info(parent, refusal);
        return std::nullopt;
    }
    if (!date->validate()) {
        return std::nullopt;
    }
    // The date is stored as text made by DateText from the validated date.
    entry.date = DateText(*date->date());
    return entry;
}

TrainingHorseLeavingsDetails::TrainingHorseLeavingsDetails(Database& db, QWidget* parent)
    : TrainingDetails(db, parent, QStringLiteral("TrainingHorseLeavingsDetails"),
                      QStringLiteral("Leavings for One Horse"), LeavingsSavedMessage()) {
    m_horse = new QComboBox(this);
    m_horse->setObjectName(QStringLiteral("cmbHorse"));
    m_horse->setMinimumWidth(240);
    form()->addRow(QStringLiteral("Horse"), m_horse);
    m_fields.create(this, form());
    finishLayout();
}

QWidget* TrainingHorseLeavingsDetails::firstField() const {
    return m_horse;
}

void TrainingHorseLeavingsDetails::load() {
    LeavingsEntry entry;
    entry.date = g_Date;
    m_loaded = {};
    // A key that no longer loads leaves a blank entry dated g_Date with an unset stamp.
    if (g_DetailView != kModeAdd && g_TrainingHorseLeavingsIR > 0) {
        if (std::optional<LeavingsEntry> e = LoadLeavingsEntry(m_db, g_TrainingHorseLeavingsIR)) {
            entry = *e;
            m_loaded = e->loaded;
        }
    }
    // The horse list is refilled on every load, so horses added since the last opening appear.
    FillChoices(m_horse, HorsesByName(m_db));
    ChooseKey(m_horse, entry.horse);
    m_fields.quantity->setText(entry.quantity);
    m_fields.description->setText(entry.description);
    m_fields.date->setText(entry.date);
    // The date is set as text and then validated, so the field's parsed date matches what is
    // shown.
    m_fields.date->validate();
}

TrainingDetails::Outcome TrainingHorseLeavingsDetails::save() {
    const qint64 horse = ChosenKey(m_horse);
    std::optional<LeavingsEntry> entry = m_fields.checked(this, horse, /*checkHorse=*/true);
    if (!entry) {
        return Outcome::Refused;
    }
    try {
        if (!ProceedWithHorse(this, m_db, horse, m_horse->currentText())) {
            return Outcome::Skipped;
        }
        // Key and stamp are set only after the checks and the horse question. The stamp lets
        // SaveLeavingsEntry refuse an entry changed elsewhere since it was opened.
        entry->key = adding() ? 0 : g_TrainingHorseLeavingsIR;
        entry->loaded = adding() ? RecordStamp() : m_loaded;
        SaveLeavingsEntry(m_db, *entry);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

TrainingHorseLeavingsMany::TrainingHorseLeavingsMany(Database& db, QWidget* parent)
    : TrainingManyHorses(db, parent, QStringLiteral("TrainingHorseLeavingsMany"),
                         QStringLiteral("Leavings for Many Horses"), /*paddedCodes=*/true) {
    m_fields.create(this, form());
    m_fields.date->setDate(Today());
    finishLayout();
}

QWidget* TrainingHorseLeavingsMany::firstField() const {
    return m_fields.quantity;
}

bool TrainingHorseLeavingsMany::check() {
    // Horse 0 with checkHorse false, because the horses are chosen on their own page.
    std::optional<LeavingsEntry> entry = m_fields.checked(this, 0, /*checkHorse=*/false);
    if (!entry) {
        return false;
    }
    m_entry = *entry;
    return true;
}

void TrainingHorseLeavingsMany::write(const std::vector<qint64>& horses,
                                      std::vector<qint64>* gone) {
    // Horses deleted elsewhere since they were chosen get no entry and are added to *gone.
    AddLeavingsEntries(m_db, horses, m_entry, gone);
}

}  // namespace kelvo
