#pragma once
// The one-time import window: the user picks the folder that holds the earlier
// version's dBASE files; the window lists its "*.dbf" files and, when the
// horse file is among them, imports after a question.

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QTreeView;

namespace kelvo {

class Database;

class ImportKelvo : public QDialog {
    Q_OBJECT
  public:
    explicit ImportKelvo(Database& db, QWidget* parent = nullptr);

    // Moves the folder list and the file list to a folder.
    void setFolder(const QString& path);
    QString folder() const { return m_folder; }

    // Cancel, Escape and the close box ask before the window closes.
    void reject() override;

  private:
    void onOk();
    void onDriveChosen(int index);

    Database& m_db;
    QString m_folder;
    QLabel* m_path = nullptr;
    QComboBox* m_drives = nullptr;
    QTreeView* m_folders = nullptr;
    QFileSystemModel* m_model = nullptr;
    QListWidget* m_files = nullptr;
};

}  // namespace kelvo
