/*
 * Builds the two small catalogue dialogs: the activity type (a description plus a one-letter
 * abbreviation) and the pregnancy test result (a description only). Both use FinishCatalogueDialog
 * for the button row, Enter-to-Tab navigation and a fixed size. The caller sets the key field
 * first, then calls InitForm or setDescription, then runs the dialog. On accept, the check runs
 * before the save; a refusal is shown and the dialog stays open. Otherwise the saved key is left
 * in the key field for the caller to reselect.
 */
#include "breeding/ui/BreedingCatalogues.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "breeding/Catalogues.h"
#include "breeding/ui/BreedingWidgets.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

// The "&Accept" / "&Cancel" row under a catalogue dialog's form.
void FinishCatalogueDialog(QDialog* dialog, QFormLayout* form,
                           const std::function<void()>& accept) {
    // AcceptCancelRow fills this pointer through its out-parameter, so the connect below can only
    // come after that call.
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(AcceptCancelRow(dialog, &ok));
    QObject::connect(ok, &QPushButton::clicked, dialog, accept);
    InstallEnterToTab(dialog);
    // The size hint is widened to at least 340 pixels and its height is kept, so a 300x120 hint
    // gives a fixed 340x120 window.
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(340, 0)));
}

}  // namespace

BreedingActivityTypeDetails::BreedingActivityTypeDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingActivityTypeDetails"));
    setWindowTitle(QStringLiteral("Breeding Activity Type Details"));
    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 20);
    m_abbreviation = MakeLineEdit(this, QStringLiteral("txtstrAbbreviation"), 1);
    // The box is sized to two wide characters plus 12 pixels of margin rather than stretching
    // across the form.
    m_abbreviation->setFixedWidth(m_abbreviation->fontMetrics().horizontalAdvance("WW") + 12);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Activity Type"), m_description);
    form->addRow(QStringLiteral("Abbreviation"), m_abbreviation);
    FinishCatalogueDialog(this, form, [this] { onAccept(); });
}

void BreedingActivityTypeDetails::InitForm() {
    m_description->clear();
    m_abbreviation->clear();
    // The stamp is cleared so that a new type, or one whose load fails, keeps no stamp from an
    // earlier use of the dialog.
    m_loaded = {};
    // A key of 0 or less means a new type, and both boxes stay empty.
    if (g_BreedingActivityTypeIR <= 0) {
        return;
    }
    try {
        // When no type exists for the key, the boxes and the stamp stay empty.
        if (const auto type = LoadActivityType(m_db, g_BreedingActivityTypeIR)) {
            m_description->setText(type->description);
            m_abbreviation->setText(type->abbreviation);
            m_loaded = type->loaded;
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void BreedingActivityTypeDetails::onAccept() {
    // The stamp read by InitForm goes with the edited values so the save can compare against it.
    ActivityType type{g_BreedingActivityTypeIR, m_description->text(), m_abbreviation->text(),
                      m_loaded};
    try {
        const QString refusal = CheckActivityType(m_db, type);
        // A non-empty refusal means the type may not be saved; the dialog stays open so the user
        // can correct it.
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        SaveActivityType(m_db, type);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    // Hands the key back to the caller, which reads it after an accepted dialog to select the type
    // in its list.
    g_BreedingActivityTypeIR = type.typeIR;
    accept();
}

BreedingPregnancyTestDetails::BreedingPregnancyTestDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BreedingPregnancyTestDetails"));
    setWindowTitle(QStringLiteral("Breeding Pregnancy Test Details"));
    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 20);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Pregnancy Test"), m_description);
    FinishCatalogueDialog(this, form, [this] { onAccept(); });
}

void BreedingPregnancyTestDetails::setDescription(const QString& text) {
    m_description->setText(text);
    // A stamp is built from the key and the listed text only for an existing result, so the key
    // must be set before this call; a new result gets an empty stamp.
    m_shown = g_BreedingPregnancyTestIR > 0 ? ShownPregnancyTest(g_BreedingPregnancyTestIR, text)
                                            : RecordStamp();
}

void BreedingPregnancyTestDetails::onAccept() {
    const QString name = m_description->text();
    try {
        const QString refusal = CheckPregnancyTest(m_db, g_BreedingPregnancyTestIR, name);
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        // The key returned by the save replaces the field, so after an add the caller finds the
        // new result's key here.
        g_BreedingPregnancyTestIR =
            SavePregnancyTest(m_db, g_BreedingPregnancyTestIR, name, m_shown);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
