/*
 * One dialog class edits both kinds of season entry, activities and pregnancy tests. The kind
 * given to the constructor picks the object names, labels, type catalogue and messages, and two
 * subclasses fix that kind. The caller sets g_BreedingIR, key() and g_DetailView, then calls
 * InitForm. InitForm shows the season heading, loads the entry when the key is positive, and fills
 * the type list. Add and Modify open the matching catalogue dialog and refill the list. Accept
 * checks the type and the date, saves with the stamp that was read, and writes the saved key back
 * into key().
 */
#include "breeding/ui/BreedingEntryDetails.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "breeding/Catalogues.h"
#include "breeding/ui/BreedingCatalogues.h"
#include "breeding/ui/BreedingWidgets.h"
#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

bool IsActivity(SeasonEntryKind kind) {
    return kind == SeasonEntryKind::Activity;
}

}  // namespace

BreedingEntryDetails::BreedingEntryDetails(Database& db, SeasonEntryKind kind, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(kind) {
    const bool activity = IsActivity(kind);
    setObjectName(activity ? QStringLiteral("BreedingActivityDetails")
                           : QStringLiteral("BreedingPregnancyDetails"));
    setWindowTitle(activity ? QStringLiteral("Breeding Activity Details")
                            : QStringLiteral("Breeding Pregnancy Details"));
    // Season, mare and stallion are only shown for context; InitForm fills them from the season
    // heading.
    m_season = LockedField(this, "txtSeason");
    m_mare = LockedField(this, "txtMare");
    m_stallion = LockedField(this, "txtStallion");
    m_type = new QComboBox(this);
    m_type->setObjectName(activity ? QStringLiteral("cmbBreedingActivity")
                                   : QStringLiteral("cmbPregnancyTest"));
    m_type->setMinimumContentsLength(20);
    QPushButton* typeAdd = MakeButton(this, "btnTypeAdd", QStringLiteral("Add"));
    QPushButton* typeModify = MakeButton(this, "btnTypeModify", QStringLiteral("Modify"));
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type, 1);
    typeRow->addWidget(typeAdd);
    typeRow->addWidget(typeModify);
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    // The date may not be left empty; onAccept checks it through validate before anything is
    // saved.
    m_date->setAllowEmpty(false);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtmemNotes"));
    // Tab moves to the next field instead of being typed into the notes, which keeps keyboard
    // navigation through the form working.
    m_notes->setTabChangesFocus(true);
    // The notes box is fixed at five text lines plus 12 pixels.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 5 + 12);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Season"), m_season);
    form->addRow(QStringLiteral("Name of Mare"), m_mare);
    form->addRow(QStringLiteral("Name of Stallion"), m_stallion);
    form->addRow(activity ? QStringLiteral("Breeding Activity") : QStringLiteral("Pregnancy Test"),
                 typeRow);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Notes"), m_notes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(AcceptCancelRow(this, &m_accept));
    setMinimumWidth(460);

    connect(typeAdd, &QPushButton::clicked, this, [this] { onType(true); });
    connect(typeModify, &QPushButton::clicked, this, [this] { onType(false); });
    // Accept does not close the dialog directly; onAccept closes it only after a successful save.
    connect(m_accept, &QPushButton::clicked, this, &BreedingEntryDetails::onAccept);
    InstallEnterToTab(this);
}

void BreedingEntryDetails::fillTypes(qint64 selectKey) {
    // The kind decides which catalogue fills the list, and selectKey picks the entry to show as
    // selected.
    FillKeyedCombo(m_type, IsActivity(m_kind) ? ListActivityTypes(m_db) : ListPregnancyTests(m_db),
                   selectKey);
}

void BreedingEntryDetails::InitForm() {
    m_notes->clear();
    // A new entry defaults to today's date; a loaded entry's date replaces it below.
    m_date->setDate(Today());
    qint64 type = 0;
    m_loaded = {};
    try {
        const SeasonHeading heading = LoadSeasonHeading(m_db, g_BreedingIR);
        m_season->setText(heading.season);
        m_mare->setText(heading.mare);
        m_stallion->setText(heading.stallion);
        // A key of 0 or less is a new entry. A key with no stored entry leaves the defaults, type
        // 0 and an empty stamp.
        if (key() > 0) {
            if (const auto entry = LoadSeasonEntry(m_db, m_kind, key())) {
                type = entry->typeIR;
                m_date->setText(entry->date);
                m_notes->setPlainText(entry->notes);
                m_loaded = entry->loaded;
            }
        }
        // The list is filled after the load so the entry's own type can be selected.
        fillTypes(type);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // View mode hides Accept and locks the date, notes and type list. This runs even when the load
    // above failed.
    const bool view = g_DetailView == kView;
    m_accept->setVisible(!view);
    m_date->setReadOnly(view);
    m_notes->setReadOnly(view);
    m_type->setEnabled(!view);
    m_type->setFocus();
}

void BreedingEntryDetails::onType(bool add) {
    const qint64 shown = ComboKey(m_type);
    qint64 chosen = shown;
    if (IsActivity(m_kind)) {
        BreedingActivityTypeDetails details(m_db, this);
        // Modify opens the type currently shown, while Add starts from key 0. With an empty list,
        // Modify also gets 0, which InitForm treats as a new type.
        details.g_BreedingActivityTypeIR = add ? 0 : shown;
        details.InitForm();
        if (prompter().runModal(&details) == QDialog::Accepted) {
            chosen = details.g_BreedingActivityTypeIR;
        }
    } else {
        // Unlike the activity path, the pregnancy test path opens nothing for Modify when no
        // result is selected.
        if (!add && shown <= 0) {
            return;  // nothing to modify in an empty list
        }
        BreedingPregnancyTestDetails details(m_db, this);
        details.g_BreedingPregnancyTestIR = add ? 0 : shown;
        // The rename stamp is built from the text the list shows, so the result's current
        // description must be passed in here.
        details.setDescription(add ? QString() : m_type->currentText());
        // After a cancel, chosen stays the shown key, so the refill keeps the current selection.
        if (prompter().runModal(&details) == QDialog::Accepted) {
            chosen = details.g_BreedingPregnancyTestIR;
        }
    }
    try {
        // The list is refilled even after a cancel, so it picks up any change the catalogue dialog
        // saved.
        fillTypes(chosen);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void BreedingEntryDetails::onAccept() {
    // The type is checked before the date, so a missing type is reported first.
    if (ComboKey(m_type) <= 0) {
        prompter().info(this, IsActivity(m_kind)
                                  ? QStringLiteral("Breeding Activity Type must be selected.")
                                  : QStringLiteral("Breeding Pregnancy Test must be selected."));
        return;
    }
    if (!m_date->validate()) {
        return;
    }
    SeasonEntry entry;
    entry.entryIR = key();
    entry.breedingIR = g_BreedingIR;
    entry.typeIR = ComboKey(m_type);
    entry.date = m_date->text();
    entry.notes = m_notes->toPlainText();
    // The stamp read by InitForm travels with the entry into the save.
    entry.loaded = m_loaded;
    try {
        SaveSeasonEntry(m_db, m_kind, entry);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    // The saved key is written back so the caller can find the entry just added or changed.
    key() = entry.entryIR;
    accept();
}

// Each subclass only fixes the kind; all of the behaviour lives in BreedingEntryDetails.
BreedingActivityDetails::BreedingActivityDetails(Database& db, QWidget* parent)
    : BreedingEntryDetails(db, SeasonEntryKind::Activity, parent) {}

BreedingPregnancyDetails::BreedingPregnancyDetails(Database& db, QWidget* parent)
    : BreedingEntryDetails(db, SeasonEntryKind::Pregnancy, parent) {}

}  // namespace kelvo
