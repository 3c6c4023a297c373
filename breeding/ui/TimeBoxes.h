#pragma once
// A time of day typed as hours and minutes in two small boxes. Leaving the
// hours box with hours outside 0 to 23 shows "Invalid Hours in Time!",
// leaving the minutes box with minutes outside 0 to 59 "Invalid Minutes in
// Time!"; the focus stays in the box. An empty box counts as 0; Backspace in
// the empty minutes box goes back to the hours.

#include <QWidget>

class QLineEdit;

namespace kelvo {

class TimeBoxes : public QWidget {
    Q_OBJECT
  public:
    // The boxes are named prefix + "Hours" and prefix + "Minutes".
    explicit TimeBoxes(const QString& prefix, QWidget* parent = nullptr);

    QLineEdit* hours() const { return m_hours; }
    QLineEdit* minutes() const { return m_minutes; }

    // "hh:mm", single digits with a leading zero.
    QString text() const;
    // Shows a stored "hh:mm" (hours from the first two characters, minutes
    // from the last two).
    void setText(const QString& time);
    void setTime(int hours, int minutes);
    void setReadOnly(bool readOnly);

    // The leave checks of both boxes; false after the first message.
    bool validate();
    bool hoursLeft();
    bool minutesLeft();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* m_hours;
    QLineEdit* m_minutes;
    bool m_inCheck = false;
};

}  // namespace kelvo
