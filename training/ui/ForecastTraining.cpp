/*
 * Three windows for planned training, none of which charges anything. TrainingHorseForecast fills
 * the shared day list with ListForecastRecords for the date in its field. For add, view or modify
 * it opens TrainingHorseForecastDetails through runDetails, which sets the mode, key and date
 * before InitForm. The details dialog loads one record by g_TrainingHorseForecastIR into
 * ActivityFields, then saves it with SaveForecastRecord together with the stamp it was loaded
 * with. TrainingHorseForecastMany checks a single entry on its second page, then writes that entry
 * for every horse chosen on its first page through AddForecastRecords.
 */
#include "training/ui/ForecastTraining.h"

#include <QComboBox>
#include <QFormLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/ui/DebtorsWidgets.h"

namespace kelvo {

TrainingHorseForecast::TrainingHorseForecast(Database& db, QWidget* parent)
    : TrainingDayList(
          db, QStringLiteral("TrainingHorseForecast"),
          QStringLiteral("Forecast Training Activities for All Horses for a Specified "
                         "Date"),
          {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Training Activity"),
           QStringLiteral("Track"), QStringLiteral("Location")},
          parent) {}

std::vector<DayListRow> TrainingHorseForecast::rows(const QString& date) {
    return ListForecastRecords(m_db, date);
}

QStringList TrainingHorseForecast::cells(const DayListRow& r) const {
    // The order matches the headings given to the base: Code, Name, Training Activity, Track,
    // Location. TrainingDayList::fill appends the record key as a hidden last column.
    return {ZeroPad5(r.horseId), r.horseName, r.description, r.track, r.location};
}

void TrainingHorseForecast::openDetails(int mode, qint64 key) {
    // The dialog exists only for this one modal run; runDetails hands it the mode, the key and the
    // list's date before it is shown.
    TrainingHorseForecastDetails details(m_db, this);
    runDetails(details, mode, key);
}

QString TrainingHorseForecast::deleteQuestion(const QString& horseName) const {
    return QStringLiteral("Are you sure you want to delete a Forecast Training Activity for ") +
           horseName + QStringLiteral("?");
}

void TrainingHorseForecast::deleteRecord(qint64 key, const RecordStamp& listed) {
    // listed is the stamp the list row was read with, taken by onDelete from the current row.
    DeleteForecastRecord(m_db, key, listed);
}

TrainingHorseForecastDetails::TrainingHorseForecastDetails(Database& db, QWidget* parent)
    : TrainingDetails(db, parent, QStringLiteral("TrainingHorseForecastDetails"),
                      QStringLiteral("Single Forecast Training Activity for One Horse"),
                      TrainingSavedMessage()) {
    // withHorse=true adds the horse combo, which firstField returns so the cursor starts there.
    m_fields = new ActivityFields(db, this, form(), /*withHorse=*/true);
    finishLayout();
}

QWidget* TrainingHorseForecastDetails::firstField() const {
    return m_fields->horseBox();
}

void TrainingHorseForecastDetails::load() {
    ForecastRecord record;
    // The record starts empty on the list's date, so in add mode, or when the key finds nothing,
    // the form opens on the day being listed.
    record.date = g_Date;
    bool stored = false;
    // The stamp is cleared first so that a failed load cannot leave one from an earlier load.
    m_loaded = {};
    if (g_DetailView != kModeAdd && g_TrainingHorseForecastIR > 0) {
        if (std::optional<ForecastRecord> r = LoadForecastRecord(m_db, g_TrainingHorseForecastIR)) {
            m_loaded = r->loaded;
            record = *r;
            stored = true;
        }
    }
    // stored=true keeps the saved description rather than replacing it with the activity's name.
    m_fields->show(record, stored);
}

TrainingDetails::Outcome TrainingHorseForecastDetails::save() {
    // checked shows its own message and gives nullopt when the entry is refused or the date does
    // not validate.
    std::optional<ForecastRecord> record = m_fields->checked(TrainingEntryKind::ForecastOne);
    if (!record) {
        return Outcome::Refused;
    }
    try {
        // For an inactive horse the user is asked; Cancel gives Skipped, which acceptAndClose
        // turns into closing without a save.
        if (!ProceedWithHorse(this, m_db, record->horse, m_fields->horseName())) {
            return Outcome::Skipped;
        }
        // Key 0 and an empty stamp are used when adding; otherwise the opened key and the stamp
        // loaded with it are passed to the save.
        record->key = adding() ? 0 : g_TrainingHorseForecastIR;
        record->loaded = adding() ? RecordStamp() : m_loaded;
        SaveForecastRecord(m_db, *record);
    } catch (const std::exception& e) {
        // Any exception, including a database error, is shown and the dialog stays open as
        // Refused.
        ShowError(this, e);
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

TrainingHorseForecastMany::TrainingHorseForecastMany(Database& db, QWidget* parent)
    : TrainingManyHorses(db, parent, QStringLiteral("TrainingHorseForecastMany"),
                         QStringLiteral("Single Forecast Training Activity for Many Horses"),
                         /*paddedCodes=*/false) {
    // Without a horse combo the horses come from the first page, so firstField is the activity
    // combo.
    m_fields = new ActivityFields(db, this, form(), /*withHorse=*/false);
    m_fields->setTrackAfterEdit(/*firstAfterEdit=*/true);
    finishLayout();
    try {
        // Nothing is chosen at first, and the description follows whichever activity the user
        // picks. Only a DbError is caught here.
        m_fields->fill(0, 0, false);
        // There is no list date to inherit, so the date starts at today.
        m_fields->dateField()->setDate(Today());
    } catch (const DbError& e) {
        ShowError(this, e);
    }
}

QWidget* TrainingHorseForecastMany::firstField() const {
    return m_fields->activityBox();
}

bool TrainingHorseForecastMany::check() {
    // With no horse combo the horse passed to the check is 0.
    const std::optional<ForecastRecord> entry = m_fields->checked(TrainingEntryKind::ForecastMany);
    if (!entry) {
        return false;
    }
    // The entry is kept so that write, which acceptEntries calls after each horse's prompt, stores
    // the same values for every horse.
    m_record = *entry;
    return true;
}

void TrainingHorseForecastMany::write(const std::vector<qint64>& horses,
                                      std::vector<qint64>* gone) {
    // AddForecastRecords puts into gone the horses it leaves out, and acceptEntries then names
    // them to the user.
    AddForecastRecords(m_db, horses, m_record, gone);
}

}  // namespace kelvo
