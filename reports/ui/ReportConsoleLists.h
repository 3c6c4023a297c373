#pragma once
// The owner and horse selections of the Report Console's lists: the owner
// mailing list, and the partnership listings by owners and by horses.

#include "reports/ui/ReportSelectionDialog.h"

class QRadioButton;

namespace kelvo {

// "Select Owners for Mailing List": the chosen owners' postal addresses.
class ReportConsoleOwnerList : public ReportSelectionDialog {
    Q_OBJECT
  public:
    explicit ReportConsoleOwnerList(Database& db, QWidget* parent = nullptr);

  protected:
    void makeReport(const std::vector<qint64>& owners) override;
};

// "Select Owners for Partnership Listings": the chosen owners' horses and
// shares, for active horses only, inactive horses only or all horses.
class ReportConsoleOwnerPartnership : public ReportSelectionDialog {
    Q_OBJECT
  public:
    explicit ReportConsoleOwnerPartnership(Database& db, QWidget* parent = nullptr);

  protected:
    void makeReport(const std::vector<qint64>& owners) override;

  private:
    QRadioButton* m_active;
    QRadioButton* m_inactive;
    QRadioButton* m_all;
};

// "Select Horses for Partnership Listings": the chosen horses' owners and shares.
class ReportConsoleHorse : public ReportSelectionDialog {
    Q_OBJECT
  public:
    explicit ReportConsoleHorse(Database& db, QWidget* parent = nullptr);

  protected:
    void makeReport(const std::vector<qint64>& horses) override;
};

}  // namespace kelvo
