/*
 * Lists the shares of one horse and runs HorseOwnersDetails to add or change a share, or deletes
 * the selected one after asking. Every action ends in refill, which reloads the shares, restores
 * the selection and recomputes the shown total. Modify and Delete first take the selected row's
 * key and the state it was listed with. Leaving the dialog always goes through tryClose, which
 * reads the shown total, so a share change must be followed by refill before the 100% rule sees
 * it.
 */
#include "masterdata/ui/HorseOwners.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/FieldRules.h"
#include "masterdata/Partnerships.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorseOwnersDetails.h"

namespace kelvo {

namespace {
const QString kSelectOwner = QStringLiteral("First select an Owner!");
// Index of the HorseOwnerIR column, which stays hidden.
constexpr int kShareColumn = 5;
}  // namespace

HorseOwners::HorseOwners(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseOwners"));
    setWindowTitle(QStringLiteral("Horse Partnership"));
    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVHorseOwner"));
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Surname"),
                        QStringLiteral("First Name"), QStringLiteral("Percentage"),
                        QStringLiteral("Charge ?"), QStringLiteral("HorseOwnerIR")});
    m_list->setColumnHidden(kShareColumn, true);
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 160);
    m_list->setColumnWidth(2, 120);
    m_list->setMinimumSize(520, 200);
    m_total = MakeLineEdit(this, QStringLiteral("txtPercentageTotal"));
    ShowReadOnly(m_total);

    QPushButton* add = MakeButton(this, "btnAdd", QStringLiteral("&Add"));
    QPushButton* modify = MakeButton(this, "btnModify", QStringLiteral("&Modify"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Percentage Total:"), this));
    totalRow->addWidget(m_total);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, modify, remove}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(totalRow);
    layout->addLayout(buttons);

    // Key 0 makes the details dialog add a new share.
    connect(add, &QPushButton::clicked, this, [this] { edit(0); });
    connect(modify, &QPushButton::clicked, this, &HorseOwners::onModify);
    // Activating a row does the same as "&Modify".
    connect(m_list, &SortableList::rowActivated, this, &HorseOwners::onModify);
    connect(remove, &QPushButton::clicked, this, &HorseOwners::onDelete);
    // The button goes through the same 100% check as Escape and the close box.
    connect(close, &QPushButton::clicked, this, &HorseOwners::tryClose);
}

void HorseOwners::InitForm() {
    setWindowTitle(QStringLiteral("Horse Partnership for Horse : ") + g_HorseName);
    refill();
}

void HorseOwners::refill() {
    // Read before clear, so the same share stays selected after reloading; SelectKeyOrFirst falls
    // back to the first row when that key is no longer listed.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    std::vector<ShareRow> shares;
    try {
        shares = ListShares(m_db, g_HorseIR);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    for (const ShareRow& s : shares) {
        // Each row keeps the state it was listed with (s.listed), which Modify and Delete pass on
        // for the current row.
        SetListed(
            m_list->addRow({ZeroPad5(s.ownerIR), s.surname, s.firstName, NumberText(s.percentage),
                            YesNoText(s.charge), QString::number(s.horseOwnerIR)},
                           s.horseOwnerIR),
            s.listed);
    }
    SelectKeyOrFirst(m_list, keep);
    m_total->setText(PercentageTotalText(shares));
}

void HorseOwners::edit(qint64 horseOwnerIR) {
    HorseOwnersDetails details(m_db, this);
    details.g_HorseIR = g_HorseIR;
    details.g_HorseOwnerIR = horseOwnerIR;
    details.InitForm();
    prompter().runModal(&details);
    // Reloads whether the details dialog saved or was cancelled.
    refill();
}

void HorseOwners::onModify() {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectOwner);
    // A key of 0 or below means no owner row is chosen, and nothing more happens.
    if (key <= 0) {
        return;
    }
    // When the listed share no longer matches what is stored, the list is reloaded instead of
    // opening the editor on it.
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        refill();
        return;
    }
    edit(key);
}

void HorseOwners::onDelete() {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectOwner);
    if (key <= 0) {
        return;
    }
    // Only an explicit Yes deletes.
    if (prompter().ask(this, ShareDeleteQuestion(), QString::fromLatin1(kDefaultPromptTitle),
                       PromptButtons::YesNo, PromptIcon::None) != PromptAnswer::Yes) {
        return;
    }
    try {
        DeleteShare(m_db, key, ListedCurrent(m_list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // Reloads even after a failed delete, so the list shows what is stored.
    refill();
}

bool HorseOwners::tryClose() {
    // Checks the shown total text, so it reflects the last refill rather than the database at this
    // moment.
    if (!TotalIsHundred(m_total->text())) {
        prompter().info(this, PercentageTotalRefusal());
        return false;
    }
    // Calls the base accept directly, so the dialog ends as accepted even when Escape or the close
    // box started it.
    QDialog::accept();
    return true;
}

void HorseOwners::reject() {
    // Escape and the close box end here; when the total is not 100 the dialog stays open.
    tryClose();
}

}  // namespace kelvo
