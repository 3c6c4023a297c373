/*
 * Shows the owners in a sortable list with a search box and a count, and opens OwnerDetails to
 * add, view or modify one, or deletes the current one. fill reloads every row from ListOwners,
 * keeping the selected key. It runs again after each add, modify and delete, and whenever
 * selectedOwner finds the chosen owner no longer stored. Every handler except Add goes through
 * selectedOwner, which yields 0 when nothing may be acted on. Each dialog is set up by assigning
 * g_DetailView and g_OwnerIR before InitForm and is then run modally through prompter.
 */
#include "masterdata/ui/Owner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/Owners.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/OwnerDetails.h"

namespace kelvo {

namespace {
// Shown by SelectedKeyOrTell when no row is current.
const QString kSelectOwner = QStringLiteral("First select an Owner!");
}

Owner::Owner(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("Owner"));
    setWindowTitle(QStringLiteral("Owners"));

    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVOwner"));
    // Column order matters beyond display: onDelete reads text(1) as the surname and text(2) as
    // the first name when it words its question.
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Surname"),
                        QStringLiteral("First Name"), QStringLiteral("Title")});
    // Only the first three columns get widths here; fill later calls fitColumnsToContents on every
    // reload.
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 160);
    m_list->setMinimumSize(520, 300);
    m_list->setMinimumRows(20);
    m_search = new SearchBox(m_list, 1, this);
    m_count = new CountLabel(QStringLiteral("Number of Owners:"), this);
    m_count->setObjectName(QStringLiteral("lblCount"));

    QPushButton* add = MakeButton(this, "btnAdd", QStringLiteral("&Add"));
    QPushButton* view = MakeButton(this, "btnView", QStringLiteral("&View"));
    QPushButton* modify = MakeButton(this, "btnModify", QStringLiteral("&Modify"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, view, modify, remove}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_count);

    connect(add, &QPushButton::clicked, this, &Owner::onAdd);
    connect(view, &QPushButton::clicked, this, &Owner::onView);
    // Activating a row does the same as the View button.
    connect(m_list, &SortableList::rowActivated, this, &Owner::onView);
    connect(modify, &QPushButton::clicked, this, &Owner::onModify);
    connect(remove, &QPushButton::clicked, this, &Owner::onDelete);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void Owner::fill() {
    // Read before clear, which drops the selection, so that SelectKeyOrFirst can return to the
    // same owner after the reload.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    // If ListOwners throws, the error is shown, and the selection and count still come from
    // whatever rows were added before the failure.
    try {
        for (const OwnerListRow& o : ListOwners(m_db)) {
            // The row's key is ownerIR, which selectedOwner, SelectKeyOrFirst and selectKey later
            // use; the Code column shows the same key through ZeroPad5.
            SetListed(
                m_list->addRow({ZeroPad5(o.ownerIR), o.surname, o.firstName, o.title}, o.ownerIR),
                o.listed);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
    m_list->fitColumnsToContents();
    m_count->setCount(m_list->count());
}

// toOpen is true for View and Modify. When the owner has been deleted elsewhere, the list is
// refilled so the stale row disappears, and 0 is returned so the caller stops.
qint64 Owner::selectedOwner(bool toOpen) {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectOwner);
    if (key > 0 && toOpen && !StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return 0;
    }
    return key;
}

void Owner::onAdd() {
    OwnerDetails details(m_db, this);
    details.g_DetailView = OwnerDetails::kAdd;
    // InitForm also zeroes the key in add mode, so these two assignments only have to agree with
    // it.
    details.g_OwnerIR = 0;
    details.InitForm();
    prompter().runModal(&details);
    // Runs whether the dialog was accepted or cancelled. After an accepted add, onAccept has
    // stored the new key in g_OwnerIR, so the new row is selected; after a cancel the key stays 0
    // and fill's kept selection stands.
    fill();
    if (details.g_OwnerIR > 0) {
        m_list->selectKey(details.g_OwnerIR);
    }
}

void Owner::onView() {
    const qint64 key = selectedOwner();
    if (key <= 0) {
        return;
    }
    OwnerDetails details(m_db, this);
    details.g_DetailView = OwnerDetails::kView;
    details.g_OwnerIR = key;
    details.InitForm();
    // Viewing changes nothing, so the list is not refilled.
    prompter().runModal(&details);
}

void Owner::onModify() {
    const qint64 key = selectedOwner();
    if (key <= 0) {
        return;
    }
    OwnerDetails details(m_db, this);
    details.g_DetailView = OwnerDetails::kModify;
    details.g_OwnerIR = key;
    details.InitForm();
    prompter().runModal(&details);
    // Refilled even after a cancel, so names saved in the dialog show up in the list.
    fill();
}

void Owner::onDelete() {
    // No StillStored check here: DeleteOwner itself receives the row's ListedCurrent value.
    const qint64 key = selectedOwner(false);
    if (key <= 0) {
        return;
    }
    try {
        // A non-empty refusal means the owner may not be deleted; it is shown as information and
        // no question is asked.
        const QString refusal = OwnerDeleteRefusal(m_db, key);
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        const QTreeWidgetItem* row = m_list->currentItem();
        // Builds the name for the question. For example, surname "Smith", first name "Anne" and
        // key 42 give "Smith, Anne (" + ZeroPad5(42) + ")". A blank first name drops the ", Anne"
        // part.
        QString named = row ? row->text(1).trimmed() : QString();
        if (row && !row->text(2).trimmed().isEmpty()) {
            named += QStringLiteral(", ") + row->text(2).trimmed();
        }
        named += QStringLiteral(" (") + ZeroPad5(key) + QLatin1Char(')');
        // Only Yes goes on to delete; any other answer returns before fill.
        if (prompter().ask(this, OwnerDeleteQuestion(named),
                           QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                           PromptIcon::None) != PromptAnswer::Yes) {
            return;
        }
        DeleteOwner(m_db, key, ListedCurrent(m_list));
    } catch (const std::invalid_argument& e) {
        prompter().info(this, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    fill();
}

}  // namespace kelvo
