#pragma once
// The date field and the amount field every data-entry window uses.

#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;
class QToolButton;

namespace kelvo {

// A "yyyy/mm/dd" text field with a drop-down calendar. Leaving the field
// rewrites a typed date as "yyyy/mm/dd"; a text that is no date shows
// "Invalid Date!" and keeps the focus. The calendar writes "yyyy/mm/dd" back.
class DateField : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; no value when the field is empty or holds no date.
    std::optional<QDate> date() const;
    void setDate(const QDate& date);
    // Whether an empty field passes the check on leaving (default true).
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }
    // Runs the leave check now: rewrites the text, or shows "Invalid Date!"
    // and returns false. Windows call it before they save.
    bool validate();
    // The calendar drop-down (object name: this field's name + "Picker").
    QToolButton* pickerButton() const { return m_button; }
    // Picks a date as the calendar does.
    void pick(const QDate& date);

  signals:
    // After the field was left with a valid (or allowed empty) date.
    void dateAccepted();

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void showCalendar();
    QToolButton* m_button = nullptr;
    bool m_allowEmpty = true;
    bool m_inValidate = false;
};

// An amount field: leaving it rewrites the text as "###,##0.00" (anything not
// numeric becomes "0.00"), or, in plain mode, as a plain number without
// thousands separators ("1,500.00" becomes "1500").
class AmountField : public QLineEdit {
    Q_OBJECT
  public:
    explicit AmountField(QWidget* parent = nullptr);
    double value() const;
    void setValue(double value);
    void setPlainNumber(bool plain) { m_plain = plain; }
    // Rewrites the text as leaving the field does.
    void reformat();

  signals:
    void amountLeft();

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool m_plain = false;
};

}  // namespace kelvo
