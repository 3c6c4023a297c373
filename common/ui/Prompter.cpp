/*
 * Holds the installed prompter behind prompter(), with a QtPrompter made on first use as the
 * fallback. The base class runs modal dialogs and the file and folder dialogs. ShowError turns an
 * exception into one message, chosen by its type. QtPrompter maps the prompt enums to a
 * QMessageBox. ScriptedPrompter answers from its queues in order and records each message and
 * input box before answering.
 */
#include "common/ui/Prompter.h"

#include <QDialog>
#include <QFileDialog>

#include <QInputDialog>
#include <QMessageBox>
#include "common/Refused.h"
#include "db/Database.h"
#include "db/RecordStamp.h"

namespace kelvo {

namespace {
// Not owned; null means the default prompter is used.
Prompter* g_installed = nullptr;

// A function-local static, made on the first call and shared by every later call.
QtPrompter& defaultPrompter() {
    static QtPrompter p;
    return p;
}
}  // namespace

// The pointer is read on every call, so installing or removing a prompter takes effect at once.
Prompter& prompter() {
    return g_installed ? *g_installed : defaultPrompter();
}

void installPrompter(Prompter* p) {
    g_installed = p;
}

int Prompter::runModal(QDialog* dialog) {
    return dialog->exec();
}

std::optional<QString> Prompter::chooseFile(QWidget* parent, const QString& title,
                                            const QString& folder, const QString& filter,
                                            bool save) {
    const QString path = save ? QFileDialog::getSaveFileName(parent, title, folder, filter)
                              : QFileDialog::getOpenFileName(parent, title, folder, filter);
    // Both dialogs return an empty string on Cancel, which becomes no value.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> Prompter::chooseFolder(QWidget* parent, const QString& title,
                                              const QString& folder) {
    const QString path = QFileDialog::getExistingDirectory(parent, title, folder);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

void ShowError(QWidget* parent, const std::exception& e) {
    // The casts are tried in order and the first match decides; an exception of none of these
    // types falls to the last branch, with what() read as UTF-8.
    if (const auto* refused = dynamic_cast<const RefusedError*>(&e)) {
        prompter().info(parent, refused->text());
    } else if (const auto* changed = dynamic_cast<const RecordChangedError*>(&e)) {
        // Not a fault: another computer got there first.
        prompter().info(parent, changed->text(), kDefaultPromptTitle, PromptIcon::Warning);
    } else if (const auto* lost = dynamic_cast<const CommitAnswerLost*>(&e)) {
        // The connection dropped while the work was committed: found out,
        // never guessed, so a stored entry is not entered twice.
        const CommitOutcome outcome = SettleLostCommit(*lost);
        // Warning when the lookup found the entry stored, Critical for any other outcome.
        prompter().info(
            parent, LostAnswerText(outcome, QStringLiteral("the entry")), kDefaultPromptTitle,
            outcome == CommitOutcome::Stored ? PromptIcon::Warning : PromptIcon::Critical);
    } else if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        prompter().info(parent,
                        QStringLiteral("Error: %1 - %2").arg(db->nativeCode(), db->description()));
    } else {
        prompter().info(parent, QStringLiteral("Error: %1").arg(QString::fromUtf8(e.what())));
    }
}

PromptAnswer QtPrompter::ask(QWidget* parent, const QString& text, const QString& title,
                             PromptButtons buttons, PromptIcon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // Each PromptIcon maps to the QMessageBox icon of the same name.
    switch (icon) {
        case PromptIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case PromptIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case PromptIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case PromptIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case PromptIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case PromptButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Ok, Yes and No map straight across; Cancel, and any other result of exec, become Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        default:
            return PromptAnswer::Cancel;
    }
}

std::optional<QString> QtPrompter::input(QWidget* parent, const QString& prompt,
                                         const QString& title, const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    // ok is false only on Cancel; accepting an empty field still returns a value, the empty
    // string.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

ScriptedPrompter::ScriptedPrompter() {
    // Constructing installs it, so a test needs only a local ScriptedPrompter.
    installPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    // Uninstalls only while still current, so a prompter installed later stays; afterwards the
    // default applies, not any prompter installed earlier.
    if (&prompter() == this) {
        installPrompter(nullptr);
    }
}

PromptAnswer ScriptedPrompter::ask(QWidget*, const QString& text, const QString& title,
                                   PromptButtons buttons, PromptIcon icon) {
    // Recorded before answering, so records() also lists prompts answered from the queue.
    m_records.push_back({text, title, buttons, icon, false});
    if (!m_answers.empty()) {
        const PromptAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // A plain Ok message needs no choice and is not counted; every other button set without a
    // queued answer is.
    if (buttons != PromptButtons::Ok) {
        ++m_unscripted;
    }
    // OkCancel gives Ok; YesNo and YesNoCancel give Yes.
    return (buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel) ? PromptAnswer::Ok
                                                                                : PromptAnswer::Yes;
}

std::optional<QString> ScriptedPrompter::input(QWidget*, const QString& prompt,
                                               const QString& title, const QString&) {
    // Recorded as an OkCancel input with no icon; the initial text is ignored.
    m_records.push_back({prompt, title, PromptButtons::OkCancel, PromptIcon::None, true});
    if (m_inputs.empty()) {
        ++m_unscripted;
        return std::nullopt;
    }
    auto v = m_inputs.front();
    m_inputs.pop_front();
    return v;
}

int ScriptedPrompter::runModal(QDialog* dialog) {
    if (m_modals.empty()) {
        ++m_unscripted;
        // With no handler queued the dialog is never shown and counts as rejected.
        return QDialog::Rejected;
    }
    auto handler = std::move(m_modals.front());
    m_modals.pop_front();
    return handler(dialog);
}

std::optional<QString> ScriptedPrompter::chooseFile(QWidget*, const QString&, const QString&,
                                                    const QString&, bool) {
    if (m_files.empty()) {
        ++m_unscripted;
        return std::nullopt;
    }
    auto v = m_files.front();
    m_files.pop_front();
    return v;
}

std::optional<QString> ScriptedPrompter::chooseFolder(QWidget* parent, const QString& title,
                                                      const QString& folder) {
    // Folder dialogs take from the same queue as file dialogs, so queueFile answers both in the
    // order they are asked.
    return chooseFile(parent, title, folder, QString(), false);
}

// The texts of all records, input prompts included, in the order they were asked; clear() empties
// them.
QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& r : m_records) {
        out << r.text;
    }
    return out;
}

}  // namespace kelvo
