/*
 * Colour and Gender share LookUpDetails, which reaches the subclass's key member through the
 * virtual key(); Track has its own dialog with a description and a one-letter code. Each dialog
 * checks before it saves, writes the saved key back into its key member and then accepts. A
 * refusal is shown as information and an exception through ShowError, and in both cases the dialog
 * stays open. The stamp passed to the save comes from setDescription for colours and genders and
 * from LoadTrackCode for tracks.
 */
#include "masterdata/ui/LookUpDetails.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {

// "&Accept" and "&Cancel" under a form.
void LayOut(QDialog* dialog, QFormLayout* form, QPushButton** accept) {
    *accept = MakeButton(dialog, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(dialog, "btnCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes its size from its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only Cancel is wired here; Accept goes back to the caller, which connects its own handler.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

LookUpDetails::LookUpDetails(Database& db, LookUpList list, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(list) {
    // Any list other than Colour is treated as Gender.
    const bool colour = list == LookUpList::Colour;
    const QString caption = colour ? QStringLiteral("Colour") : QStringLiteral("Gender");
    setObjectName(colour ? QStringLiteral("ColourDetails") : QStringLiteral("GenderDetails"));
    setWindowTitle(caption);
    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), colour ? 20 : 10);
    m_description->setMinimumWidth(200);
    auto* form = new QFormLayout;
    form->addRow(caption, m_description);
    QPushButton* accept = nullptr;
    LayOut(this, form, &accept);
    connect(accept, &QPushButton::clicked, this, &LookUpDetails::onAccept);
    InstallEnterToTab(this);
}

void LookUpDetails::setDescription(const QString& text) {
    m_description->setText(text);
    // Builds the stamp from the current key and the shown text, so the key must be set before this
    // call.
    m_loaded = ShownLookUp(m_list, key(), text);
}

void LookUpDetails::onAccept() {
    try {
        // The check and the save both sit in the try, so a database error in either shows through
        // ShowError and keeps the dialog open.
        const QString refusal = CheckColourOrGender(m_db, m_list, m_description->text());
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        // key() is a reference to g_ColourIR or g_GenderIR, so after an add that member holds the
        // new entry's key.
        key() = SaveColourOrGender(m_db, m_list, key(), m_description->text(), m_loaded);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

ColourDetails::ColourDetails(Database& db, QWidget* parent)
    : LookUpDetails(db, LookUpList::Colour, parent) {}

GenderDetails::GenderDetails(Database& db, QWidget* parent)
    : LookUpDetails(db, LookUpList::Gender, parent) {}

TrackDetails::TrackDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TrackDetails"));
    setWindowTitle(QStringLiteral("Track"));
    m_description = MakeLineEdit(this, QStringLiteral("txtstrDescription"), 10);
    m_description->setMinimumWidth(160);
    m_code = MakeLineEdit(this, QStringLiteral("txtstrCode"), 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Track"), m_description);
    form->addRow(QStringLiteral("Track Code"), m_code);
    QPushButton* accept = nullptr;
    LayOut(this, form, &accept);
    connect(accept, &QPushButton::clicked, this, &TrackDetails::onAccept);
    InstallEnterToTab(this);
}

void TrackDetails::LoadTrackCode() {
    // Clears the fields and the stamp first, so an earlier load or a failed load leaves no stale
    // values.
    m_description->clear();
    m_code->clear();
    m_loaded = {};
    // A key of 0 or below means an add, which starts from empty fields.
    if (g_TrackIR <= 0) {
        return;
    }
    try {
        const LookUpEntry track = LoadTrack(m_db, g_TrackIR);
        m_description->setText(track.description);
        m_code->setText(track.code);
        m_loaded = track.loaded;
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TrackDetails::onAccept() {
    try {
        // Only the description is checked; the code goes to SaveTrack as typed.
        const QString refusal = CheckTrack(m_db, g_TrackIR, m_description->text());
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        // After an add, g_TrackIR holds the new track's key.
        g_TrackIR = SaveTrack(m_db, g_TrackIR, m_description->text(), m_code->text(), m_loaded);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
