#pragma once
// "Select Charges for Report": the owner or horse charges of the chosen
// charge accounts dated From..To, the closed months and the open month
// together. Opened modally from the report consoles:
//   ReportConsoleCharge dialog(db, parent);
//   dialog.exec();

#include "reports/ui/ReportSelectionDialog.h"

class QRadioButton;

namespace kelvo {

class ReportConsoleCharge : public ReportSelectionDialog {
    Q_OBJECT
  public:
    explicit ReportConsoleCharge(Database& db, QWidget* parent = nullptr);

    // Refills the list with the accounts of the chosen kind.
    void fillAccounts();

  protected:
    void makeReport(const std::vector<qint64>& accounts) override;

  private:
    QRadioButton* m_owner;
    QRadioButton* m_horse;
};

}  // namespace kelvo
