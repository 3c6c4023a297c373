#include "common/ui/Fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"

namespace kelvo {

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    m_button = new QToolButton(this);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setToolTip(tr("Calendar"));
    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->addStretch();
    layout->addWidget(m_button);
    setTextMargins(0, 0, m_button->sizeHint().width() + 2, 0);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) +
                    m_button->sizeHint().width() + 16);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        m_button->setObjectName(name + QStringLiteral("Picker"));
    });
}

std::optional<QDate> DateField::date() const {
    return ParseDateText(text());
}

void DateField::setDate(const QDate& date) {
    setText(DateText(date));
}

bool DateField::validate() {
    if (m_inValidate) {
        return true;
    }
    const QString t = text().trimmed();
    if (t.isEmpty() && m_allowEmpty) {
        setText(QString());
        return true;
    }
    if (auto d = ParseDateText(t)) {
        setText(DateText(*d));
        return true;
    }
    m_inValidate = true;
    prompter().info(window(), QStringLiteral("Invalid Date!"));
    m_inValidate = false;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void DateField::pick(const QDate& date) {
    setDate(date);
    emit dateAccepted();
}

void DateField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A message box or the calendar taking the focus is not leaving the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason ||
        m_inValidate) {
        return;
    }
    if (validate()) {
        emit dateAccepted();
    }
}

void DateField::showCalendar() {
    if (isReadOnly() || !isEnabled()) {
        return;
    }
    QMenu menu(this);
    auto* calendar = new QCalendarWidget(&menu);
    calendar->setObjectName(objectName() + QStringLiteral("Calendar"));
    calendar->setSelectedDate(date().value_or(Today()));
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    connect(calendar, &QCalendarWidget::clicked, &menu, [this, &menu](const QDate& d) {
        pick(d);
        menu.close();
    });
    connect(calendar, &QCalendarWidget::activated, &menu, [this, &menu](const QDate& d) {
        pick(d);
        menu.close();
    });
    menu.exec(mapToGlobal(QPoint(0, height())));
}

AmountField::AmountField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double AmountField::value() const {
    return ParseAmount(text());
}

void AmountField::setValue(double value) {
    setText(m_plain ? PlainNumber(value) : FormatAmount(value));
}

void AmountField::reformat() {
    if (m_plain) {
        setText(PlainNumber(ParseAmount(text())));
    } else {
        setText(FormatAmountText(text()));
    }
}

void AmountField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    if (!isReadOnly()) {
        reformat();
        emit amountLeft();
    }
}

}  // namespace kelvo
