/*
 * Edits one share: owner, percentage and charge flag. InitForm puts in defaults, overwrites them
 * from the stored share when g_HorseOwnerIR is above 0, and then fills the owner list with that
 * share's owner selected. "&Add New Owner" runs OwnerDetails and refills the list. On accept the
 * typed percentage is normalised, checked by CheckShare together with the raw text, and saved with
 * the stamp from loading. A refusal or a failed save leaves the dialog open.
 */
#include "masterdata/ui/HorseOwnersDetails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "masterdata/FieldRules.h"
#include "masterdata/Partnerships.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/OwnerDetails.h"

namespace kelvo {

HorseOwnersDetails::HorseOwnersDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseOwnersDetails"));
    setWindowTitle(QStringLiteral("Horse Partnership Details"));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("cmbOwner"));
    m_owner->setMinimumWidth(240);
    QPushButton* addOwner = MakeButton(this, "btnAddNewOwner", QStringLiteral("&Add New Owner"));
    m_percentage = MakeLineEdit(this, QStringLiteral("txtdblPercentage"), 15);
    m_charge = new QCheckBox(QStringLiteral("Charge ?"), this);
    m_charge->setObjectName(QStringLiteral("chkbCharge"));
    QPushButton* accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));

    auto* ownerRow = new QHBoxLayout;
    ownerRow->addWidget(m_owner, 1);
    ownerRow->addWidget(addOwner);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Owner"), ownerRow);
    form->addRow(QStringLiteral("Percentage"), m_percentage);
    form->addRow(m_charge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(addOwner, &QPushButton::clicked, this, &HorseOwnersDetails::onAddNewOwner);
    // Normalises the text whenever the field is left or Enter is pressed in it.
    connect(m_percentage, &QLineEdit::editingFinished, this, &HorseOwnersDetails::percentageLeft);
    connect(accept, &QPushButton::clicked, this, &HorseOwnersDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next field instead of pressing a button.
    InstallEnterToTab(this);
}

void HorseOwnersDetails::InitForm() {
    qint64 ownerIR = 0;
    // Defaults for a new share: 0 percent, charge on, and an empty stamp.
    m_percentage->setText(QStringLiteral("0"));
    m_charge->setChecked(true);
    m_loaded = {};
    if (g_HorseOwnerIR > 0) {
        try {
            // When no share is found under the key, the defaults stay and no owner is preselected.
            if (const std::optional<Share> s = LoadShare(m_db, g_HorseOwnerIR)) {
                m_loaded = s->loaded;
                ownerIR = s->ownerIR;
                m_percentage->setText(NumberText(s->percentage));
                m_charge->setChecked(s->charge);
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    }
    // Runs even after a failed load, so the owner list is always filled.
    fillOwners(ownerIR);
}

void HorseOwnersDetails::fillOwners(qint64 selectKey) {
    std::vector<std::pair<qint64, QString>> entries;
    try {
        for (const OwnerChoice& c : OwnerChoices(m_db)) {
            entries.emplace_back(c.ownerIR, c.caption);
        }
    } catch (const std::exception& e) {
        // Owners gathered before the failure are still offered.
        ShowError(this, e);
    }
    FillKeyedCombo(m_owner, entries, selectKey);
}

void HorseOwnersDetails::percentageLeft() {
    m_percentage->setText(PercentageText(m_percentage->text()));
}

void HorseOwnersDetails::onAddNewOwner() {
    // Kept so that cancelling the new owner leaves the same owner selected.
    const qint64 shown = ComboKey(m_owner);
    OwnerDetails owner(m_db, this);
    owner.g_DetailView = OwnerDetails::kAdd;
    // Started at 0, g_OwnerIR is read back after the modal run; a value above 0 selects that
    // owner, otherwise the earlier selection returns.
    owner.g_OwnerIR = 0;
    owner.InitForm();
    prompter().runModal(&owner);
    // The new owner is the one the user means to choose.
    fillOwners(owner.g_OwnerIR > 0 ? owner.g_OwnerIR : shown);
}

void HorseOwnersDetails::onAccept() {
    // The raw text is kept before normalising so CheckShare can judge what was typed.
    const QString typed = m_percentage->text();
    // Blank text is not normalised and counts as 0.0, e.g. "  " gives 0.0; CheckShare still gets
    // the blank text to decide on.
    if (!typed.trimmed().isEmpty()) {
        percentageLeft();
    }
    Share s;
    s.horseOwnerIR = g_HorseOwnerIR;
    s.horseIR = g_HorseIR;
    s.ownerIR = ComboKey(m_owner);
    s.percentage = typed.trimmed().isEmpty() ? 0.0 : PercentageValue(m_percentage->text());
    s.charge = m_charge->isChecked();
    s.loaded = m_loaded;
    const QString refusal = CheckShare(s, typed);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    try {
        // After an add this holds the new share's key.
        g_HorseOwnerIR = SaveShare(m_db, s);
    } catch (const std::exception& e) {
        ShowError(this, e);
        // Stays open so the entries are not lost.
        return;
    }
    accept();
}

}  // namespace kelvo
