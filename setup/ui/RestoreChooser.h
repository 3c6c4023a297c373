#pragma once
// The File menu's restore starts here: the backups of the yard's Backup
// folder, newest first, with their month, date, size and what made them; or
// another file chosen with the file dialog.

#include <QDialog>
#include <vector>

#include "setup/Backup.h"

class QTreeWidget;

namespace kelvo {

class RestoreChooser : public QDialog {
    Q_OBJECT
  public:
    RestoreChooser(const std::vector<BackupListing>& backups, QWidget* parent = nullptr);
    // After Accepted: the chosen backup's file, or empty when the user wants
    // to choose another file.
    QString chosenPath() const { return m_chosen; }

  private:
    void choose();
    QTreeWidget* m_list;
    QString m_chosen;
};

}  // namespace kelvo
