#pragma once
#include <QDialog>

namespace kelvo {

class Database;

// "About Kelvo 2011": logo, version lines, the licence, the yard open (data
// folder or server) and its database version, and one button.
class About : public QDialog {
    Q_OBJECT
  public:
    explicit About(QWidget* parent = nullptr, Database* db = nullptr);
};

}  // namespace kelvo
