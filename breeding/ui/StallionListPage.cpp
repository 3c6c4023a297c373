/*
 * A base for the stallion list pages, each holding one sortable list with a four-button row below
 * it. Subclasses supply the rows and the actions, and the buttons and list activation are wired to
 * those virtual methods. setStallion stores the stallion and season that fillRows reads, so it
 * must run before reload. reload refills the list and tries to keep the current selection.
 */
#include "breeding/ui/StallionListPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "breeding/ui/BreedingWidgets.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

StallionListPage::StallionListPage(Database& db, const char* pageName, const char* listName,
                                   const char* buttonPrefix, const QStringList& columns,
                                   const std::vector<int>& widths, QWidget* parent)
    : QWidget(parent), m_db(db) {
    setObjectName(QString::fromLatin1(pageName));
    m_list = new SortableList(this);
    m_list->setObjectName(QString::fromLatin1(listName));
    m_list->setColumns(columns);
    // The minimum list width is the column widths plus 140 in total. For the bookings page:
    // 125+75+65+80+70+140+120 = 675, plus 40 is 715, so the minimum is 815.
    int total = 40;
    for (size_t i = 0; i < widths.size(); ++i) {
        m_list->setColumnWidth(int(i), widths[i]);
        total += widths[i];
    }
    m_list->setMinimumSize(total + 100, 260);
    // RecordButtonRow fills these four in the order Add, View, Modify, Delete, and the connections
    // below rely on that order.
    QPushButton* buttons[4];
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(RecordButtonRow(this, buttonPrefix, buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { onAdd(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { onOpen(false); });
    connect(m_list, &SortableList::rowActivated, this, [this] { onOpen(false); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { onOpen(true); });
    connect(buttons[3], &QPushButton::clicked, this, [this] { onDelete(); });
}

void StallionListPage::setStallion(qint64 stallionIR, const QString& name, const QString& season) {
    m_stallionIR = stallionIR;
    m_stallionName = name;
    // The season is trimmed because subclasses pass it to list and count queries.
    m_season = season.trimmed();
}

void StallionListPage::reload() {
    // The selected key is read before clearing, so the same record can be picked again once
    // refilled.
    const qint64 keep = m_list->selectedKey().toLongLong();
    m_list->clear();
    try {
        fillRows();
    } catch (const std::exception& e) {
        // Rows added before an error stay in the list.
        ShowError(this, e);
    }
    SelectKeyOrFirst(m_list, keep);
}

}  // namespace kelvo
