#pragma once
#include <QDialog>

namespace kelvo {

// "About Kelvo 2011": logo, version lines and one button.
class About : public QDialog {
    Q_OBJECT
  public:
    explicit About(QWidget* parent = nullptr);
};

}  // namespace kelvo
