/*
 * Holds helpers shared by the report console windows, and the ReportOptionConsole widget itself.
 * The widget shows its report options as radio buttons in one group box and passes the index of
 * the chosen one to onNext when Next is pressed. The helpers name option widgets after their
 * captions, close a console on Escape through CloseChildWindow, set up required date fields with
 * their picker buttons, and add non-default buttons to a row.
 */
#include "reports/ui/ReportOptionConsole.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/WindowRegistry.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

// Every character that is not a letter or digit, spaces and punctuation included, is dropped:
// "Owners' List" gives "optOwnersList", and an empty caption gives just "opt".
QString ReportOptionObjectName(const QString& caption) {
    QString name = QStringLiteral("opt");
    for (const QChar c : caption) {
        if (c.isLetterOrNumber()) {
            name += c;
        }
    }
    return name;
}

// Returns false for any other key, so the caller passes the event on to its base class.
bool CloseConsoleOnEscape(QWidget* console, QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        return false;
    }
    CloseChildWindow(console);
    return true;
}

void SetUpConsoleDate(DateField* field, const char* name, const QDate& start) {
    field->setObjectName(QLatin1String(name));
    field->pickerButton()->setObjectName(QLatin1String(name) + QStringLiteral("Picker"));
    field->setMaxLength(10);
    field->setAllowEmpty(false);
    // Sized for 11 characters, one more than the 10 allowed, then capped at that minimum width so
    // the field does not grow with the layout.
    SizeForCharacters(field, 11);
    field->setMaximumWidth(field->minimumWidth());
    field->setDate(start);
}

QPushButton* AddConsoleButton(QWidget* console, QBoxLayout* row, const char* name,
                              const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), console);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The radio buttons share the group box as parent, so Qt's auto-exclusivity keeps at most one of
// them checked.
ReportOptionConsole::ReportOptionConsole(
    const QString& objectName, const QString& title,
    const std::vector<std::pair<const char*, QString>>& options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    auto* box = new QGroupBox(tr("Reports"), this);
    auto* column = new QVBoxLayout(box);
    for (const auto& [name, caption] : options) {
        auto* option = new QRadioButton(caption, box);
        option->setObjectName(QLatin1String(name));
        column->addWidget(option);
        m_options << option;
    }
    if (!m_options.isEmpty()) {
        m_options.first()->setChecked(true);
    }
    QPushButton* nextButton = MakeButton(this, "btnNext", tr("&Next"));
    QPushButton* close = MakeButton(this, "btnClose", tr("&Close"));
    nextButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nextButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    connect(nextButton, &QPushButton::clicked, this, &ReportOptionConsole::next);
    connect(close, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
    // Enter on the chosen option goes on to Next; the focus opens on it.
    InstallEnterToTab(this);
    if (!m_options.isEmpty()) {
        m_options.first()->setFocus(Qt::OtherFocusReason);
    }
}

// Falls back to 0 when nothing is checked, including a console with no options, so onNext still
// receives 0.
int ReportOptionConsole::chosenOption() const {
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

// An index out of range is ignored and leaves the current choice unchanged.
void ReportOptionConsole::chooseOption(int index) {
    if (index >= 0 && index < m_options.size()) {
        m_options[index]->setChecked(true);
    }
}

// Does nothing when onNext has not been set.
void ReportOptionConsole::next() {
    if (onNext) {
        onNext(chosenOption());
    }
}

void ReportOptionConsole::keyPressEvent(QKeyEvent* event) {
    if (!CloseConsoleOnEscape(this, event)) {
        QWidget::keyPressEvent(event);
    }
}

}  // namespace kelvo
