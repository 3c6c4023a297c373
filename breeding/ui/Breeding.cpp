/*
 * Provides a breeding window with two stages. First a selection page picks a mare and a season;
 * then five tabs show that season's record, with its details, activities, pregnancy tests, foaling
 * data and the mare's foaling history. g_BreedingIR holds the record's key, which is 0 until it is
 * first saved, and every entry list, the last service date and each child dialog rely on it. The
 * chosen status, the last service date from the coverings and the due date are tied together by
 * ApplyStatusRule, whose result is kept in m_keptStatus. That kept status gates pregnancy entries
 * and the foaled tick, and the tick in turn gates the foaling tab. Saving builds a SeasonRecord
 * with the stamp from loading and writes it through SaveSeasonRecord.
 */
#include "breeding/ui/Breeding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <memory>

#include "breeding/ui/BreedingEntryDetails.h"
#include "breeding/ui/BreedingWidgets.h"
#include "breeding/ui/TimeBoxes.h"
#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorseDetails.h"
#include "masterdata/ui/HorseOwners.h"
#include "masterdata/ui/LookUpDetails.h"

namespace kelvo {

namespace {

// Converts look-up entries into key and description pairs, the form FillKeyedCombo takes.
KeyedNames LookUpEntries(Database& db, LookUpList list) {
    KeyedNames out;
    for (const LookUpEntry& e : ListLookUps(db, list)) {
        out.emplace_back(e.key, e.description);
    }
    return out;
}

// Tab moves focus out of the box instead of typing a tab character. The height is the line count
// times the line spacing plus 12 for the frame; for example, 5 lines at 15 pixels give 87.
QPlainTextEdit* NotesBox(QWidget* parent, const char* name, int lines) {
    auto* notes = new QPlainTextEdit(parent);
    notes->setObjectName(QString::fromLatin1(name));
    notes->setTabChangesFocus(true);
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * lines + 12);
    return notes;
}

// Each message is shown by both open and delete when no row of the matching list is selected.
const QString kSelectActivity = QStringLiteral("First select a Breeding Activity!");
const QString kSelectPregnancy = QStringLiteral("First select a Breeding Pregnancy!");

}  // namespace

// Builds the selection page and the five tabs inside one stack, wires every button, and ends on
// the selection page.
Breeding::Breeding(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("Breeding"));
    setWindowTitle(QStringLiteral("Breeding Horses"));

    // Selection page.
    auto* select = new QGroupBox(QStringLiteral("Select a Mare and Season:"));
    select->setObjectName(QStringLiteral("fraSelect"));
    m_mare = new QComboBox(this);
    m_mare->setObjectName(QStringLiteral("cmbMare"));
    m_mare->setMinimumContentsLength(26);
    m_seasonBox = MakeLineEdit(this, QStringLiteral("txtSeason"), 4);
    // The width fits five zeros plus 12 for the frame, so a four-digit season shows in full.
    m_seasonBox->setFixedWidth(m_seasonBox->fontMetrics().horizontalAdvance("00000") + 12);
    auto* selectForm = new QFormLayout(select);
    selectForm->addRow(QStringLiteral("Mare"), m_mare);
    selectForm->addRow(QStringLiteral("Season"), m_seasonBox);
    auto* selectPage = new QWidget;
    auto* selectLayout = new QVBoxLayout(selectPage);
    selectLayout->addWidget(select);
    selectLayout->addStretch();

    // Page 1: Breeding Details.
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("pageDetails"));
    auto* f1 = new QFormLayout;
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addLayout(f1);
    detailsLayout->addStretch(1);
    m_stallion = MakeLineEdit(this, QStringLiteral("txtstrStallion"), 30);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("cmbStatus"));
    m_status->setMinimumContentsLength(20);
    // The last service date is never typed in; refreshLastService fills it from the coverings
    // among the activities.
    m_lastService = LockedField(this, "txtLastServiceDate");
    m_lastService->setFixedWidth(m_lastService->fontMetrics().horizontalAdvance("0000/00/00") + 16);
    auto* note =
        new QLabel(QStringLiteral("This is the date of the last covering in breeding activities"));
    note->setObjectName(QStringLiteral("lblLastServiceNote"));
    m_due = new DateField(this);
    m_due->setObjectName(QStringLiteral("txtdteDueDate"));
    m_contract = MakeLineEdit(this, QStringLiteral("txtstrContract"), 20);
    m_notes = NotesBox(this, "txtmemNotes", 5);
    m_foaled = new QCheckBox(QStringLiteral("Has Foaled?"), this);
    m_foaled->setObjectName(QStringLiteral("chkblnFoal"));
    f1->addRow(QStringLiteral("Stallion"), m_stallion);
    f1->addRow(QStringLiteral("Status"), m_status);
    f1->addRow(QStringLiteral("Last Service Date"), m_lastService);
    f1->addRow(QString(), note);
    f1->addRow(QStringLiteral("Due Date"), m_due);
    f1->addRow(QStringLiteral("Contract"), m_contract);
    f1->addRow(QStringLiteral("Notes"), m_notes);
    f1->addRow(m_foaled);

    // Pages 2 and 3: the activities and pregnancy tests.
    auto entryPage = [this](const char* pageName, const char* listName, const QString& heading,
                            const char* prefix, SortableList*& list, QPushButton* buttons[4]) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageName));
        list = new SortableList(this);
        list->setObjectName(QString::fromLatin1(listName));
        list->setColumns({QStringLiteral("Date"), heading});
        list->setColumnWidth(0, 110);
        auto* l = new QVBoxLayout(page);
        l->addWidget(list, 1);
        l->addLayout(RecordButtonRow(this, prefix, buttons));
        return page;
    };
    QPushButton* activityButtons[4];
    QPushButton* pregnancyButtons[4];
    QWidget* activities =
        entryPage("pageActivities", "LVActivities", QStringLiteral("Breeding Activity"),
                  "btnActivity", m_activities, activityButtons);
    QWidget* pregnancy = entryPage("pagePregnancy", "LVPregnancy", QStringLiteral("Pregnancy Test"),
                                   "btnPregnancy", m_pregnancies, pregnancyButtons);

    // Page 4: Foaling Details.
    auto* foaling = new QWidget;
    foaling->setObjectName(QStringLiteral("pageFoaling"));
    auto* f4 = new QFormLayout;
    auto* foalingLayout = new QVBoxLayout(foaling);
    foalingLayout->addLayout(f4);
    foalingLayout->addStretch(1);
    m_foalName = MakeLineEdit(this, QStringLiteral("txtstrFoalName"), 50);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("cmbColour"));
    m_colour->setMinimumContentsLength(16);
    QPushButton* colourAdd = MakeButton(this, "btnColourAdd", QStringLiteral("Add"));
    QPushButton* colourModify = MakeButton(this, "btnColourModify", QStringLiteral("Modify"));
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour, 1);
    colourRow->addWidget(colourAdd);
    colourRow->addWidget(colourModify);
    m_gender = new QComboBox(this);
    m_gender->setObjectName(QStringLiteral("cmbGender"));
    m_dob = new DateField(this);
    m_dob->setObjectName(QStringLiteral("txtdteDOB"));
    m_tob = new TimeBoxes(QStringLiteral("txtTOB"), this);
    m_weight = MakeLineEdit(this, QStringLiteral("txtdblWeight"), 25);
    // Up to 15 digits, then an optional point with up to 6 decimals. Empty text is accepted, and
    // save turns it into 0.
    m_weight->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,15}([.][0-9]{0,6})?")), m_weight));
    m_weight->setFixedWidth(m_weight->fontMetrics().horizontalAdvance("0000000000") + 12);
    m_weaned = new DateField(this);
    m_weaned->setObjectName(QStringLiteral("txtdteWeaningDate"));
    m_notesFoaling = NotesBox(this, "txtmemNotesFoaling", 4);
    QPushButton* addFoal =
        MakeButton(this, "btnAddFoal", QStringLiteral("&Add Foal to Horse List"));
    f4->addRow(QStringLiteral("Foal Name"), m_foalName);
    f4->addRow(QStringLiteral("Colour"), colourRow);
    f4->addRow(QStringLiteral("Gender"), m_gender);
    f4->addRow(QStringLiteral("Date Foaled"), m_dob);
    f4->addRow(QStringLiteral("Time Foaled"), m_tob);
    f4->addRow(QStringLiteral("Weight"), m_weight);
    f4->addRow(QStringLiteral("Date Weaned"), m_weaned);
    f4->addRow(QStringLiteral("Notes"), m_notesFoaling);
    f4->addRow(QString(), addFoal);

    // Page 5: Foaling History.
    auto* history = new QWidget;
    history->setObjectName(QStringLiteral("pageHistory"));
    m_history = new SortableList(this);
    m_history->setObjectName(QStringLiteral("LVFoalingHistory"));
    m_history->setColumns({QStringLiteral("Season"), QStringLiteral("Sire"), QStringLiteral("Foal"),
                           QStringLiteral("Colour"), QStringLiteral("Gender"),
                           QStringLiteral("Born"), QStringLiteral("Weight"),
                           QStringLiteral("Weaned")});
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(m_history);

    // The tab order follows the page numbering: each tab index is its page number minus one, which
    // is how showPage and onTabChanged convert between them.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabBreeding"));
    m_tabs->addTab(details, QStringLiteral("Breeding Details"));
    m_tabs->addTab(activities, QStringLiteral("Activities"));
    m_tabs->addTab(pregnancy, QStringLiteral("Pregnancy"));
    m_tabs->addTab(foaling, QStringLiteral("Foaling Details"));
    m_tabs->addTab(history, QStringLiteral("Foaling History"));

    // Index 0 is the selection page and index 1 the tabs; toSelection and onNext switch between
    // them.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(selectPage);
    m_stack->addWidget(m_tabs);

    m_next = MakeButton(this, "btnNext", QStringLiteral("&Next"));
    m_back = MakeButton(this, "btnBack", QStringLiteral("&Back"));
    m_acceptBack = MakeButton(this, "btnAcceptBack", QStringLiteral("&Accept and Back"));
    m_acceptClose = MakeButton(this, "btnAcceptClose", QStringLiteral("Accept and Clo&se"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_back, m_acceptBack, m_acceptClose, m_next, close}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, this, &Breeding::onNext);
    connect(m_back, &QPushButton::clicked, this, &Breeding::onBack);
    connect(m_acceptBack, &QPushButton::clicked, this, &Breeding::onAcceptBack);
    connect(m_acceptClose, &QPushButton::clicked, this, &Breeding::onAcceptClose);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // activated fires only on the user's pick. When applyStatusRule resets the index in code, it
    // therefore does not call itself again.
    connect(m_status, &QComboBox::activated, this, &Breeding::statusLeft);
    // clicked fires only on the user's tick, so the setChecked calls in loadRecord and
    // onFoaledTicked do not run this check.
    connect(m_foaled, &QCheckBox::clicked, this, &Breeding::onFoaledTicked);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Breeding::onTabChanged);
    // page is captured by value, so each lambda keeps its own page after the loop.
    for (int page : {int(kActivities), int(kPregnancy)}) {
        QPushButton** b = page == kActivities ? activityButtons : pregnancyButtons;
        connect(b[0], &QPushButton::clicked, this, [this, page] { onEntryAdd(page); });
        connect(b[1], &QPushButton::clicked, this, [this, page] { onEntryOpen(page, false); });
        connect(b[2], &QPushButton::clicked, this, [this, page] { onEntryOpen(page, true); });
        connect(b[3], &QPushButton::clicked, this, [this, page] { onEntryDelete(page); });
        connect(entryList(page), &SortableList::rowActivated, this,
                [this, page] { onEntryOpen(page, false); });
    }
    connect(colourAdd, &QPushButton::clicked, this, [this] { onColour(true); });
    connect(colourModify, &QPushButton::clicked, this, [this] { onColour(false); });
    connect(addFoal, &QPushButton::clicked, this, &Breeding::onAddFoal);
    // The date fields are held at their minimum width instead of stretching across the form.
    for (DateField* d : {m_due, m_dob, m_weaned}) {
        d->setMaximumWidth(d->minimumWidth());
    }
    setMinimumWidth(620);
    InstallEnterToTab(this);
    toSelection();
}

SortableList* Breeding::entryList(int page) const {
    return page == kActivities ? m_activities : m_pregnancies;
}

void Breeding::fillMares() {
    // The selected key is kept across the refill, so a reload leaves the same mare chosen; a
    // failed load is reported and leaves the combo as it was.
    const qint64 keep = ComboKey(m_mare);
    try {
        FillKeyedCombo(m_mare, ListMares(m_db), keep);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

// The Back and Accept buttons act on a loaded record, so only Next shows on the selection page.
void Breeding::toSelection() {
    setWindowTitle(QStringLiteral("Breeding Horses"));
    m_stack->setCurrentIndex(0);
    m_next->setVisible(true);
    for (QPushButton* b : {m_back, m_acceptBack, m_acceptClose}) {
        b->setVisible(false);
    }
    m_mare->setFocus();
}

void Breeding::onNext() {
    // ComboKey of 0 or less means no mare is chosen.
    if (ComboKey(m_mare) <= 0) {
        prompter().info(this, QStringLiteral("A Mare must be selected!"));
        return;
    }
    const QString refusal = CheckSeasonText(m_seasonBox->text());
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        m_seasonBox->setFocus();
        return;
    }
    m_mareIR = ComboKey(m_mare);
    m_season = m_seasonBox->text().trimmed();
    m_stack->setCurrentIndex(1);
    m_next->setVisible(false);
    for (QPushButton* b : {m_back, m_acceptBack, m_acceptClose}) {
        b->setVisible(true);
    }
    // Clearing before loading means a season with no stored record starts blank instead of showing
    // the previous mare's data. A load error is reported, yet the tabs still open on that cleared
    // form.
    clearRecord();
    try {
        loadRecord();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    showPage(kDetails);
    setWindowTitle(
        QStringLiteral("Breeding Horses - %1, season %2").arg(m_mare->currentText(), m_season));
    m_stallion->setFocus();
}

void Breeding::clearRecord() {
    for (QLineEdit* e : {m_stallion, m_contract, m_lastService, m_foalName}) {
        e->clear();
    }
    for (DateField* d : {m_due, m_dob, m_weaned}) {
        d->clear();
    }
    m_notes->clear();
    m_notesFoaling->clear();
    // A new record's time foaled starts at the current time, and its weight starts at "0".
    const QTime now = QTime::currentTime();
    m_tob->setTime(now.hour(), now.minute());
    m_weight->setText(QStringLiteral("0"));
    m_foaled->setChecked(false);
    m_keptStatus = 0;
}

void Breeding::loadRecord() {
    const std::optional<SeasonRecord> found = FindSeasonRecord(m_db, m_mareIR, m_season);
    // With no record found, the key is 0 and r holds defaults. m_loaded is then an unset stamp, so
    // the first save adds a row.
    g_BreedingIR = found ? found->breedingIR : 0;
    SeasonRecord r = found.value_or(SeasonRecord{});
    m_loaded = r.loaded;
    if (found) {
        m_stallion->setText(r.stallion);
        m_due->setText(r.dueDate);
        m_contract->setText(r.contract);
        m_notes->setPlainText(r.notes);
        m_foaled->setChecked(r.foaled);
        m_foalName->setText(r.foalName);
        m_dob->setText(r.dateFoaled);
        m_tob->setText(r.timeFoaled);
        m_weight->setText(PlainNumber(r.weight));
        m_weaned->setText(r.dateWeaned);
        m_notesFoaling->setPlainText(r.notesFoaling);
    }
    // The order matters. The last service date is filled before the status rule reads it, and
    // fillStatuses sets g_StatusNIF and the combo before the rule runs.
    refreshLastService();
    fillStatuses(r.statusIR);
    applyStatusRule();
    fillColours(r.colourIR);
    fillGenders(r.genderIR);
    // The lists load even for a new record; with key 0 they stay empty.
    loadEntries(kPregnancy);
    loadEntries(kActivities);
    loadHistory();
}

void Breeding::fillStatuses(qint64 selectKey) {
    const KeyedNames statuses = ListBreedingStatuses(m_db);
    FillKeyedCombo(m_status, statuses, selectKey);
    // g_StatusNIF is the not-in-foal status key found in the list. The foaled tick and pregnancy
    // entries are refused while the kept status equals it.
    g_StatusNIF = NotInFoalStatus(statuses);
}

void Breeding::fillColours(qint64 selectKey) {
    FillKeyedCombo(m_colour, LookUpEntries(m_db, LookUpList::Colour), selectKey);
}

void Breeding::fillGenders(qint64 selectKey) {
    FillKeyedCombo(m_gender, LookUpEntries(m_db, LookUpList::Gender), selectKey);
}

void Breeding::refreshLastService() {
    // Only a saved record has coverings, so an unsaved one shows no date.
    m_lastService->setText(g_BreedingIR > 0 ? LastCoveringDate(m_db, g_BreedingIR) : QString());
}

void Breeding::statusLeft() {
    applyStatusRule();
}

void Breeding::applyStatusRule() {
    // The key of the first status in the list, or 0 when the list is empty, goes to the rule
    // together with the chosen status, the last service date and the due date.
    const qint64 first = m_status->count() > 0 ? m_status->itemData(0).toLongLong() : 0;
    const StatusRuleResult r = ApplyStatusRule(ComboKey(m_status), first, g_StatusNIF,
                                               m_lastService->text(), m_due->text());
    // A refused status puts the combo back on the first entry, after the message.
    if (r.refused) {
        prompter().info(this, InvalidStatusMessage());
        m_status->setCurrentIndex(m_status->count() > 0 ? 0 : -1);
    }
    // m_keptStatus is what save stores and what the foaled and pregnancy checks compare, so it
    // follows the rule and not the combo.
    m_keptStatus = r.statusIR;
    m_due->setText(r.dueDate);
    m_due->setEnabled(r.dueEnabled);
}

void Breeding::onFoaledTicked(bool ticked) {
    if (ticked && m_keptStatus == g_StatusNIF) {
        prompter().info(
            this, QStringLiteral(
                      "You can only enter foaling details for a mare whose status is 'In Foal'"));
        // Unticks right away, because the tick is refused while the kept status is the not-in-foal
        // one.
        m_foaled->setChecked(false);
    }
}

void Breeding::showPage(int page) {
    // A page number out of range falls back to the details page.
    if (page < kDetails || page > kHistory) {
        page = kDetails;
    }
    m_tabs->setCurrentIndex(page - 1);
    // currentChanged fires only when the index actually changes, so the call is made directly to
    // update the page bookkeeping when the tab is already current.
    onTabChanged(page - 1);
}

void Breeding::onTabChanged(int index) {
    // Set while the handler moves the tab itself, so the nested currentChanged does nothing.
    if (m_switching) {
        return;
    }
    const int page = index + 1;
    if (page == kFoaling && !m_foaled->isChecked()) {
        prompter().info(this, QStringLiteral("Foaling Details Cannot be entered until the Mare has "
                                             "been marked as foaled on the Breeding Details tab!"));
        m_switching = true;
        // Goes back to the tab shown before. If that tab was the foaling tab itself, the first tab
        // is used instead, so the refusal cannot land on the refused tab.
        m_tabs->setCurrentIndex(m_shownTab == kFoaling - 1 ? 0 : m_shownTab);
        m_switching = false;
        m_tabs->tabBar()->setFocus();
        return;
    }
    if (page == kFoaling && m_dob->text().isEmpty()) {
        // An empty date foaled takes the due date as its first guess.
        m_dob->setText(m_due->text());
    }
    // g_FrameInx and m_shownTab record the page actually shown once it is allowed.
    g_FrameInx = page;
    m_shownTab = index;
}

void Breeding::loadEntries(int page) {
    SortableList* list = entryList(page);
    list->clear();
    // An unsaved record has no entries, so the list stays empty.
    if (g_BreedingIR <= 0) {
        return;
    }
    const SeasonEntryKind kind =
        page == kActivities ? SeasonEntryKind::Activity : SeasonEntryKind::Pregnancy;
    for (const SeasonEntry& e : ListSeasonEntries(m_db, kind, g_BreedingIR)) {
        // Each row is keyed by its entry key and carries its listed stamp; open and delete later
        // read both from the current row.
        SetListed(list->addRow({e.date, e.typeName}, e.entryIR), e.listed);
    }
    SelectKeyOrFirst(list, 0);
}

void Breeding::loadHistory() {
    m_history->clear();
    // Covers every season of the mare, each row keyed by its season record.
    for (const FoalingHistoryRow& h : ListFoalingHistory(m_db, m_mareIR)) {
        m_history->addRow(
            {h.season, h.sire, h.foal, h.colour, h.gender, h.born, PlainNumber(h.weight), h.weaned},
            h.breedingIR);
    }
}

bool Breeding::save() {
    for (DateField* d : {m_due, m_dob, m_weaned}) {
        // The first failing field stops the save before anything is read from the form.
        if (!d->validate()) {
            return false;
        }
    }
    if (!m_tob->validate()) {
        return false;
    }
    SeasonRecord r;
    r.breedingIR = g_BreedingIR;
    r.mareIR = m_mareIR;
    r.season = m_season;
    r.stallion = m_stallion->text();
    r.statusIR = m_keptStatus;
    r.dueDate = m_due->text();
    r.contract = m_contract->text();
    r.notes = m_notes->toPlainText();
    r.foaled = m_foaled->isChecked();
    r.foalName = m_foalName->text();
    r.colourIR = ComboKey(m_colour);
    r.genderIR = ComboKey(m_gender);
    r.dateFoaled = m_dob->text();
    r.timeFoaled = m_tob->text();
    r.weight = m_weight->text().toDouble();
    r.dateWeaned = m_weaned->text();
    r.notesFoaling = m_notesFoaling->toPlainText();
    // The stamp from the last load or save lets SaveSeasonRecord detect a record changed
    // elsewhere.
    r.loaded = m_loaded;
    // Asks only when no colour is chosen, the list is empty, a stallion is typed in and a status
    // is kept.
    if (r.colourIR <= 0 && m_colour->count() == 0 && !r.stallion.trimmed().isEmpty() &&
        r.statusIR > 0) {
        // The colour list sits on the foaling page, which stays locked until
        // the mare has foaled: an empty list is filled from here.
        if (prompter().ask(this,
                           QStringLiteral("Colour: the colour list is empty. A season record "
                                          "needs a colour; add one now?"),
                           kDefaultPromptTitle, PromptButtons::YesNo,
                           PromptIcon::Question) == PromptAnswer::Yes) {
            onColour(true);
            r.colourIR = ComboKey(m_colour);
        }
    }
    const QString refusal = CheckSeasonRecord(r);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return false;
    }
    try {
        // False means the record to rewrite is gone, while a conflict or database error arrives as
        // an exception. Both keep the form as typed.
        if (!SaveSeasonRecord(m_db, r)) {
            prompter().info(this, QStringLiteral("This season record no longer exists; nothing "
                                                 "was saved."));
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
        return false;
    }
    // Taking the new key and stamp makes the next save rewrite this record, instead of adding a
    // second one, and check against the state just written.
    g_BreedingIR = r.breedingIR;
    m_loaded = r.loaded;
    return true;
}

bool Breeding::ensureSaved() {
    // Entries hang off a saved record, so a record with a key needs no prompt.
    if (g_BreedingIR > 0) {
        return true;
    }
    if (prompter().ask(this,
                       QStringLiteral("This Record must be saved before you can add Activities! Do "
                                      "you wish to save it now?"),
                       kDefaultPromptTitle, PromptButtons::YesNoCancel,
                       PromptIcon::Question) != PromptAnswer::Yes) {
        // Both No and Cancel refuse.
        return false;
    }
    return save();
}

void Breeding::onEntryAdd(int page) {
    if (!ensureSaved()) {
        return;
    }
    // Pregnancy entries are refused while the kept status is the not-in-foal one.
    if (page == kPregnancy && m_keptStatus == g_StatusNIF) {
        prompter().info(this, QStringLiteral("You can not add pregnancy details for a mare with a "
                                             "status other than 'In Foal'"));
        return;
    }
    // The dialog is owned here and destroyed when the method returns.
    std::unique_ptr<BreedingEntryDetails> details;
    if (page == kActivities) {
        details = std::make_unique<BreedingActivityDetails>(m_db, this);
    } else {
        details = std::make_unique<BreedingPregnancyDetails>(m_db, this);
    }
    details->g_DetailView = BreedingEntryDetails::kAdd;
    details->g_BreedingIR = g_BreedingIR;
    details->InitForm();
    prompter().runModal(details.get());
    // The list is reloaded however the dialog ended, so a cancel costs one extra read.
    entriesChanged(page);
}

void Breeding::onEntryOpen(int page, bool modify) {
    const qint64 key = SelectedKeyOrTell(entryList(page), this,
                                         page == kActivities ? kSelectActivity : kSelectPregnancy);
    if (key <= 0) {
        return;
    }
    // The listed stamp is checked first. A row changed or deleted elsewhere reloads the list
    // instead of opening.
    if (!StillStored(this, m_db, ListedCurrent(entryList(page)))) {
        entriesChanged(page);
        return;
    }
    std::unique_ptr<BreedingEntryDetails> details;
    if (page == kActivities) {
        auto d = std::make_unique<BreedingActivityDetails>(m_db, this);
        d->g_BreedingActivityIR = key;
        details = std::move(d);
    } else {
        auto d = std::make_unique<BreedingPregnancyDetails>(m_db, this);
        d->g_BreedingPregnancyIR = key;
        details = std::move(d);
    }
    details->g_DetailView = modify ? BreedingEntryDetails::kModify : BreedingEntryDetails::kView;
    details->g_BreedingIR = g_BreedingIR;
    details->InitForm();
    prompter().runModal(details.get());
    // Viewing cannot change anything, so only modify reloads.
    if (modify) {
        entriesChanged(page);
    }
}

void Breeding::entriesChanged(int page) {
    try {
        loadEntries(page);
        if (page == kActivities) {
            // The coverings decide the last service date and, through it, the due date.
            refreshLastService();
            // The status rule reruns only when a last service date exists, because the due date
            // follows from it.
            if (!m_lastService->text().isEmpty()) {
                applyStatusRule();
            }
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void Breeding::onEntryDelete(int page) {
    SortableList* list = entryList(page);
    const qint64 key =
        SelectedKeyOrTell(list, this, page == kActivities ? kSelectActivity : kSelectPregnancy);
    if (key <= 0) {
        return;
    }
    // The question quotes the selected row: column 1 holds the entry's type and column 0 its date.
    const QTreeWidgetItem* row = list->currentItem();
    const QString question =
        QStringLiteral("Are you sure you want to delete the %1 of %2 from %3's %4 season?")
            .arg(row ? row->text(1) : QString(), row ? row->text(0) : QString(),
                 m_mare->currentText(), m_season);
    if (!prompter().yesNo(this, question)) {
        return;
    }
    try {
        // The listed stamp makes the delete refuse a row changed elsewhere since the list was
        // read.
        DeleteSeasonEntry(
            m_db, page == kActivities ? SeasonEntryKind::Activity : SeasonEntryKind::Pregnancy, key,
            ListedCurrent(list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The list is reloaded even after a failure, so it reflects the stored rows.
    entriesChanged(page);
}

void Breeding::onColour(bool add) {
    ColourDetails details(m_db, this);
    const qint64 shown = ComboKey(m_colour);
    if (!add) {
        // Modify with no colour selected does nothing.
        if (shown <= 0) {
            return;
        }
        details.g_ColourIR = shown;
        details.setDescription(m_colour->currentText());
    }
    const int result = prompter().runModal(&details);
    try {
        // After an accepted dialog that left a key, the new or edited colour is selected;
        // otherwise the colour shown before is selected again.
        fillColours(result == QDialog::Accepted && details.g_ColourIR > 0 ? details.g_ColourIR
                                                                          : shown);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void Breeding::onAddFoal() {
    const QString name = m_foalName->text().trimmed();
    // The question uses the name as typed, but the empty check below uses the trimmed name. A
    // blank name or an invalid date foaled returns silently after the Yes.
    if (prompter().ask(this, FoalQuestion(m_foalName->text()), kDefaultPromptTitle,
                       PromptButtons::YesNoCancel, PromptIcon::Question) != PromptAnswer::Yes) {
        return;
    }
    if (name.isEmpty() || !m_dob->validate()) {
        return;
    }
    FoalAdded added;
    try {
        added = AddFoalToHorseList(m_db, g_BreedingIR, name, ComboKey(m_colour), ComboKey(m_gender),
                                   m_dob->text());
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    if (added.result == FoalResult::NameExists) {
        prompter().info(this, DuplicateHorseName());
        return;
    }
    if (added.result == FoalResult::AlreadyAdded) {
        prompter().info(this, FoalAlreadyAddedMessage(name));
        return;
    }
    // Any result other than the three handled above ends here without a message.
    if (added.result != FoalResult::Added) {
        return;
    }
    // The new horse's owners are entered first, and then its details open for modifying.
    HorseOwners partnership(m_db, this);
    partnership.g_HorseIR = added.horseIR;
    partnership.g_HorseName = name;
    partnership.InitForm();
    prompter().runModal(&partnership);

    HorseDetails horse(m_db, this);
    horse.g_DetailView = HorseDetails::kModify;
    horse.g_HorseIR = added.horseIR;
    horse.InitForm();
    prompter().runModal(&horse);

    // The mare list is refilled because the foal is now a horse, and the window returns to the
    // details tab.
    fillMares();
    showPage(kDetails);
}

void Breeding::onBack() {
    // Nothing is saved; the record is reloaded from the database on the next Next.
    if (prompter().yesNo(this, QStringLiteral("Going Back the the selection screen will lose all "
                                              "changes you have made to the current record.\n\n"
                                              "Do you wish to continue?"))) {
        toSelection();
    }
}

void Breeding::onAcceptBack() {
    // The window moves back only after a successful save; a refused or failed save leaves the
    // record open.
    if (save()) {
        toSelection();
    }
}

void Breeding::onAcceptClose() {
    // The window closes only after a successful save.
    if (save()) {
        close();
    }
}

}  // namespace kelvo
