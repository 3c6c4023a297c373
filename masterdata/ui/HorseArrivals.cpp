/*
 * Shows one horse's movement log and lets the user add the next movement or remove the last one.
 * refill reloads the log from the database and remembers the key, stamp and kind of its final
 * entry. add, onDelete and the enabling of the two add buttons all work from that remembered
 * entry. Every change is followed by refill, so the window matches what is stored.
 */
#include "masterdata/ui/HorseArrivals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "masterdata/Arrivals.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

HorseArrivals::HorseArrivals(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseArrivals"));
    setWindowTitle(QStringLiteral("Arrival & Departure History"));
    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVArrival"));
    m_list->setColumns({QStringLiteral("Date"), QStringLiteral("Arrival")});
    m_list->setColumnWidth(0, 120);
    m_list->setMinimumSize(260, 220);
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    // The date may not be left empty, and add validates it before anything is saved.
    m_date->setAllowEmpty(false);
    m_date->setDate(Today());
    m_addArrival = MakeButton(this, "btnAddArrival", QStringLiteral("&Add Arrival"));
    m_addDeparture = MakeButton(this, "btnAddDeparture", QStringLiteral("Add De&parture"));
    QPushButton* remove = MakeButton(this, "btnDelete", QStringLiteral("&Delete"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));

    auto* side = new QVBoxLayout;
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Date"), this));
    dateRow->addWidget(m_date);
    side->addLayout(dateRow);
    for (QPushButton* b : {m_addArrival, m_addDeparture, remove}) {
        side->addWidget(b);
    }
    side->addStretch();
    side->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);

    connect(m_addArrival, &QPushButton::clicked, this, [this] { add(true); });
    connect(m_addDeparture, &QPushButton::clicked, this, [this] { add(false); });
    connect(remove, &QPushButton::clicked, this, &HorseArrivals::onDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void HorseArrivals::InitForm() {
    m_date->setDate(Today());
    refill();
}

void HorseArrivals::refill() {
    // These are reset first, so an empty log or a load error leaves no stale last entry. With
    // nothing listed, only Add Arrival is enabled.
    m_lastKey = 0;
    m_lastArrival = false;
    m_lastListed = {};
    m_list->clear();
    try {
        for (const Movement& m : ListMovements(m_db, g_HorseIR)) {
            SetListed(m_list->addRow(
                          {m.date, m.arrival ? QStringLiteral("Arrive") : QStringLiteral("Depart")},
                          m.horseArrivalIR),
                      m.listed);
            // Overwritten on each row, so after the loop these hold the last movement that
            // ListMovements returned.
            m_lastKey = m.horseArrivalIR;
            m_lastListed = m.listed;
            m_lastArrival = m.arrival;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    if (m_list->count() > 0) {
        // The last entry is made current, because it is the only one onDelete removes.
        m_list->setCurrentItem(m_list->row(m_list->count() - 1));
    }
    // For example, when the last entry is "Arrive", Add Arrival is disabled and Add Departure is
    // enabled.
    m_addArrival->setEnabled(!m_lastArrival);
    m_addDeparture->setEnabled(m_lastArrival);
}

void HorseArrivals::add(bool arrival) {
    if (!m_date->validate()) {
        return;
    }
    try {
        AddMovement(m_db, g_HorseIR, m_date->text(), arrival);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The log is refilled even after a failed add, so the buttons match the stored log.
    refill();
}

void HorseArrivals::onDelete() {
    // Only the last entry can be deleted.
    try {
        // An empty log has nothing to delete. This return, like a No answer, skips the refill.
        if (m_lastKey <= 0) {
            return;
        }
        if (prompter().ask(this, MovementDeleteQuestion(m_lastArrival),
                           QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                           PromptIcon::None) != PromptAnswer::Yes) {
            return;
        }
        // The stamp of the entry as listed goes with its key to DeleteMovement.
        DeleteMovement(m_db, m_lastKey, m_lastListed);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    refill();
}

}  // namespace kelvo
