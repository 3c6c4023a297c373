#include "reports/ui/ReportOptionConsole.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/ui/EnterNavigation.h"
#include "masterdata/ui/FormHelpers.h"

namespace kelvo {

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
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    // Enter on the chosen option goes on to Next; the focus opens on it.
    InstallEnterToTab(this);
    if (!m_options.isEmpty()) {
        m_options.first()->setFocus(Qt::OtherFocusReason);
    }
}

int ReportOptionConsole::chosenOption() const {
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

void ReportOptionConsole::chooseOption(int index) {
    if (index >= 0 && index < m_options.size()) {
        m_options[index]->setChecked(true);
    }
}

void ReportOptionConsole::next() {
    if (onNext) {
        onNext(chosenOption());
    }
}

void ReportOptionConsole::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        window()->close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kelvo
