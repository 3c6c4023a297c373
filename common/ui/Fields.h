#pragma once
// The date field and the amount field every data-entry window uses.

#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;
class QToolButton;

namespace kelvo {

// A "yyyy/mm/dd" text field with a drop-down calendar. Leaving the field
// rewrites a typed date as "yyyy/mm/dd"; a text that is no date is refused by
// name ("Due Date: x is not a date. Enter yyyy/mm/dd."), the focus kept there.
class DateField : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; no value when the field is empty or holds no date.
    std::optional<QDate> date() const;
    void setDate(const QDate& date);
    // Whether an empty field passes the check on leaving (default true).
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }
    // Runs the leave check now: rewrites the text, or shows the refusal
    // and returns false. Windows call it before they save.
    bool validate();
    // Before a posting: a date before 1900 or after 2100 is far outside a
    // yard's life, so the user is asked whether it is meant; No puts the
    // focus back in the field and returns false. Other dates pass silently.
    bool confirmFarDate();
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

// An amount field: leaving it rewrites an amount as "###,##0.00", or, in plain
// mode, as a plain number without thousands separators ("1,500.00" becomes
// "1500"). Amounts are read strictly to whole cents (ParseMoneyCents); a text
// that is no amount is left as typed, never rewritten, and checkAmount
// refuses it.
class AmountField : public QLineEdit {
    Q_OBJECT
  public:
    // The largest amount, either way, a posting or a balance takes.
    static constexpr double kLargestAmount = 1000000000.0;

    explicit AmountField(QWidget* parent = nullptr);
    // The amount typed; 0 when the text is no amount (checkAmount first).
    double value() const;
    // The amount typed in cents; no value when the text is no amount.
    std::optional<qint64> cents() const;
    void setValue(double value);
    void setPlainNumber(bool plain) { m_plain = plain; }
    // Rewrites an amount as leaving the field does; other text stays.
    void reformat();
    // True when the text is an amount (at most two decimals, at most
    // kLargestAmount either way). Otherwise shows the refusal naming the field
    // ("<caption> must be a number, such as 1,500.00.", "... takes at most two
    // decimals ...", "... is too large ...") and puts the focus in the field.
    bool checkAmount(const QString& caption);
    static QString TooLargeMessage(const QString& caption);

  signals:
    void amountLeft();

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool m_plain = false;
};

// Makes a text field wide enough to show this many characters of average
// width (a field of 40 characters shows a whole e-mail address).
void SizeForCharacters(QLineEdit* field, int characters);

// Makes a field read-only and look it: no focus, the window's colour behind
// the text. With false the field is editable again and looks it.
void ShowReadOnly(QLineEdit* field, bool readOnly = true);

// The view mode of a record dialog: every field under root shows its value
// in full colour but cannot be changed or reached (text fields read-only with
// the window's colour behind them, check boxes and lists ignore the mouse,
// buttons disabled). With false the fields this made read-only are editable
// again.
void ShowViewOnly(QWidget* root, bool viewOnly);

}  // namespace kelvo
