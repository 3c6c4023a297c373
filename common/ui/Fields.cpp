/*
 * Provides the date and amount line edits and helpers that make fields read-only or a whole dialog
 * view-only. DateField parses and rewrites its text on focus-out and offers a calendar in a menu;
 * AmountField reads its text as cents and reformats it on focus-out. Both skip their focus-out
 * work for popups and window switches and report refusals through prompter(), putting the focus
 * back with the text selected. ShowViewOnly marks each widget it changes with a property, so
 * leaving view mode reverses only its own changes.
 */
#include "common/ui/Fields.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <cmath>

#include "common/FieldMessages.h"
#include "common/Money.h"
#include "common/SystemFunctions.h"
#include "common/ui/Prompter.h"

namespace kelvo {

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    // Ten characters is the length of yyyy/mm/dd.
    setMaxLength(10);
    m_button = new QToolButton(this);
    m_button->setCursor(Qt::ArrowCursor);
    // The button never takes focus, so clicking it leaves the focus in the field.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setToolTip(tr("Calendar"));
    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
    // The stretch pushes the button to the right edge; the text margin below keeps typed text from
    // running under it.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->addStretch();
    layout->addWidget(m_button);
    setTextMargins(0, 0, m_button->sizeHint().width() + 2, 0);
    // Width of a sample date plus the button plus 16 pixels of padding.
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

namespace {

// Searches nested layouts recursively, since a form row's field item may be a layout holding the
// field.
bool layoutHolds(QLayoutItem* item, const QWidget* w) {
    if (!item) {
        return false;
    }
    if (item->widget() == w) {
        return true;
    }
    if (QLayout* inner = item->layout()) {
        for (int i = 0; i < inner->count(); ++i) {
            if (layoutHolds(inner->itemAt(i), w)) {
                return true;
            }
        }
    }
    return false;
}

QString cleanCaption(QString text) {
    // Example: "&Paid? :" loses the mnemonic ampersand and each trailing colon or question mark
    // with the blanks around them, giving "Paid".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('?'))) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

// The field's name in messages: its "fieldCaption" property, else the text
// of its label (its buddy or its row of a form), else read from its object
// name (txtdteDueDate reads "Due Date").
QString captionOf(const QLineEdit* field) {
    const QString set = field->property("fieldCaption").toString();
    if (!set.isEmpty()) {
        return set;
    }
    // The label beside the field: its buddy, or its row of a form.
    for (const QLabel* label : field->window()->findChildren<QLabel*>()) {
        if (label->buddy() == field && !cleanCaption(label->text()).isEmpty()) {
            return cleanCaption(label->text());
        }
    }
    for (const QFormLayout* form : field->window()->findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            if (!layoutHolds(form->itemAt(row, QFormLayout::FieldRole), field)) {
                continue;
            }
            QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            if (const auto* label =
                    labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr) {
                const QString text = cleanCaption(label->text());
                if (!text.isEmpty()) {
                    return text;
                }
            }
        }
    }
    // Example: txtdteDueDate loses txt, then dte, then gets a space between each lower and upper
    // letter pair: "Due Date". The order matters, and an empty result reads "Date".
    QString name = field->objectName();
    name.remove(QRegularExpression(QStringLiteral("^txt")));
    name.remove(QRegularExpression(QStringLiteral("^dte")));
    name.replace(QRegularExpression(QStringLiteral("([a-z])([A-Z])")), QStringLiteral("\\1 \\2"));
    return name.isEmpty() ? QStringLiteral("Date") : name;
}

}  // namespace

bool DateField::validate() {
    // The message box may take the focus and trigger focusOutEvent again while the box is up; this
    // flag makes that nested call pass.
    if (m_inValidate) {
        return true;
    }
    const QString t = text().trimmed();
    // Whitespace alone counts as empty and is cleared.
    if (t.isEmpty() && m_allowEmpty) {
        setText(QString());
        return true;
    }
    if (auto d = ParseDateText(t)) {
        // A parsed date is rewritten in its standard form.
        setText(DateText(*d));
        return true;
    }
    m_inValidate = true;
    prompter().info(window(), NotADateMessage(captionOf(this), t));
    m_inValidate = false;
    setFocus(Qt::OtherFocusReason);
    // Selecting all lets the retyped text replace the refused one.
    selectAll();
    return false;
}

bool DateField::confirmFarDate() {
    const std::optional<QDate> d = date();
    // An empty or unparseable field passes here; validate decides on those.
    if (!d || (d->year() >= 1900 && d->year() <= 2100)) {
        return true;
    }
    const QString question = QStringLiteral("The date ") + DateText(*d) +
                             (d->year() < 1900 ? QStringLiteral(" lies before 1900.")
                                               : QStringLiteral(" lies after 2100.")) +
                             QStringLiteral(" Is this the date you mean?");
    if (prompter().ask(window(), question, QStringLiteral("Check Date"), PromptButtons::YesNo,
                       PromptIcon::Question) == PromptAnswer::Yes) {
        return true;
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void DateField::pick(const QDate& date) {
    setDate(date);
    emit dateAccepted();
}

void DateField::focusOutEvent(QFocusEvent* event) {
    // The base handler runs first so QLineEdit finishes its own focus-out work.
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
    // The menu lives on the stack and exec blocks, so the calendar, owned by the menu, and the
    // lambdas capturing &menu all end with it.
    QMenu menu(this);
    auto* calendar = new QCalendarWidget(&menu);
    calendar->setObjectName(objectName() + QStringLiteral("Calendar"));
    // Opens on the field's date, or on Today when there is none.
    calendar->setSelectedDate(date().value_or(Today()));
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    connect(calendar, &QCalendarWidget::clicked, &menu, [this, &menu](const QDate& d) {
        pick(d);
        menu.close();
    });
    // activated covers Enter and double-click, clicked a single click.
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
    // Unparseable text reads as 0.0, so callers run checkAmount first.
    const std::optional<qint64> c = cents();
    return c ? CentsToAmount(*c) : 0.0;
}

std::optional<qint64> AmountField::cents() const {
    return ParseMoneyCents(text());
}

void AmountField::setValue(double value) {
    setText(m_plain ? PlainNumber(value) : FormatAmount(value));
}

void AmountField::reformat() {
    const std::optional<qint64> c = cents();
    if (!c) {
        return;  // kept as typed: checkAmount names it
    }
    // Round-trips through whole cents, so the shown text matches what cents() returns.
    setValue(CentsToAmount(*c));
}

QString AmountField::TooLargeMessage(const QString& caption) {
    return MoneyErrorMessage(caption, MoneyError::TooLarge);
}

bool AmountField::checkAmount(const QString& caption) {
    // The parser fills error with the kind of failure, which picks the message.
    MoneyError error = MoneyError::None;
    if (ParseMoneyCents(text(), &error)) {
        return true;
    }
    prompter().info(window(), MoneyErrorMessage(caption, error));
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void AmountField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // As in DateField, popups and window switches are not leaving the field; read-only fields are
    // neither reformatted nor signalled.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    if (!isReadOnly()) {
        reformat();
        emit amountLeft();
    }
}

namespace {
// Paints the text box in the window's colour (true) or as the style has it.
void paintAsReadOnly(QWidget* field, bool readOnly) {
    // The Base colour behind the text takes the window's colour; false installs a default
    // QPalette, dropping any palette set earlier.
    if (readOnly) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        field->setPalette(p);
    } else {
        field->setPalette(QPalette());
    }
}

// Marks a widget view mode changed, so that leaving view mode restores it.
const char* const kViewOnlyMark = "kelvoViewOnly";
}  // namespace

void SizeForCharacters(QLineEdit* field, int characters) {
    const QFontMetrics metrics = field->fontMetrics();
    // Example: average width 7, 40 characters and no text margins give 7 × 40 + 12 = 292 pixels.
    const int margins = field->textMargins().left() + field->textMargins().right() + 12;
    field->setMinimumWidth(metrics.averageCharWidth() * characters + margins);
}

void ShowReadOnly(QLineEdit* field, bool readOnly) {
    field->setReadOnly(readOnly);
    field->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    paintAsReadOnly(field, readOnly);
}

void ShowViewOnly(QWidget* root, bool viewOnly) {
    // The mark makes a repeated call a no-op and lets leaving view mode touch only widgets this
    // function changed.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool marked = w->property(kViewOnlyMark).toBool();
        if (viewOnly == marked) {
            continue;
        }
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget()) ||
                qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
                continue;  // reached through its owner
            }
            // Fields read-only before view mode are left unmarked, so they stay read-only
            // afterwards.
            if (viewOnly && line->isReadOnly()) {
                continue;  // read-only anyway
            }
            ShowReadOnly(line, viewOnly);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            if (viewOnly && text->isReadOnly()) {
                continue;
            }
            text->setReadOnly(viewOnly);
            text->setFocusPolicy(viewOnly ? Qt::NoFocus : Qt::StrongFocus);
            paintAsReadOnly(text, viewOnly);
        } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
            // Buttons disabled before view mode stay disabled after it.
            if (viewOnly && !w->isEnabled()) {
                continue;
            }
            w->setEnabled(!viewOnly);
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w)) {
            // These stay enabled so they keep their full colour; ignoring the mouse and taking no
            // focus keeps them unchangeable.
            w->setAttribute(Qt::WA_TransparentForMouseEvents, viewOnly);
            w->setFocusPolicy(viewOnly ? Qt::NoFocus : Qt::StrongFocus);
        } else {
            // Other widgets are neither changed nor marked.
            continue;
        }
        w->setProperty(kViewOnlyMark, viewOnly);
    }
}

}  // namespace kelvo
