/*
 * A dialog for adding, viewing or modifying one stallion booking, and the page that lists a
 * stallion's bookings for a season. The left column holds the editable booking fields; the right
 * column shows the locked details of the share picked in the share number list, and onShare
 * refreshes it whenever that pick changes. The page sets the dialog's public g_ fields, calls
 * InitForm and only then runs it modal, because InitForm reads those fields to decide what to
 * load. On accept the booking is saved with the stamp taken when it was opened, and the saved key
 * is written back to g_BreedingStallionBookingsIR.
 */
#include "breeding/ui/StallionBookings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "breeding/ui/BreedingWidgets.h"
#include "breeding/ui/TimeBoxes.h"
#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

BreedingStallionBookings::BreedingStallionBookings(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingStallionBookings"));
    setWindowTitle(QStringLiteral("Stallion Bookings"));
    m_season = LockedField(this, "txtSeason");
    m_stallion = LockedField(this, "txtStallion");
    m_shareNumber = new QComboBox(this);
    m_shareNumber->setObjectName(QStringLiteral("cmbShareNumber"));
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteBooking"));
    m_date->setAllowEmpty(false);
    m_time = new TimeBoxes(QStringLiteral("txtBooking"), this);
    m_bookedFor = new QComboBox(this);
    m_bookedFor->setObjectName(QStringLiteral("cmbBookedFor"));
    m_finished = new QCheckBox(QStringLiteral("Booking Finished ?"), this);
    m_finished->setObjectName(QStringLiteral("chkbFinished"));
    m_successful = new QCheckBox(QStringLiteral("Booking Successful ?"), this);
    m_successful->setObjectName(QStringLiteral("chkbSuccessful"));
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Season"), m_season);
    left->addRow(QStringLiteral("Stallion"), m_stallion);
    left->addRow(QStringLiteral("Share Number"), m_shareNumber);
    left->addRow(QStringLiteral("Booking Date"), m_date);
    left->addRow(QStringLiteral("Booking Time"), m_time);
    left->addRow(QStringLiteral("Booked For:"), m_bookedFor);
    left->addRow(QString(), m_finished);
    left->addRow(QString(), m_successful);

    m_shareNum = LockedField(this, "txtShareNum");
    m_holder = LockedField(this, "txtShareHolder");
    m_mareName = LockedField(this, "txtMareName");
    m_mareSire = LockedField(this, "txtMareSire");
    m_mareDam = LockedField(this, "txtMareDam");
    m_owner = LockedField(this, "txtOwner");
    m_phone = LockedField(this, "txtTel");
    m_fax = LockedField(this, "txtFax");
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Share Num"), m_shareNum);
    right->addRow(QStringLiteral("Share Holder"), m_holder);
    right->addRow(QStringLiteral("Mare Name"), m_mareName);
    right->addRow(QStringLiteral("Mare Sire"), m_mareSire);
    right->addRow(QStringLiteral("Mare Dam"), m_mareDam);
    right->addRow(QStringLiteral("Owner"), m_owner);
    right->addRow(QStringLiteral("Tel"), m_phone);
    right->addRow(QStringLiteral("Fax"), m_fax);
    for (int i = 0; i < 5; ++i) {
        m_address[i] =
            LockedField(this, QStringLiteral("txtPostAddress%1").arg(i + 1).toLatin1().constData());
        right->addRow(i == 0 ? QStringLiteral("Postal Address") : QString(), m_address[i]);
    }
    m_signed = new QCheckBox(QStringLiteral("Signed Contract ?"), this);
    m_signed->setObjectName(QStringLiteral("chkSignedContract"));
    m_signed->setEnabled(false);
    right->addRow(QString(), m_signed);
    m_lastService = LockedField(this, "txtLastServiceDate");
    right->addRow(QStringLiteral("Last Service Date"), m_lastService);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(AcceptCancelRow(this, &m_accept));
    connect(m_accept, &QPushButton::clicked, this, &BreedingStallionBookings::onAccept);
    // Every change of the picked share refills the locked share details on the right.
    connect(m_shareNumber, &QComboBox::currentIndexChanged, this,
            &BreedingStallionBookings::onShare);
    InstallEnterToTab(this);
}

void BreedingStallionBookings::InitForm() {
    m_season->setText(g_Season);
    m_stallion->setText(g_Stallion);
    m_date->setDate(Today());
    const QTime now = QTime::currentTime();
    m_time->setTime(now.hour(), now.minute());
    m_bookedFor->clear();
    m_bookedFor->addItems({kCovering, kTeasing});
    // No booking type is preselected, so onAccept can insist the user picks Covering or Teasing.
    m_bookedFor->setCurrentIndex(-1);
    m_finished->setChecked(false);
    m_successful->setChecked(false);
    int shareNumber = 0;
    // The stamp is cleared first so a new booking is saved with an empty stamp rather than one
    // left from an earlier load.
    m_loaded = {};
    try {
        if (g_BreedingStallionBookingsIR > 0) {
            if (const auto b = LoadStallionBooking(m_db, g_BreedingStallionBookingsIR)) {
                shareNumber = b->share;
                m_bookedFor->setCurrentIndex(m_bookedFor->findText(b->type));
                m_date->setText(b->date);
                m_time->setText(b->time);
                m_finished->setChecked(b->finished);
                m_successful->setChecked(b->successful);
                m_loaded = b->loaded;
                if (const auto s = LoadStallionShare(m_db, b->shareIR)) {
                    // The share list below is built for the stallion that owns the booking's
                    // share, not only for the stallion the page passed in.
                    g_StallionID = s->stallionIR;
                }
            }
        }
        // If anything above throws, m_shares keeps its earlier contents, which is empty for a
        // freshly built dialog.
        m_shares = ListStallionShares(m_db, g_StallionID, g_Season);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // Signals are blocked so filling the combo does not call onShare once per added item; onShare
    // is called once, explicitly, after the pick is set.
    const QSignalBlocker block(m_shareNumber);
    m_shareNumber->clear();
    // Defaults to the first share when the booking's share number matches none, which is the usual
    // case for a new booking. For example, with shares 1, 2, 3 and a booking on share 2, chosen
    // ends as 1.
    int chosen = 0;
    for (size_t i = 0; i < m_shares.size(); ++i) {
        m_shareNumber->addItem(QString::number(m_shares[i].share));
        if (m_shares[i].share == shareNumber) {
            chosen = int(i);
        }
    }
    // With no shares the pick is -1, and onShare then blanks every detail box.
    m_shareNumber->setCurrentIndex(m_shares.empty() ? -1 : chosen);
    onShare(m_shareNumber->currentIndex());
    // In view mode only the accept button is hidden; the booking cannot be saved from this dialog.
    m_accept->setVisible(g_DetailView != kView);
    m_date->validate();
    m_shareNumber->setFocus();
}

void BreedingStallionBookings::onShare(int index) {
    // Any index outside m_shares, including -1 from an empty combo, leaves no share picked.
    m_share.reset();
    if (index >= 0 && size_t(index) < m_shares.size()) {
        m_share = m_shares[size_t(index)];
    }
    // A default share supplies blank values so one set of assignments serves both cases; only the
    // share number is handled apart, so it shows blank instead of 0.
    const StallionShare s = m_share.value_or(StallionShare{});
    m_shareNum->setText(m_share ? QString::number(s.share) : QString());
    m_holder->setText(s.holder);
    m_mareName->setText(s.mareName);
    m_mareSire->setText(s.mareSire);
    m_mareDam->setText(s.mareDam);
    m_owner->setText(s.owner);
    m_phone->setText(s.phone);
    m_fax->setText(s.fax);
    for (int i = 0; i < 5; ++i) {
        // QStringList::value returns an empty string for a missing index, so a share with fewer
        // than five address lines leaves the remaining boxes empty.
        m_address[i]->setText(s.postAddress.value(i));
    }
    m_signed->setChecked(s.signedContract);
    m_lastService->setText(s.lastServiceDate);
}

void BreedingStallionBookings::onAccept() {
    // Checks run in this order and stop at the first failure: a picked share with a non-blank
    // holder, a booking type, then date and time.
    if (!m_share || m_share->holder.trimmed().isEmpty()) {
        prompter().info(this, QStringLiteral("A Share Holder must be entered."));
        return;
    }
    if (m_bookedFor->currentIndex() < 0) {
        prompter().info(this, QStringLiteral("The type of booking must be selected."));
        return;
    }
    // TimeBoxes::validate shows its own message and puts focus on the bad box, so nothing more is
    // reported here.
    if (!m_date->validate() || !m_time->validate()) {
        return;
    }
    StallionBooking b;
    b.bookingIR = g_BreedingStallionBookingsIR;
    b.shareIR = m_share->shareIR;
    b.date = m_date->text();
    b.time = m_time->text();
    b.type = m_bookedFor->currentText();
    b.finished = m_finished->isChecked();
    b.successful = m_successful->isChecked();
    // The stamp taken when the booking was opened goes back with the save.
    b.loaded = m_loaded;
    try {
        SaveStallionBooking(m_db, b);
    } catch (const std::exception& e) {
        // On a failed save the dialog stays open with the user's input intact.
        ShowError(this, e);
        return;
    }
    // The caller reads the booking's key from here after the dialog closes, so it holds whatever
    // key b has once saved.
    g_BreedingStallionBookingsIR = b.bookingIR;
    accept();
}

StallionBookingsPage::StallionBookingsPage(Database& db, QWidget* parent)
    : StallionListPage(
          db, "pageBookings", "LVBookings", "btnBooking",
          {QStringLiteral("Date / Time"), QStringLiteral("Booking"), QStringLiteral("Finished"),
           QStringLiteral("Successful"), QStringLiteral("Share No"), QStringLiteral("Share Holder"),
           QStringLiteral("Mare Name"), QStringLiteral("Owner")},
          {125, 75, 65, 80, 70, 140, 120}, parent) {}

void StallionBookingsPage::fillRows() {
    for (const StallionBooking& b : ListStallionBookings(m_db, m_stallionIR, m_season)) {
        QString when = b.date;
        when.replace(QLatin1Char('/'), QLatin1Char('-'));
        // The row is keyed by bookingIR and carries b.listed, which onOpen and onDelete read back
        // through ListedCurrent. A date written with slashes such as dd/mm/yyyy is shown as
        // dd-mm-yyyy followed by the time.
        SetListed(m_list->addRow(
                      {when + QLatin1Char(' ') + b.time, b.type, YesNoText(b.finished),
                       YesNoText(b.successful), ZeroPad5(b.share), b.holder, b.mareName, b.owner},
                      b.bookingIR),
                  b.listed);
    }
}

void StallionBookingsPage::onAdd() {
    try {
        // A booking must be tied to a share, so adding is refused when the stallion has no shares
        // this season.
        if (CountStallionShares(m_db, m_stallionIR, m_season) == 0) {
            prompter().info(this, QStringLiteral("Cannot add a booking for this horse as there are "
                                                 "no shares for this horse for this year."));
            return;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    BreedingStallionBookings booking(m_db, this);
    booking.g_DetailView = BreedingStallionBookings::kAdd;
    booking.g_StallionID = m_stallionIR;
    booking.g_Stallion = m_stallionName;
    booking.g_Season = m_season;
    // InitForm must run after the g_ fields are set, since it reads them.
    booking.InitForm();
    prompter().runModal(&booking);
    // The list is reloaded whether the dialog was accepted or cancelled.
    reload();
}

void StallionBookingsPage::onOpen(bool modify) {
    // An empty list gives key 0, and nothing happens; unlike onDelete, no message is shown.
    const qint64 key = m_list->count() > 0 ? m_list->selectedKey().toLongLong() : 0;
    if (key <= 0) {
        return;
    }
    // When the booking is no longer stored as it was listed, the list is refreshed rather than
    // opening the dialog.
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        reload();
        return;
    }
    BreedingStallionBookings booking(m_db, this);
    booking.g_DetailView =
        modify ? BreedingStallionBookings::kModify : BreedingStallionBookings::kView;
    booking.g_BreedingStallionBookingsIR = key;
    booking.g_StallionID = m_stallionIR;
    booking.g_Stallion = m_stallionName;
    booking.g_Season = m_season;
    booking.InitForm();
    prompter().runModal(&booking);
    // A view cannot save, so only a modify needs the list refreshed.
    if (modify) {
        reload();
    }
}

void StallionBookingsPage::onDelete() {
    const qint64 key = SelectedKeyOrTell(m_list, this, QStringLiteral("First select a booking!"));
    if (key <= 0) {
        return;
    }
    if (!prompter().yesNo(this, QStringLiteral("Are you sure you want to delete this item?"))) {
        return;
    }
    try {
        // The row's listed stamp is passed along with the key; whether the delete succeeds or
        // throws, the list is reloaded afterwards.
        DeleteStallionBooking(m_db, key, ListedCurrent(m_list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    reload();
}

}  // namespace kelvo
