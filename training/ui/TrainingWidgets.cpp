/*
 * Shared machinery for the training windows. TrainingDayList is a child window listing one date's
 * records; subclasses supply the rows, the cells, the details dialog and the delete.
 * TrainingDetails is a one-record dialog: subclasses add their fields to its form, call
 * finishLayout, and implement load, save and firstField. TrainingManyHorses is a two-page dialog,
 * first choosing horses and then one entry, whose subclasses implement check and write.
 * ActivityFields groups the horse, activity, track, date and description widgets and turns them
 * into a checked ForecastRecord. ProceedWithHorse is the shared prompt before writing for an
 * inactive horse.
 */
#include "training/ui/TrainingWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "masterdata/RecordRoutines.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "masterdata/Horses.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorsesGone.h"
#include "masterdata/ui/LookUpDetails.h"

namespace kelvo {

bool ProceedWithHorse(QWidget* parent, Database& db, qint64 horse, const QString& horseName) {
    // Active horses pass without a question. So do horses that are not stored, which are left for
    // the write to handle. An inactive stored horse passes only when the user answers Ok.
    if (IsHorseActive(db, horse) || !HorseStored(db, horse)) {
        return true;
    }
    return prompter().ask(parent, InactiveHorseQuestion(horseName), InactiveHorseTitle(),
                          PromptButtons::OkCancel, PromptIcon::Warning) == PromptAnswer::Ok;
}

ListButtons AddListButtons(QWidget* owner, QVBoxLayout* layout) {
    ListButtons b{MakeButton(owner, "btnAdd", QStringLiteral("&Add")),
                  MakeButton(owner, "btnView", QStringLiteral("&View")),
                  MakeButton(owner, "btnModify", QStringLiteral("&Modify")),
                  MakeButton(owner, "btnDelete", QStringLiteral("&Delete")),
                  MakeButton(owner, "btnClose", QStringLiteral("&Close"))};
    auto* row = new QHBoxLayout;
    // Close sits apart on the right, after a stretch.
    for (QPushButton* button : {b.add, b.view, b.modify, b.remove}) {
        row->addWidget(button);
    }
    row->addStretch();
    row->addWidget(b.close);
    layout->addLayout(row);
    // Close closes the owning window, whatever kind it is.
    QObject::connect(b.close, &QPushButton::clicked, owner, &QWidget::close);
    return b;
}

// ---- The day's list ----

TrainingDayList::TrainingDayList(Database& db, const QString& objectName, const QString& title,
                                 const QStringList& headings, QWidget* parent)
    : QWidget(parent), m_db(db) {
    setObjectName(objectName);
    setWindowTitle(title);
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_date->setMaxLength(10);
    m_date->setFixedWidth(110);
    // The list opens on today's date.
    m_date->setDate(Today());
    QPushButton* refresh = MakeButton(this, "btnRefresh", QStringLiteral("&Refresh Horse List"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(refresh);
    dateRow->addStretch();

    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVHorse"));
    // A hidden Key column is added after the subclass's headings at index headings.size(), which
    // is 5 for the forecast list's five headings.
    m_list->setColumns(QStringList(headings) << QStringLiteral("Key"));
    m_list->setColumnHidden(int(headings.size()), true);
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 220);
    m_list->setColumnWidth(3, 120);
    m_list->setMinimumSize(760, 320);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(m_list, 1);
    const ListButtons buttons = AddListButtons(this, layout);

    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_date->validate()) {
            fill();
        }
    });
    // Enter in the date loads that day.
    connect(m_date, &QLineEdit::returnPressed, refresh, &QPushButton::click);
    // Add needs a valid date, because runDetails passes the list's date as the new record's date;
    // the list reloads afterwards.
    connect(buttons.add, &QPushButton::clicked, this, [this] {
        if (m_date->validate()) {
            openDetails(kModeAdd, 0);
            fill();
        }
    });
    connect(buttons.view, &QPushButton::clicked, this, [this] { open(kModeView); });
    connect(m_list, &SortableList::rowActivated, this, [this] { open(kModeView); });
    connect(buttons.modify, &QPushButton::clicked, this, [this] { open(kModeModify); });
    connect(buttons.remove, &QPushButton::clicked, this, &TrainingDayList::onDelete);
}

void TrainingDayList::runDetails(TrainingDetails& details, int mode, qint64 key) {
    details.g_DetailView = mode;
    details.setRecordKey(key);
    // load uses this as the date of a new record.
    details.g_Date = dateText();
    details.InitForm();
    prompter().runModal(&details);
}

QString TrainingDayList::dateText() const {
    // A date that does not parse is passed on as its raw text.
    const std::optional<QDate> d = m_date->date();
    return d ? DateText(*d) : m_date->text();
}

void TrainingDayList::fill() {
    const QVariant keep = m_list->selectedKey();
    m_list->clear();
    try {
        for (const DayListRow& r : rows(dateText())) {
            // The subclass's cells are followed by the key as text in the hidden column; the key
            // also becomes the row key and the stamp is attached.
            SetListed(m_list->addRow(QStringList(cells(r)) << QString::number(r.key), r.key),
                      r.listed);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // A previous selection of 0 means there was none to restore.
    SelectKeyOrFirst(m_list, keep.toLongLong());
}

void TrainingDayList::open(int mode) {
    const qint64 key = SelectedKeyOrTell(m_list, this, QStringLiteral("First select a Horse!"));
    if (key <= 0) {
        return;
    }
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return;
    }
    openDetails(mode, key);
    // View mode cannot change the record, so only add-style and modify runs reload.
    if (mode != kModeView) {
        fill();
    }
}

void TrainingDayList::onDelete() {
    const qint64 key = SelectedKeyOrTell(m_list, this, QStringLiteral("First select a Horse!"));
    if (key <= 0) {
        return;
    }
    // Column 1 is the Name column in the subclass headings, and its text is passed to the
    // subclass's question.
    if (!prompter().yesNo(this, deleteQuestion(m_list->currentItem()->text(1)))) {
        return;
    }
    try {
        // The row's stamp is passed along with the key to the subclass's delete.
        deleteRecord(key, ListedCurrent(m_list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The list reloads whether the delete succeeded or failed.
    fill();
}

// ---- The one-horse entry dialog ----

TrainingDetails::TrainingDetails(Database& db, QWidget* parent, const QString& objectName,
                                 const QString& title, const QString& savedMessage)
    : QDialog(parent), m_db(db), m_savedMessage(savedMessage) {
    setObjectName(objectName);
    setWindowTitle(title);
    m_body = new QVBoxLayout(this);
    // Subclasses add their fields to this form, as ForecastTraining does through form(), before
    // calling finishLayout.
    m_form = new QFormLayout;
    m_body->addLayout(m_form);
}

// Called by each subclass after its fields exist, so the buttons sit below a stretch under them.
void TrainingDetails::finishLayout() {
    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    m_acceptClose = MakeButton(this, "btnAcceptClose", QStringLiteral("Accept and Clo&se"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    // Enter on a focused button presses it.
    for (QPushButton* b : {m_accept, m_acceptClose, cancel}) {
        b->setAutoDefault(true);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_acceptClose);
    buttons->addWidget(cancel);
    m_body->addStretch();
    m_body->addLayout(buttons);
    connect(m_accept, &QPushButton::clicked, this, &TrainingDetails::acceptAndStay);
    connect(m_acceptClose, &QPushButton::clicked, this, &TrainingDetails::acceptAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Installed last so that it covers every widget, fields and buttons alike.
    InstallEnterToTab(this);
}

void TrainingDetails::InitForm() {
    try {
        // A DbError during load is shown, and the form still opens with whatever was loaded.
        load();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // Accept, which stays open for the next entry, shows only in add mode. Accept and Close shows
    // in add and modify, so view mode offers only Cancel.
    m_accept->setVisible(g_DetailView == kModeAdd);
    m_acceptClose->setVisible(g_DetailView != kModeView);
    adjustSize();
    if (QWidget* first = firstField()) {
        first->setFocus();
    }
}

void TrainingDetails::acceptAndStay() {
    // Refused and Skipped both leave the dialog open without a message.
    if (save() != Outcome::Saved) {
        return;
    }
    // Nothing here clears the fields; focus returns to the first field for the next entry.
    prompter().info(this, m_savedMessage);
    if (QWidget* first = firstField()) {
        first->setFocus();
    }
}

void TrainingDetails::acceptAndClose() {
    switch (save()) {
        case Outcome::Refused:
            return;
        case Outcome::Skipped:
            // Skipped closes as rejected, since nothing was stored.
            reject();
            return;
        case Outcome::Saved:
            accept();
            return;
    }
}

// ---- The many-horses dialog ----

namespace {
// This matches the Name heading of the horse list built below.
constexpr int kNameColumn = 1;  // of the horse list
}  // namespace

TrainingManyHorses::TrainingManyHorses(Database& db, QWidget* parent, const QString& objectName,
                                       const QString& title, bool paddedCodes)
    : QDialog(parent), m_db(db) {
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stkPages"));
    layout->addWidget(m_pages);

    // Page 0 is the horse list; page 1 is the entry form, whose fields the subclass adds.
    auto* horsePage = new QWidget(m_pages);
    auto* horseLayout = new QVBoxLayout(horsePage);
    m_horses = new SelectionList(horsePage);
    m_horses->setObjectName(QStringLiteral("LVHorse"));
    m_horses->setColumns(
        {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Status")});
    m_horses->setColumnWidth(0, 70);
    m_horses->setColumnWidth(1, 220);
    m_horses->setColumnWidth(2, 80);
    m_horses->setMinimumSize(480, 320);
    horseLayout->addWidget(m_horses, 1);
    auto* selectRow = new QHBoxLayout;
    QPushButton* all = MakeButton(horsePage, "btnSelectAll", QStringLiteral("&Select All"));
    QPushButton* none = MakeButton(horsePage, "btnDeselectAll", QStringLiteral("&Deselect All"));
    QPushButton* active =
        MakeButton(horsePage, "btnSelectActive", QStringLiteral("Select All &Active"));
    QPushButton* inactive =
        MakeButton(horsePage, "btnSelectInactive", QStringLiteral("Select All &Inactive"));
    for (QPushButton* b : {all, none, active, inactive}) {
        selectRow->addWidget(b);
    }
    selectRow->addStretch();
    horseLayout->addLayout(selectRow);
    m_pages->addWidget(horsePage);

    auto* entry = new QWidget(m_pages);
    m_entryLayout = new QVBoxLayout(entry);
    m_form = new QFormLayout;
    m_entryLayout->addLayout(m_form);
    m_pages->addWidget(entry);

    connect(all, &QPushButton::clicked, m_horses, &SelectionList::selectAllRows);
    connect(none, &QPushButton::clicked, m_horses, &SelectionList::deselectAllRows);
    // "Select All Active" / "Inactive" add rows of that status and leave the others.
    connect(active, &QPushButton::clicked, this,
            [this] { m_horses->addWhere(2, QStringLiteral("Active")); });
    connect(inactive, &QPushButton::clicked, this,
            [this] { m_horses->addWhere(2, QStringLiteral("Inactive")); });

    try {
        for (const HorseListRow& h : ListHorses(m_db)) {
            m_horses->addRow(
                {paddedCodes ? ZeroPad5(h.horseIR) : QString::number(h.horseIR), h.name,
                 h.active ? QStringLiteral("Active") : QStringLiteral("Inactive")},
                h.horseIR);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // The first row becomes current without being selected, so the keyboard starts at the top.
    if (m_horses->count() > 0) {
        m_horses->setCurrentItem(m_horses->row(0));
    }
}

void TrainingManyHorses::finishLayout() {
    m_entryLayout->addStretch();
    // Made after the window's fields, so that Enter reaches them last.
    m_back = MakeButton(this, "btnBack", QStringLiteral("&Back"));
    m_next = MakeButton(this, "btnNext", QStringLiteral("&Next"));
    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_back, m_next, m_accept, cancel}) {
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    // layout() is the vertical layout made in the constructor, so the buttons sit below both
    // pages.
    static_cast<QVBoxLayout*>(this->layout())->addLayout(buttons);
    connect(m_next, &QPushButton::clicked, this, &TrainingManyHorses::next);
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_accept, &QPushButton::clicked, this, &TrainingManyHorses::acceptEntries);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
    // The dialog always starts on the horse page.
    showPage(0);
}

int TrainingManyHorses::page() const {
    return m_pages->currentIndex();
}

void TrainingManyHorses::showPage(int page) {
    m_pages->setCurrentIndex(page);
    // Back and Accept appear only on the entry page, and Next only on the horse page.
    m_back->setVisible(page == 1);
    m_accept->setVisible(page == 1);
    m_next->setVisible(page == 0);
    // Enter in the horse list moves on to the entry page.
    m_next->setDefault(page == 0);
    if (page == 0) {
        m_horses->setFocus();
    } else if (QWidget* first = firstField()) {
        first->setFocus();
    }
}

void TrainingManyHorses::next() {
    // At least one horse must be selected before the entry page opens.
    if (m_horses->selectedCount() == 0) {
        prompter().info(this, QStringLiteral("At least one horse must be selected."));
        return;
    }
    try {
        // The entering hook runs before the entry page shows; a DbError is shown and the page
        // still changes.
        entering();
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    showPage(1);
}

void TrainingManyHorses::acceptEntries() {
    // m_written is reset first, so a refused check leaves it at 0.
    m_written = 0;
    if (!check()) {
        return;
    }
    std::vector<qint64> gone;
    try {
        BusyPointer busy;
        std::vector<qint64> horses;
        for (int i = 0; i < m_horses->count(); ++i) {
            QTreeWidgetItem* row = m_horses->row(i);
            if (!m_horses->isSelected(row)) {
                continue;
            }
            const qint64 horse = SelectionList::rowKey(row).toLongLong();
            // A horse deleted elsewhere is not asked about; the write leaves
            // it out and it is named below.
            busy.pause();
            // Each selected inactive horse is asked about separately. Cancel leaves out only that
            // horse, and the busy pointer is paused while the question is showing.
            const bool go = ProceedWithHorse(this, m_db, horse, row->text(kNameColumn));
            busy.resume();
            if (go) {
                horses.push_back(horse);
            }
        }
        // write receives only the horses that passed and fills gone with those it left out.
        write(horses, &gone);
        // For example, 5 horses passed with 1 gone gives m_written 4.
        m_written = int(horses.size() - gone.size());
    } catch (const DbError& e) {
        ShowError(this, e);
        // After a database error the dialog stays open and no gone horses are named.
        return;
    }
    // The gone horses are named from the Name column of their rows.
    TellHorsesGone(this, m_horses, kNameColumn, gone);
    accept();
}

// ---- Activity, track, date and description ----

ActivityFields::ActivityFields(Database& db, QWidget* owner, QFormLayout* form, bool withHorse)
    : QObject(owner), m_db(db), m_owner(owner) {
    // Only the one-horse dialog has a horse combo; without it, horse() gives 0 and horseName()
    // gives an empty string.
    if (withHorse) {
        m_horse = new QComboBox(owner);
        m_horse->setObjectName(QStringLiteral("cmbHorse"));
        m_horse->setMinimumWidth(240);
        form->addRow(QStringLiteral("Horse"), m_horse);
    }
    m_activity = new QComboBox(owner);
    m_activity->setObjectName(QStringLiteral("cmbTrainingActivity"));
    m_activity->setMinimumWidth(240);
    m_track = new QComboBox(owner);
    m_track->setObjectName(QStringLiteral("cmbTrack"));
    m_track->setMinimumWidth(180);
    QPushButton* trackAdd = MakeButton(owner, "btnTrackAdd", QStringLiteral("Add"));
    QPushButton* trackModify = MakeButton(owner, "btnTrackModify", QStringLiteral("Modify"));
    // Enter walks past them; they are for the mouse.
    trackAdd->setFocusPolicy(Qt::ClickFocus);
    trackModify->setFocusPolicy(Qt::ClickFocus);
    m_date = new DateField(owner);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_date->setMaxLength(10);
    m_date->setFixedWidth(110);
    // The description is limited to 50 characters.
    m_description = MakeLineEdit(owner, QStringLiteral("txtstrDescription"), 50);
    m_description->setMinimumWidth(300);

    auto* trackRow = new QHBoxLayout;
    trackRow->addWidget(m_track, 1);
    trackRow->addWidget(trackAdd);
    trackRow->addWidget(trackModify);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Training Activity"), m_activity);
    form->addRow(QStringLiteral("Track"), trackRow);
    form->addRow(QStringLiteral("Date"), dateRow);
    form->addRow(QStringLiteral("Description"), m_description);

    connect(m_activity, &QComboBox::currentIndexChanged, this, &ActivityFields::onActivity);
    connect(trackAdd, &QPushButton::clicked, this, [this] { editTrack(true); });
    connect(trackModify, &QPushButton::clicked, this, [this] { editTrack(false); });
}

void ActivityFields::fill(qint64 activity, qint64 track, bool keepDescription) {
    // The activities are kept so that defaultChargeItem can find the chosen one's glId without
    // another query.
    m_activities = ListTrainingActivities(m_db);
    std::vector<ChoiceEntry> entries;
    for (const TrainingActivity& a : m_activities) {
        entries.push_back({a.key, a.description});
    }
    {
        // Signals are blocked so that onActivity does not fire during the refill; it is called
        // once explicitly below.
        const QSignalBlocker block(m_activity);
        FillChoices(m_activity, entries);
        ChooseKey(m_activity, activity);
    }
    FillChoices(m_track, TrackChoices(m_db));
    ChooseKey(m_track, track);
    // keepDescription lasts only for that one onActivity call. It is reset afterwards, so a later
    // choice by the user does replace the description.
    m_keepDescription = keepDescription;
    onActivity();
    m_keepDescription = false;
}

void ActivityFields::show(const ForecastRecord& record, bool stored) {
    if (m_horse) {
        FillChoices(m_horse, HorsesByName(m_db));
        ChooseKey(m_horse, record.horse);
    }
    // A stored record keeps its description, while a new one takes the chosen activity's name.
    fill(record.activity, record.track, stored);
    if (stored) {
        // The stored text is set explicitly after fill.
        m_description->setText(record.description);
    }
    m_date->setText(record.date);
    m_date->validate();
}

std::optional<ForecastRecord> ActivityFields::checked(TrainingEntryKind kind, qint64 chargeItem) {
    ForecastRecord r;
    r.horse = horse();
    r.activity = activity();
    r.track = track();
    r.description = description();
    // The entry is checked before the date; a refusal is shown with the owner as parent.
    const QString refusal =
        CheckTrainingEntry(kind, {r.activity, r.horse, r.track, r.description}, chargeItem);
    if (!refusal.isEmpty()) {
        prompter().info(m_owner, refusal);
        return std::nullopt;
    }
    // A date that fails validate gives nullopt without a message from this method.
    if (!m_date->validate()) {
        return std::nullopt;
    }
    // The saved date is rebuilt with DateText from the parsed date, not taken from the typed text.
    r.date = DateText(*m_date->date());
    return r;
}

qint64 ActivityFields::horse() const {
    return m_horse ? ChosenKey(m_horse) : 0;
}

QString ActivityFields::horseName() const {
    return m_horse ? m_horse->currentText() : QString();
}

qint64 ActivityFields::activity() const {
    return ChosenKey(m_activity);
}

qint64 ActivityFields::track() const {
    return ChosenKey(m_track);
}

QString ActivityFields::description() const {
    return m_description->text();
}

void ActivityFields::setDescription(const QString& text) {
    m_description->setText(text);
}

// This depends on fill having loaded m_activities. It gives 0 when no activity matches, for
// example when none is chosen.
qint64 ActivityFields::defaultChargeItem() const {
    const qint64 key = activity();
    for (const TrainingActivity& a : m_activities) {
        if (a.key == key) {
            return a.glId;
        }
    }
    return 0;
}

void ActivityFields::onActivity() {
    // An empty combo, with index -1, leaves the description as it is.
    if (!m_keepDescription && m_activity->currentIndex() >= 0) {
        m_description->setText(m_activity->currentText());
    }
    // activityChosen is emitted even when the description is kept.
    emit activityChosen();
}

void ActivityFields::editTrack(bool add) {
    const qint64 held = track();
    // Modify needs a chosen track; otherwise nothing happens.
    if (!add && held <= 0) {
        return;
    }
    TrackDetails details(m_db, m_owner);
    // g_TrackIR 0 opens the track dialog for a new track.
    details.g_TrackIR = add ? 0 : held;
    details.LoadTrackCode();
    const int result = prompter().runModal(&details);
    // The track held before stays chosen, unless m_firstAfterEdit forces 0 or an accepted Add
    // gives a new key. For example, with track 4 held, an accepted Add creating 9 chooses 9, while
    // Cancel keeps 4.
    qint64 choose = held;
    if (m_firstAfterEdit) {
        choose = 0;
    } else if (add && result == QDialog::Accepted && details.g_TrackIR > 0) {
        choose = details.g_TrackIR;
    }
    try {
        // The tracks are reloaded after every edit, cancelled or not, so the combo shows what is
        // stored.
        FillChoices(m_track, TrackChoices(m_db));
    } catch (const DbError& e) {
        ShowError(m_owner, e);
    }
    ChooseKey(m_track, choose);
}

}  // namespace kelvo
