#pragma once
// Every message box and input box of the program goes through the current
// Prompter. The program installs QtPrompter; tests install ScriptedPrompter,
// which answers from a script and records what was asked.

#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class QDialog;

namespace kelvo {

enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// The title a message box gets when the caller names none.
inline const char* const kDefaultPromptTitle = "Kelvo 2011";

struct PromptRecord {
    QString text;
    QString title;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    bool isInput = false;
};

class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(QWidget* parent, const QString& text, const QString& title,
                             PromptButtons buttons, PromptIcon icon) = 0;
    // An input box; no value on Cancel.
    virtual std::optional<QString> input(QWidget* parent, const QString& prompt,
                                         const QString& title, const QString& initial) = 0;
    // Runs a modal dialog and returns its result (QDialog::Accepted / Rejected).
    virtual int runModal(QDialog* dialog);
    // A file dialog: open (existing files only) or save. No value on Cancel.
    virtual std::optional<QString> chooseFile(QWidget* parent, const QString& title,
                                              const QString& folder, const QString& filter,
                                              bool save = false);
    // A folder dialog. No value on Cancel.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title,
                                                const QString& folder);

    // Conveniences.
    void info(QWidget* parent, const QString& text, const QString& title = kDefaultPromptTitle,
              PromptIcon icon = PromptIcon::None) {
        ask(parent, text, title, PromptButtons::Ok, icon);
    }
    bool yesNo(QWidget* parent, const QString& text, const QString& title = kDefaultPromptTitle,
               PromptIcon icon = PromptIcon::Question) {
        return ask(parent, text, title, PromptButtons::YesNo, icon) == PromptAnswer::Yes;
    }
    bool okCancel(QWidget* parent, const QString& text, const QString& title = kDefaultPromptTitle,
                  PromptIcon icon = PromptIcon::None) {
        return ask(parent, text, title, PromptButtons::OkCancel, icon) == PromptAnswer::Ok;
    }
};

// The installed prompter (a QtPrompter unless something else was installed).
Prompter& prompter();
// Installs p (not owned); nullptr restores the default.
void installPrompter(Prompter* p);

// The usual report of an unexpected failure: "Error: <number> - <description>".
// A save refused because another computer changed or deleted the record
// (RecordChangedError) shows that message alone. A COMMIT whose answer was
// lost with the connection (CommitAnswerLost) is looked up after reconnecting,
// and the message tells whether the entry was stored.
void ShowError(QWidget* parent, const std::exception& e);

// Real message boxes.
class QtPrompter : public Prompter {
  public:
    PromptAnswer ask(QWidget* parent, const QString& text, const QString& title,
                     PromptButtons buttons, PromptIcon icon) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& initial) override;
};

// For tests: answers come from queues; every prompt is recorded. A message
// asked with no scripted answer gets the first button's answer (Ok or Yes)
// and is counted in unscripted().
class ScriptedPrompter : public Prompter {
  public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void queueAnswer(PromptAnswer a) { m_answers.push_back(a); }
    void queueInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    // Handlers for modal dialogs, used in order; each gets the dialog after it
    // is filled and returns its result. Without one, the dialog is rejected.
    void queueModal(std::function<int(QDialog*)> handler) {
        m_modals.push_back(std::move(handler));
    }
    // Answers of file and folder dialogs, in order (no value = Cancel).
    void queueFile(std::optional<QString> path) { m_files.push_back(std::move(path)); }

    PromptAnswer ask(QWidget* parent, const QString& text, const QString& title,
                     PromptButtons buttons, PromptIcon icon) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& initial) override;
    int runModal(QDialog* dialog) override;
    std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter, bool save) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title,
                                        const QString& folder) override;

    const std::vector<PromptRecord>& records() const { return m_records; }
    QStringList texts() const;
    QString lastText() const { return m_records.empty() ? QString() : m_records.back().text; }
    // The last message shown; an empty record when none was.
    const PromptRecord& last() const {
        static const PromptRecord none;
        return m_records.empty() ? none : m_records.back();
    }
    void clear() { m_records.clear(); }
    int unscripted() const { return m_unscripted; }
    size_t pendingAnswers() const { return m_answers.size(); }
    size_t pendingModals() const { return m_modals.size(); }

  private:
    std::deque<PromptAnswer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<std::function<int(QDialog*)>> m_modals;
    std::deque<std::optional<QString>> m_files;
    std::vector<PromptRecord> m_records;
    int m_unscripted = 0;
};

}  // namespace kelvo
