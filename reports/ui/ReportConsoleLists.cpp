/*
 * Three selection dialogs on ReportSelectionDialog: owners for the mailing list, owners for
 * partnership listings and horses for partnership listings. Each constructor fills its list, fits
 * its size and finishes the keyboard order; only the owner partnership dialog adds radio buttons,
 * below the list. makeReport gets the chosen keys and shows its report with the statement built
 * from them. The owner partnership report also passes the horse filter read from the buttons.
 */
#include "reports/ui/ReportConsoleLists.h"

#include <QHBoxLayout>
#include <QRadioButton>

#include "reports/SelectionStatements.h"

namespace kelvo {

namespace {
// The horse dialog passes this to its base where the owner dialogs pass -1; it is the index of
// Status among that dialog's three columns.
constexpr int kHorseStatusColumn = 2;

// Both owner dialogs use this, so they show the same three columns.
QStringList ownerColumns() {
    return {QObject::tr("Code"), QObject::tr("Surname"), QObject::tr("First Name")};
}
}  // namespace

ReportConsoleOwnerList::ReportConsoleOwnerList(Database& db, QWidget* parent)
    : ReportSelectionDialog(db, "ReportConsoleOwnerList", tr("Select Owners for Mailing List"),
                            "LVOwners", ownerColumns(), tr("At least one owner must be selected."),
                            -1, parent) {
    fillOwners();
    fitToContent();
    finishKeyboard({});
}

void ReportConsoleOwnerList::makeReport(const std::vector<qint64>& owners) {
    showReport("crOwnerMailingList", OwnerMailingListStatement(owners));
}

ReportConsoleOwnerPartnership::ReportConsoleOwnerPartnership(Database& db, QWidget* parent)
    : ReportSelectionDialog(db, "ReportConsoleOwnerPartnership",
                            tr("Select Owners for Partnership Listings"), "LVOwners",
                            ownerColumns(), tr("At least one owner must be selected."), -1, parent),
      m_active(new QRadioButton(tr("Active Horses Only"), this)),
      m_inactive(new QRadioButton(tr("Inactive Horses Only"), this)),
      m_all(new QRadioButton(tr("All Horses"), this)) {
    m_active->setObjectName(QStringLiteral("optActiveHorses"));
    m_inactive->setObjectName(QStringLiteral("optInactiveHorses"));
    m_all->setObjectName(QStringLiteral("optAllHorses"));
    // Active starts checked; the three buttons share one parent, so only one is checked at a time.
    m_active->setChecked(true);
    auto* options = new QHBoxLayout;
    for (QRadioButton* option : {m_active, m_inactive, m_all}) {
        options->addWidget(option);
        options->addSpacing(16);
    }
    options->addStretch();
    addBelow(options);
    fillOwners();
    fitToContent();
    finishKeyboard({}, {m_active, m_inactive, m_all});
}

void ReportConsoleOwnerPartnership::makeReport(const std::vector<qint64>& owners) {
    // All is the fallback when neither Active nor Inactive is checked.
    const PartnershipHorses horses = m_active->isChecked()     ? PartnershipHorses::Active
                                     : m_inactive->isChecked() ? PartnershipHorses::Inactive
                                                               : PartnershipHorses::All;
    showReport("crPartnershipOwner", PartnershipOwnerStatement(owners, horses));
}

ReportConsoleHorse::ReportConsoleHorse(Database& db, QWidget* parent)
    : ReportSelectionDialog(db, "ReportConsoleHorse", tr("Select Horses for Partnership Listings"),
                            "LVHorse", {tr("Code"), tr("Name"), tr("Status")},
                            tr("At least one horse must be selected."), kHorseStatusColumn,
                            parent) {
    fillHorses();
    fitToContent();
    finishKeyboard({});
}

void ReportConsoleHorse::makeReport(const std::vector<qint64>& horses) {
    showReport("crPartnershipHorse", PartnershipHorseStatement(horses));
}

}  // namespace kelvo
