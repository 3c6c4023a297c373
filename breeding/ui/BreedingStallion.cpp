/*
 * Provides two stallion windows over one shares page. BreedingStallion2 is a child window with
 * Shares and Bookings tabs. Its showPage hands the stallion, its name and the season to both pages
 * but reloads only the page shown. BreedingStallion is a modal dialog: its selection page checks
 * the season and stallion, offers to create shares when there are none, then shows the shares
 * page. Both need InitForm to fill the stallion list before use.
 */
#include "breeding/ui/BreedingStallion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "breeding/Breeding.h"
#include "breeding/Stallion.h"
#include "breeding/ui/BreedingWidgets.h"
#include "breeding/ui/StallionBookings.h"
#include "breeding/ui/StallionShares.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

// The stallion combo is sized to hold at least 26 characters.
QComboBox* StallionList(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cmbStallion"));
    combo->setMinimumContentsLength(26);
    return combo;
}

// A four-character season box that starts at the current year, sized to five digits plus 12
// pixels.
QLineEdit* SeasonBox(QWidget* parent) {
    QLineEdit* season = MakeLineEdit(parent, QStringLiteral("txtSeason"), 4);
    season->setFixedWidth(season->fontMetrics().horizontalAdvance("00000") + 12);
    season->setText(CurrentSeason());
    return season;
}

const QString kTitle = QStringLiteral("Stallion Breeding");

}  // namespace

BreedingStallion2::BreedingStallion2(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingStallion2"));
    setWindowTitle(kTitle);
    m_stallion = StallionList(this);
    m_season = SeasonBox(this);
    QPushButton* refresh = MakeButton(this, "btnRefresh", QStringLiteral("Refresh"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select Stallion :-"), this));
    top->addWidget(m_stallion);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Season"), this));
    top->addWidget(m_season);
    top->addStretch();
    top->addWidget(refresh);
    top->addWidget(close);
    m_shares = new StallionSharesPage(db, false, this);
    m_bookings = new StallionBookingsPage(db, this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabStallion"));
    m_tabs->addTab(m_shares, QStringLiteral("Shares"));
    m_tabs->addTab(m_bookings, QStringLiteral("Bookings"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);
    connect(refresh, &QPushButton::clicked, this, &BreedingStallion2::refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // tabBarClicked fires before the tab changes and gives -1 for a click beside the tabs.
    // showPage sets the index itself and reports a missing season or missing shares.
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            showPage(index, true);
        }
    });
    InstallEnterToTab(this);
}

// A failed stallion lookup is shown, and the shares page still opens, quietly, because
// tellNoShares is false.
void BreedingStallion2::InitForm() {
    try {
        FillKeyedCombo(m_stallion, ListStallions(m_db), 0);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    m_tabs->setCurrentIndex(0);
    showPage(0, false);
    m_stallion->setFocus();
}

void BreedingStallion2::refresh() {
    showPage(m_tabs->currentIndex(), true);
}

// Both pages always receive the same stallion and season. When CheckSeasonText refuses the season,
// they get "-" instead. The refusal is only announced when tellNoShares is set.
void BreedingStallion2::showPage(int index, bool tellNoShares) {
    m_tabs->setCurrentIndex(index);
    const qint64 stallion = ComboKey(m_stallion);
    const QString name = m_stallion->currentText();
    QString season = m_season->text().trimmed();
    const QString refusal = CheckSeasonText(season);
    if (!refusal.isEmpty()) {
        if (tellNoShares) {
            prompter().info(this, refusal);
        }
        season = QStringLiteral("-");  // no shares of a season that is no year
    }
    m_shares->setStallion(stallion, name, season);
    m_bookings->setStallion(stallion, name, season);
    // On the Bookings tab, only bookings reload and no share count is made. The shares page
    // already holds the new stallion for its next showing.
    if (index == 1) {
        setWindowTitle(QStringLiteral("Stallion Bookings  :  ") + name);
        m_bookings->reload();
        return;
    }
    setWindowTitle(QStringLiteral("Stallion Shares  :  ") + name);
    int count = 0;
    try {
        count = CountStallionShares(m_db, stallion, season);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // The missing-shares message is skipped when the season was refused, so the user sees one
    // message, not two.
    if (count == 0 && tellNoShares && refusal.isEmpty()) {
        prompter().info(this, QStringLiteral("No shares exist for this Stallion. Please add shares "
                                             "using the Add button."));
    }
    m_shares->reload();
}

BreedingStallion::BreedingStallion(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingStallion"));
    setWindowTitle(kTitle);
    m_season = SeasonBox(this);
    m_stallion = StallionList(this);
    // The selection page is reparented when added to the stack.
    auto* selectPage = new QWidget;
    auto* form = new QFormLayout(selectPage);
    form->addRow(QStringLiteral("Season"), m_season);
    form->addRow(QStringLiteral("Stallion"), m_stallion);
    m_shares = new StallionSharesPage(db, true, this);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(selectPage);
    m_stack->addWidget(m_shares);
    m_back = MakeButton(this, "btnBack", QStringLiteral("&Back"));
    m_next = MakeButton(this, "btnNext", QStringLiteral("&Next"));
    QPushButton* close = MakeButton(this, "btnClose", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    connect(m_next, &QPushButton::clicked, this, &BreedingStallion::onNext);
    connect(m_back, &QPushButton::clicked, this, &BreedingStallion::onBack);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
    // Starts on the selection page with Next enabled and Back disabled.
    onBack();
}

void BreedingStallion::InitForm() {
    try {
        FillKeyedCombo(m_stallion, ListStallions(m_db), 0);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    onBack();
}

// The first refusal wins, in this order: empty season, non-digits, CheckSeasonText, then no
// stallion. For example, "20a4" gets "Season must be numeric." and the stallion is not checked.
void BreedingStallion::onNext() {
    const QString season = m_season->text().trimmed();
    static const QRegularExpression numeric(QStringLiteral("^[0-9]+$"));
    QString refusal;
    if (season.isEmpty()) {
        refusal = QStringLiteral("A Season must be entered.");
    } else if (!numeric.match(season).hasMatch()) {
        refusal = QStringLiteral("Season must be numeric.");
    } else {
        refusal = CheckSeasonText(season);
    }
    if (refusal.isEmpty() && ComboKey(m_stallion) <= 0) {
        refusal = QStringLiteral("A Stallion must be selected.");
    }
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    const QString name = m_stallion->currentText();
    // The shares page is given the stallion and season before createShares, which takes no
    // arguments and so works on these.
    m_shares->setStallion(ComboKey(m_stallion), name, season);
    try {
        // If the stallion has no shares for the season, createShares is offered. A false result,
        // or a failure, leaves the dialog on the selection page.
        if (CountStallionShares(m_db, ComboKey(m_stallion), season) == 0 &&
            !m_shares->createShares()) {
            return;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    m_shares->reload();
    m_stack->setCurrentIndex(1);
    setWindowTitle(QStringLiteral("Stallion Breeding  :  ") + name);
    m_next->setEnabled(false);
    m_back->setEnabled(true);
}

// Called from the constructor and from InitForm as well as by Back, so each start returns to the
// selection page with the plain title.
void BreedingStallion::onBack() {
    m_stack->setCurrentIndex(0);
    setWindowTitle(kTitle);
    m_next->setEnabled(true);
    m_back->setEnabled(false);
    m_season->setFocus();
}

}  // namespace kelvo
