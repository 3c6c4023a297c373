/*
 * Window that lists the price-list items, with a search on the description and buttons to add
 * owner or horse entries and to view, modify or delete one. fill reloads the list from
 * ListGLItems, keeps the selected key, and stores each row's stamp with SetListed. open and
 * onDelete pass that stamp on through ListedCurrent, so an item changed elsewhere is caught.
 * Editing happens in a modal GLDetails, set up through g_GLIR and g_OwnerCharge before InitForm.
 */
#include "masterdata/ui/GL.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/PriceList.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/GLDetails.h"

namespace kelvo {

namespace {
const QString kSelectEntry = QStringLiteral("First select an Entry!");
// These indexes must match the column order passed to setColumns: Description is 1 and Owner
// Charge is 7.
constexpr int kDescriptionColumn = 1;
constexpr int kOwnerChargeColumn = 7;
}  // namespace

GL::GL(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("GL"));
    setWindowTitle(QStringLiteral("General Ledger"));
    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVGL"));
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Description"),
                        QStringLiteral("Account Name"), QStringLiteral("VAT"),
                        QStringLiteral("Discount"), QStringLiteral("Monthly"),
                        QStringLiteral("Amount"), QStringLiteral("Owner Charge")});
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 260);
    m_list->setColumnWidth(2, 110);
    // Columns 3 to 5 hold the Yes/No flags; column 7 keeps its default width.
    for (int c = 3; c <= 5; ++c) {
        m_list->setColumnWidth(c, 70);
    }
    m_list->setColumnWidth(6, 100);
    m_list->setMinimumSize(860, 300);
    m_search = new SearchBox(m_list, kDescriptionColumn, this);

    QPushButton* addOwner =
        MakeButton(this, "btnAddOwnerEntry", QStringLiteral("&Add Owner Entry"));
    QPushButton* addHorse =
        MakeButton(this, "btnAddHorseEntry", QStringLiteral("Add &Horse Entry"));
    QPushButton* view = MakeButton(this, "btnView", QStringLiteral("&View"));
    QPushButton* modify = MakeButton(this, "btnModify", QStringLiteral("&Modify"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addOwner, addHorse, view, modify, remove}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(addOwner, &QPushButton::clicked, this, [this] { add(true); });
    connect(addHorse, &QPushButton::clicked, this, [this] { add(false); });
    connect(view, &QPushButton::clicked, this, [this] { open(false); });
    connect(m_list, &SortableList::rowActivated, this, [this] { open(false); });
    connect(modify, &QPushButton::clicked, this, [this] { open(true); });
    connect(remove, &QPushButton::clicked, this, &GL::onDelete);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void GL::fill() {
    // The selected key is saved before clearing so the same item can be selected again afterwards,
    // even when the read fails partway.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    try {
        for (const GLListRow& r : ListGLItems(m_db)) {
            const GLItem& i = r.item;
            QTreeWidgetItem* row = m_list->addRow(
                {ZeroPad5(i.glIR), i.description, r.accountName, YesNoText(i.vatCharge),
                 YesNoText(i.discountable), YesNoText(i.monthly), FormatAmount(i.amount),
                 YesNoText(i.ownerCharge)},
                i.glIR);
            row->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
            // Each row keeps the stamp of its item as listed, for the checks in open and onDelete.
            SetListed(row, i.loaded);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
}

qint64 GL::selectedItem() {
    return SelectedKeyOrTell(m_list, this, kSelectEntry);
}

void GL::add(bool ownerCharge) {
    GLDetails details(m_db, this);
    details.g_GLIR = 0;
    // The owner-charge kind is fixed only at this point, since SaveGLItem stores bOwnerCharge only
    // on insert.
    details.g_OwnerCharge = ownerCharge;
    details.InitForm();
    details.setWindowTitle(details.windowTitle() + (ownerCharge
                                                        ? QStringLiteral("  -  Owner Entry")
                                                        : QStringLiteral("  -  Horse Entry")));
    prompter().runModal(&details);
    fill();
    // A positive g_GLIR after the dialog selects that item in the refreshed list.
    if (details.g_GLIR > 0) {
        m_list->selectKey(details.g_GLIR);
    }
}

void GL::open(bool modify) {
    const qint64 key = selectedItem();
    if (key <= 0) {
        return;
    }
    // When the listed row no longer matches what is stored, the list is refreshed and no dialog
    // opens.
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return;
    }
    GLDetails details(m_db, this);
    details.g_GLIR = key;
    // The kind is read back from the Owner Charge column text, where anything but "No" counts as
    // an owner entry.
    details.g_OwnerCharge = m_list->currentItem()->text(kOwnerChargeColumn) != QLatin1String("No");
    details.InitForm();
    // View hides the accept button, and only Modify refreshes the list afterwards.
    details.setAcceptVisible(modify);
    prompter().runModal(&details);
    if (modify) {
        fill();
    }
}

void GL::onDelete() {
    const qint64 key = selectedItem();
    if (key <= 0) {
        return;
    }
    // Reserved items are refused with a message before the question is asked; DeleteGLItem would
    // otherwise skip them without a word.
    if (IsReservedGLItem(key)) {
        prompter().info(this, ReservedGLItemRefusal());
        return;
    }
    if (prompter().ask(this, GLItemDeleteQuestion(), QString::fromLatin1(kDefaultPromptTitle),
                       PromptButtons::YesNo, PromptIcon::None) != PromptAnswer::Yes) {
        return;
    }
    try {
        // The listed stamp goes with the delete, so an item changed elsewhere throws and its error
        // is shown; the list is refreshed either way.
        DeleteGLItem(m_db, key, ListedCurrent(m_list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    fill();
}

}  // namespace kelvo
