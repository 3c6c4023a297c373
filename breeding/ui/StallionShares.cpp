/*
 * A dialog for adding, viewing or modifying one stallion share, and the page that lists a
 * stallion's shares for a season. Callers set the dialog's g_ fields, call InitForm, and only then
 * call setStallionName and setNewShare, because InitForm clears every line edit, locked ones
 * included. The page adds shares either in bulk through createShares or one at a time with the
 * next share number. It deletes only the highest-numbered share and offers to clear any other. The
 * stamp taken when a share is loaded goes back with each save.
 */
#include "breeding/ui/StallionShares.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "breeding/Stallion.h"
#include "breeding/ui/BreedingWidgets.h"
#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

const QString kSelectShare = QStringLiteral("First select a share!");

}  // namespace

BreedingStallionDetails::BreedingStallionDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingStallionDetails"));
    setWindowTitle(QStringLiteral("Stallion Breeding"));
    m_season = LockedField(this, "txtSeason");
    m_stallion = LockedField(this, "txtStallion");
    m_shareNum = LockedField(this, "txtShareNum");
    m_holder = MakeLineEdit(this, QStringLiteral("txtstrShareHolder"), 30);
    m_mareName = MakeLineEdit(this, QStringLiteral("txtstrMareName"), 26);
    m_mareSire = MakeLineEdit(this, QStringLiteral("txtstrMareSire"), 26);
    m_mareDam = MakeLineEdit(this, QStringLiteral("txtstrMareDam"), 26);
    m_owner = MakeLineEdit(this, QStringLiteral("txtstrOwner"), 30);
    m_phone = MakeLineEdit(this, QStringLiteral("txtstrPhone"), 20);
    m_fax = MakeLineEdit(this, QStringLiteral("txtstrFax"), 20);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Season"), m_season);
    form->addRow(QStringLiteral("Stallion"), m_stallion);
    form->addRow(QStringLiteral("Share Num"), m_shareNum);
    form->addRow(QStringLiteral("Share Holder"), m_holder);
    form->addRow(QStringLiteral("Mare Name"), m_mareName);
    form->addRow(QStringLiteral("Mare Sire"), m_mareSire);
    form->addRow(QStringLiteral("Mare Dam"), m_mareDam);
    form->addRow(QStringLiteral("Owner"), m_owner);
    form->addRow(QStringLiteral("Tel"), m_phone);
    form->addRow(QStringLiteral("Fax"), m_fax);
    for (int i = 0; i < 5; ++i) {
        m_address[i] = MakeLineEdit(this, QStringLiteral("txtstrPostAddress%1").arg(i + 1), 30);
        form->addRow(i == 0 ? QStringLiteral("Postal Address") : QString(), m_address[i]);
    }
    m_signed = new QCheckBox(QStringLiteral("Signed Contract ?"), this);
    m_signed->setObjectName(QStringLiteral("chkbSignedContract"));
    form->addRow(QString(), m_signed);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(AcceptCancelRow(this, &m_accept));
    connect(m_accept, &QPushButton::clicked, this, &BreedingStallionDetails::onAccept);
    InstallEnterToTab(this);
    setMinimumWidth(420);
}

void BreedingStallionDetails::InitForm() {
    // Every line edit is cleared, locked ones included, so the stallion name and new-share values
    // must be set after this call.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->clear();
    }
    m_signed->setChecked(false);
    // The last service date has no box; it is kept here only to be written back unchanged on save.
    m_lastService.clear();
    m_loaded = {};
    if (g_BreedingStallionIR > 0) {
        try {
            if (const auto s = LoadStallionShare(m_db, g_BreedingStallionIR)) {
                // A loaded share replaces the stallion key with the share's own stallion.
                g_StallionID = s->stallionIR;
                m_season->setText(s->season);
                m_shareNum->setText(QString::number(s->share));
                m_holder->setText(s->holder);
                m_mareName->setText(s->mareName);
                m_mareSire->setText(s->mareSire);
                m_mareDam->setText(s->mareDam);
                m_owner->setText(s->owner);
                m_phone->setText(s->phone);
                m_fax->setText(s->fax);
                for (int i = 0; i < 5; ++i) {
                    m_address[i]->setText(s->postAddress.value(i));
                }
                m_signed->setChecked(s->signedContract);
                m_lastService = s->lastServiceDate;
                m_loaded = s->loaded;
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }
    const bool view = g_DetailView == kView;
    m_accept->setVisible(!view);
    // Only boxes that can take focus change read-only state; boxes whose focus policy is NoFocus
    // are left as they were built.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e->focusPolicy() != Qt::NoFocus) {
            e->setReadOnly(view);
        }
    }
    m_signed->setEnabled(!view);
    m_holder->setFocus();
}

void BreedingStallionDetails::setStallionName(const QString& name) {
    m_stallion->setText(name);
}

void BreedingStallionDetails::setNewShare(const QString& season, int share) {
    m_season->setText(season);
    m_shareNum->setText(QString::number(share));
}

void BreedingStallionDetails::onAccept() {
    if (m_holder->text().trimmed().isEmpty()) {
        prompter().info(this, QStringLiteral("A Share Holder must be entered."));
        m_holder->setFocus();
        return;
    }
    StallionShare s;
    s.shareIR = g_BreedingStallionIR;
    s.stallionIR = g_StallionID;
    s.season = m_season->text();
    // The share number comes from the locked box, filled either from the loaded share or by
    // setNewShare.
    s.share = m_shareNum->text().toInt();
    s.holder = m_holder->text();
    s.mareName = m_mareName->text();
    s.mareSire = m_mareSire->text();
    s.mareDam = m_mareDam->text();
    s.owner = m_owner->text();
    s.phone = m_phone->text();
    s.fax = m_fax->text();
    for (QLineEdit* line : m_address) {
        s.postAddress << line->text();
    }
    s.signedContract = m_signed->isChecked();
    s.lastServiceDate = m_lastService;
    s.loaded = m_loaded;
    try {
        SaveStallionShare(m_db, s);
    } catch (const std::exception& e) {
        // On a failed save the dialog stays open with the user's input intact.
        ShowError(this, e);
        return;
    }
    // The key held in s after the save is written back for the caller.
    g_BreedingStallionIR = s.shareIR;
    accept();
}

namespace {

// The older form drops "Signed Contract", so it has five columns against six otherwise; fillRows
// must build its cells in the same order.
QStringList ShareColumns(bool olderForm) {
    QStringList columns = {QStringLiteral("Share No"), QStringLiteral("Share Holder"),
                           QStringLiteral("Mare Name"), QStringLiteral("Owner")};
    if (!olderForm) {
        columns << QStringLiteral("Signed Contract");
    }
    return columns << QStringLiteral("L.S.D");
}

}  // namespace

StallionSharesPage::StallionSharesPage(Database& db, bool olderForm, QWidget* parent)
    : StallionListPage(db, "pageShares", "LVShares", "btnShare", ShareColumns(olderForm),
                       {70, 150, 130, 130, 100}, parent),
      m_olderForm(olderForm) {}

void StallionSharesPage::fillRows() {
    for (const StallionShare& s : ListStallionShares(m_db, m_stallionIR, m_season)) {
        QStringList cells = {ZeroPad5(s.share), s.holder, s.mareName, s.owner};
        if (!m_olderForm) {
            cells << YesNoText(s.signedContract);
        }
        cells << s.lastServiceDate;
        // The row is keyed by shareIR and carries s.listed, which is read back through
        // ListedCurrent when opening or deleting.
        SetListed(m_list->addRow(cells, s.shareIR), s.listed);
    }
}

bool StallionSharesPage::createShares() {
    const std::optional<QString> answer = prompter().input(
        this,
        QStringLiteral("No shares exist for this Stallion. Please enter the number of shares you "
                       "would like to create for this stallion."),
        QStringLiteral("Create Shares"), QString());
    // A cancelled input prompt creates nothing.
    if (!answer) {
        return false;
    }
    const int n = ParseShareCount(*answer);
    // Any answer that parses to zero or below is refused with the invalid-count message.
    if (n <= 0) {
        prompter().info(this, InvalidShareCountMessage());
        return false;
    }
    try {
        CreateStallionShares(m_db, m_stallionIR, m_season, n);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return false;
    }
    return true;
}

void StallionSharesPage::onAdd() {
    int count = 0;
    try {
        count = CountStallionShares(m_db, m_stallionIR, m_season);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    // Bulk creation is offered only in the newer form when there are no shares; the older form, or
    // a stallion that already has shares, goes to addExtraShare, which also handles zero existing
    // shares by numbering the new share 1.
    if (count == 0 && !m_olderForm) {
        createShares();
    } else {
        addExtraShare(count);
    }
    // Reloaded whether or not anything was created.
    reload();
}

void StallionSharesPage::addExtraShare(int count) {
    const QString question =
        m_olderForm
            ? QStringLiteral("Are you sure you want to add and extra share for this stallion?")
            : QStringLiteral("Are you sure you want to add an extra share for this stallion?");
    if (!prompter().yesNo(this, question)) {
        return;
    }
    // The limit is checked after the user confirms; for example, with 12 shares and a limit above
    // 12, the new share is numbered 13.
    if (count >= kMaxShares) {
        prompter().info(this, InvalidShareCountMessage());
        return;
    }
    BreedingStallionDetails details(m_db, this);
    details.g_DetailView = BreedingStallionDetails::kAdd;
    details.g_BreedingStallionIR = 0;
    // InitForm must come before the two setters below, since it clears every box. g_StallionID is
    // set after it, which is fine here because InitForm only replaces it when it loads a share.
    details.InitForm();
    details.setStallionName(m_stallionName);
    details.g_StallionID = m_stallionIR;
    details.setNewShare(m_season, count + 1);
    // The dialog's result is not checked; onAdd reloads the list afterwards in either case.
    prompter().runModal(&details);
}

void StallionSharesPage::onOpen(bool modify) {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectShare);
    if (key <= 0) {
        return;
    }
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        reload();
        return;
    }
    BreedingStallionDetails details(m_db, this);
    details.g_DetailView =
        modify ? BreedingStallionDetails::kModify : BreedingStallionDetails::kView;
    details.g_BreedingStallionIR = key;
    details.InitForm();
    details.setStallionName(m_stallionName);
    prompter().runModal(&details);
    // A view cannot save, so only a modify needs the list refreshed.
    if (modify) {
        reload();
    }
}

void StallionSharesPage::onDelete() {
    const qint64 key = SelectedKeyOrTell(m_list, this, kSelectShare);
    if (key <= 0) {
        return;
    }
    try {
        // The first column holds the zero-padded share number, so a cell such as "00007" reads
        // back as 7.
        const int number = m_list->currentItem()->text(0).toInt();
        // Only the highest-numbered share is deleted; any other is cleared. With 12 shares, share
        // 12 is deleted and share 7 is only cleared.
        const bool last = number >= CountStallionShares(m_db, m_stallionIR, m_season);
        const QString question =
            last ? QStringLiteral(
                       "Are you sure you want to delete this share of the stallion? "
                       "This operation is not reversable!")
                 : QStringLiteral(
                       "Can only delete the last share! Would you like to clear this "
                       "share? This operation is not reversable!");
        // Only a Yes answer acts; No and Cancel leave the share untouched.
        if (prompter().ask(this, question, QStringLiteral("WARNING!"), PromptButtons::YesNoCancel,
                           PromptIcon::Warning) == PromptAnswer::Yes) {
            if (last) {
                DeleteLastShare(m_db, key, ListedCurrent(m_list));
            } else {
                ClearStallionShare(m_db, key, ListedCurrent(m_list));
            }
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // Reloaded after any outcome, including an error.
    reload();
}

}  // namespace kelvo
