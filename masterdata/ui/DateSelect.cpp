/*
 * Dialog that asks for the date a newly added horse arrived, starting at today with an empty date
 * not allowed. OK, or Escape, validates the date, logs it through LogMovement for the horse in
 * g_HorseID, and closes the dialog only when that succeeds.
 */
#include "masterdata/ui/DateSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "masterdata/Arrivals.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

DateSelect::DateSelect(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("DateSelect"));
    setWindowTitle(QStringLiteral("Select Arrival Date"));
    m_date = new DateField(this);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_date->setDate(Today());
    QPushButton* ok = MakeButton(this, "btnOK", QStringLiteral("&OK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Date"), this));
    row->addWidget(m_date);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &DateSelect::onOK);
    // Escape answers "&OK" as well.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &DateSelect::onOK);
}

void DateSelect::onOK() {
    if (!m_date->validate()) {
        // An invalid date keeps the dialog open with nothing logged.
        return;
    }
    try {
        // g_HorseID must be set by the caller before the dialog is shown; it is read only here.
        LogMovement(m_db, g_HorseID, m_date->text(), true);
    } catch (const std::exception& e) {
        ShowError(this, e);
        // On failure the error is shown and the dialog stays open so the date can be changed.
        return;
    }
    accept();
}

}  // namespace kelvo
