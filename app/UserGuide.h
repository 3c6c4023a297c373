#pragma once
// "Kelvo User Guide" (F1, Help > User Guide): the guide the program carries,
// with a search field.

#include <QDialog>

class QLabel;
class QLineEdit;
class QTextBrowser;

namespace kelvo {

class UserGuide : public QDialog {
    Q_OBJECT
  public:
    explicit UserGuide(QWidget* parent = nullptr);
    // Finds the next place the search text stands, from the start again
    // after the last one; tells when it stands nowhere.
    void findNext();

  private:
    QLineEdit* m_search;
    QTextBrowser* m_text;
    QLabel* m_found;
};

}  // namespace kelvo
