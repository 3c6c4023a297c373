/*
 * Lists the horses and runs each task on the selected one through modal dialogs. fill loads the
 * rows, each carrying the horse key and the stamp of the record as listed, and keeps the selection
 * across reloads. selectedHorse is the shared entry point: it reads the current row, asks for a
 * selection when there is none and, before a horse is opened, checks that it is still stored.
 * Adding a horse runs a fixed chain of dialogs. The four health-record buttons call openers looked
 * up by door, passing the AppContext given at construction.
 */
#include "masterdata/ui/Horse.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/Horses.h"
#include "masterdata/ui/DateSelect.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorseArrivals.h"
#include "masterdata/ui/HorseDetails.h"
#include "masterdata/ui/HorseDoors.h"
#include "masterdata/ui/HorseOwners.h"

namespace kelvo {

namespace {
const QString kSelectHorse = QStringLiteral("First select a Horse!");
// Column of the horse name. The search box filters on it, and selectedHorse reads the name back
// from it.
constexpr int kNameColumn = 1;
// Column holding "Yes" or "No". onDelete reads it and onArrivals rewrites it.
constexpr int kActiveColumn = 2;
}  // namespace

Horse::Horse(Database& db, AppContext* ctx, QWidget* parent)
    : QWidget(parent), m_db(db), m_ctx(ctx) {
    setObjectName(QStringLiteral("Horse"));
    setWindowTitle(QStringLiteral("Horses"));

    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVHorse"));
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Active")});
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 240);
    m_list->setMinimumSize(420, 300);
    m_search = new SearchBox(m_list, kNameColumn, this);
    m_count = new CountLabel(QStringLiteral("Number of Horses:"), this);
    m_count->setObjectName(QStringLiteral("lblCount"));

    QPushButton* add = MakeButton(this, "btnAdd", QStringLiteral("&Add"));
    QPushButton* view = MakeButton(this, "btnView", QStringLiteral("&View"));
    QPushButton* modify = MakeButton(this, "btnModify", QStringLiteral("&Modify"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* arrivals = MakeButton(this, "btnArrival", QStringLiteral("Arrival / Departure"));
    QPushButton* farrier = MakeButton(this, "btnFarrier", QStringLiteral("&Farrier"));
    QPushButton* regular =
        MakeButton(this, "btnMedicalRegular", QStringLiteral("Medical - &Regular"));
    QPushButton* irregular =
        MakeButton(this, "btnMedicalIrregular", QStringLiteral("Medical - &Irregular"));
    QPushButton* blood = MakeButton(this, "btnBloodRecords", QStringLiteral("&Blood Records"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));

    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(view, 0, 1);
    buttons->addWidget(modify, 0, 2);
    buttons->addWidget(remove, 0, 3);
    buttons->addWidget(arrivals, 0, 4);
    buttons->addWidget(farrier, 1, 0);
    buttons->addWidget(regular, 1, 1);
    buttons->addWidget(irregular, 1, 2);
    buttons->addWidget(blood, 1, 3);
    buttons->addWidget(close, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_count);

    connect(add, &QPushButton::clicked, this, &Horse::onAdd);
    connect(view, &QPushButton::clicked, this, &Horse::onView);
    connect(m_list, &SortableList::rowActivated, this, &Horse::onView);
    connect(modify, &QPushButton::clicked, this, &Horse::onModify);
    connect(remove, &QPushButton::clicked, this, &Horse::onDelete);
    connect(arrivals, &QPushButton::clicked, this, &Horse::onArrivals);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    const std::pair<QPushButton*, HorseDoor> doors[] = {
        {farrier, HorseDoor::Farrier},
        {regular, HorseDoor::MedicalRegular},
        {irregular, HorseDoor::MedicalIrregular},
        {blood, HorseDoor::BloodRecords},
    };
    for (const auto& [button, door] : doors) {
        // A door whose window is not part of the program yet stays disabled.
        button->setEnabled(m_ctx && HorseDoorOpenerFor(door));
        // The door's enum value is captured as an int, and openDoor turns it back into a
        // HorseDoor.
        const int which = int(door);
        connect(button, &QPushButton::clicked, this, [this, which] { openDoor(which); });
    }
}

void Horse::fill() {
    // The selected key is read before the list is cleared, so SelectKeyOrFirst can select the same
    // horse again after the reload.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    try {
        for (const HorseListRow& h : ListHorses(m_db)) {
            // Each row is keyed by the horse key and stamped with its listed state. StillStored
            // and DeleteHorse later compare against that stamp.
            SetListed(m_list->addRow({ZeroPad5(h.horseIR), h.name, YesNoText(h.active)}, h.horseIR),
                      h.listed);
        }
    } catch (const std::exception& e) {
        // On a load error the rows read so far stay in the list, and the count below reflects
        // them.
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
    m_count->setCount(m_list->count());
}

qint64 Horse::selectedHorse(QString* name, bool toOpen) {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectHorse);
    // Only when opening: if StillStored reports the listed record gone, the list is refilled and 0
    // is returned, so the caller stops.
    if (key > 0 && toOpen && !StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return 0;
    }
    if (key > 0 && name) {
        *name = m_list->currentItem() ? m_list->currentItem()->text(kNameColumn) : QString();
    }
    return key;
}

// A trimmed, non-empty name that no other horse has creates the record at once with QuickAddHorse.
// A cancel or a blank name adds nothing.
void Horse::onAdd() {
    const std::optional<QString> typed =
        prompter().input(this, QStringLiteral("Enter the new horse's name"),
                         QStringLiteral("Add New Horse"), QString());
    if (!typed || typed->trimmed().isEmpty()) {
        return;
    }
    const QString name = typed->trimmed();
    qint64 key = 0;
    try {
        if (HorseNameExists(m_db, name)) {
            prompter().info(this, DuplicateHorseName());
            return;
        }
        key = QuickAddHorse(m_db, name);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }

    // The arrival date, partnership and details dialogs follow in that order for the new key. Each
    // is shown whatever the previous one returned.
    DateSelect arrival(m_db, this);
    arrival.g_HorseID = key;
    prompter().runModal(&arrival);

    HorseOwners partnership(m_db, this);
    partnership.g_HorseIR = key;
    partnership.g_HorseName = name;
    partnership.InitForm();
    prompter().runModal(&partnership);

    HorseDetails details(m_db, this);
    // The details open in modify mode even for a new horse, so its remaining fields can be filled
    // in and saved.
    details.g_DetailView = HorseDetails::kModify;
    details.g_HorseIR = key;
    details.InitForm();
    prompter().runModal(&details);

    fill();
    // The reload comes first, so the new horse's row exists before it is selected.
    m_list->selectKey(key);
}

void Horse::onView() {
    const qint64 key = selectedHorse();
    if (key <= 0) {
        return;
    }
    HorseDetails details(m_db, this);
    // View mode hides Accept and disables the tabs, so nothing is saved and the list needs no
    // reload afterwards.
    details.g_DetailView = HorseDetails::kView;
    details.g_HorseIR = key;
    details.InitForm();
    prompter().runModal(&details);
}

void Horse::onModify() {
    const qint64 key = selectedHorse();
    if (key <= 0) {
        return;
    }
    HorseDetails details(m_db, this);
    details.g_DetailView = HorseDetails::kModify;
    details.g_HorseIR = key;
    details.InitForm();
    prompter().runModal(&details);
    // The list is reloaded after a modify, since the name or the active state may have changed.
    fill();
}

void Horse::onDelete() {
    // toOpen is false, so the stored check is skipped here. DeleteHorse receives the listed stamp
    // instead.
    const qint64 key = selectedHorse(nullptr, false);
    if (key <= 0) {
        return;
    }
    // A horse the list shows as active is refused before any question is asked.
    if (m_list->currentItem()->text(kActiveColumn) == QLatin1String("Yes")) {
        prompter().info(this, HorseActiveRefusal());
        return;
    }
    // Only Yes continues. No and Cancel both leave the horse in place.
    if (prompter().ask(this, HorseDeleteQuestion(), QStringLiteral("WARNING!"),
                       PromptButtons::YesNoCancel, PromptIcon::Warning) != PromptAnswer::Yes) {
        return;
    }
    try {
        DeleteHorse(m_db, key, ListedCurrent(m_list));
    } catch (const std::invalid_argument& e) {
        prompter().info(this, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    fill();
}

void Horse::onArrivals() {
    QString name;
    const qint64 key = selectedHorse(&name);
    if (key <= 0) {
        return;
    }
    // The row is taken before the dialog, so its Active cell can be updated afterwards without a
    // full reload.
    QTreeWidgetItem* row = m_list->currentItem();
    HorseArrivals arrivals(m_db, this);
    arrivals.g_HorseIR = key;
    arrivals.setWindowTitle(QStringLiteral("Arrival & Departure History for ") + name);
    arrivals.InitForm();
    prompter().runModal(&arrivals);
    // The list shows what the log now ends with.
    if (row) {
        row->setText(kActiveColumn, YesNoText(arrivals.lastIsArrival()));
    }
}

void Horse::openDoor(int door) {
    QString name;
    // The opener and the context are checked before the selection, so a door that cannot open
    // never asks the user for a horse.
    const HorseDoorOpener* opener = HorseDoorOpenerFor(HorseDoor(door));
    if (!opener || !m_ctx) {
        return;
    }
    const qint64 key = selectedHorse(&name);
    if (key <= 0) {
        return;
    }
    try {
        (*opener)(*m_ctx, key, name);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
