/*
 * A two-box hours:minutes editor. Each box checks its range when focus leaves it, and validate
 * runs both checks for a caller about to save. text always returns two two-digit numbers, and an
 * empty box reads as 00. m_inCheck stops a check from starting again while its own error message
 * is showing.
 */
#include "breeding/ui/TimeBoxes.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"

namespace kelvo {

namespace {

QLineEdit* MakeBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(2);
    // The validator allows up to two digits, so values such as 99 can be typed; hoursLeft and
    // minutesLeft check the real range.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), box));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

int BoxValue(const QLineEdit* box) {
    // Empty or blank text reads as 0.
    return box->text().trimmed().toInt();
}

QString TwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

TimeBoxes::TimeBoxes(const QString& prefix, QWidget* parent) : QWidget(parent) {
    m_hours = MakeBox(this, prefix + QStringLiteral("Hours"));
    m_minutes = MakeBox(this, prefix + QStringLiteral("Minutes"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hours);
    layout->addWidget(new QLabel(QStringLiteral(":"), this));
    layout->addWidget(m_minutes);
    layout->addStretch();
    setFocusProxy(m_hours);
    m_hours->installEventFilter(this);
    m_minutes->installEventFilter(this);
    InstallBackspaceToShiftTab(m_minutes);
}

QString TimeBoxes::text() const {
    // For example, boxes holding 7 and 5 give "07:05".
    return TwoDigits(BoxValue(m_hours)) + QLatin1Char(':') + TwoDigits(BoxValue(m_minutes));
}

void TimeBoxes::setText(const QString& time) {
    const QString t = time.trimmed();
    // Expects an hh:mm form: "09:30" puts 09 and 30 in the boxes; a text of two characters or
    // fewer goes entirely into hours and leaves minutes empty.
    m_hours->setText(t.size() > 2 ? t.left(2) : t);
    m_minutes->setText(t.size() > 4 ? t.right(2) : QString());
}

void TimeBoxes::setTime(int hours, int minutes) {
    m_hours->setText(TwoDigits(hours));
    m_minutes->setText(TwoDigits(minutes));
}

void TimeBoxes::setReadOnly(bool readOnly) {
    m_hours->setReadOnly(readOnly);
    m_minutes->setReadOnly(readOnly);
}

bool TimeBoxes::hoursLeft() {
    // An empty box passes and stays empty; a valid value is padded, so 7 becomes 07.
    if (BoxValue(m_hours) <= 23) {
        if (!m_hours->text().isEmpty()) {
            m_hours->setText(TwoDigits(BoxValue(m_hours)));
        }
        return true;
    }
    // The flag stops the focus change caused by the message from running this check again through
    // eventFilter.
    m_inCheck = true;
    prompter().info(window(), QStringLiteral("Invalid Hours in Time!"));
    m_inCheck = false;
    m_hours->setFocus(Qt::OtherFocusReason);
    m_hours->selectAll();
    return false;
}

bool TimeBoxes::minutesLeft() {
    if (BoxValue(m_minutes) <= 59) {
        if (!m_minutes->text().isEmpty()) {
            m_minutes->setText(TwoDigits(BoxValue(m_minutes)));
        }
        return true;
    }
    m_inCheck = true;
    prompter().info(window(), QStringLiteral("Invalid Minutes in Time!"));
    m_inCheck = false;
    m_minutes->setFocus(Qt::OtherFocusReason);
    m_minutes->selectAll();
    return false;
}

// Hours are checked first; if they fail, minutes are not checked, so at most one message is shown.
bool TimeBoxes::validate() {
    return hoursLeft() && minutesLeft();
}

bool TimeBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_inCheck) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a popup or to window activation is ignored, so opening a menu or switching
        // windows shows no message.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == m_hours) {
                hoursLeft();
            } else if (watched == m_minutes) {
                minutesLeft();
            }
        }
    }
    // The event still goes on to the box after the check.
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvo
