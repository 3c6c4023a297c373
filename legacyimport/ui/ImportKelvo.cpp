/*
 * Runs the import window: a drive box, a folder tree and a list of the chosen folder's "*.dbf"
 * files, kept in step by setFolder, which every drive choice and folder change goes through. OK
 * matches the listed names with the legacy files, turns away a yard that already holds owners or
 * horses, and after a yes runs ImportLegacyData under a progress window, then shows its summary or
 * its error. Cancel, Escape and the close box go through reject, which asks before closing.
 */
#include "legacyimport/ui/ImportKelvo.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/ui/Prompter.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "common/SystemFunctions.h"
#include "legacyimport/LegacyImport.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

ImportKelvo::ImportKelvo(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("ImportKelvo"));
    setWindowTitle(ImportDialogTitle());

    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("lblPath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The drives: every mounted volume (a USB stick with the old files).
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("cmbDrive"));
    // Volumes that are not valid or not ready are skipped, and findData on the root path keeps a
    // root listed twice from being added again. The item data keeps the root in Qt's form for
    // setFolder; the text shows native separators.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && m_drives->findData(volume.rootPath()) < 0) {
            m_drives->addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
        }
    }

    m_model = new QFileSystemModel(this);
    // Only folders and drives are shown, since the files appear in the list on the right. An empty
    // root path lets the tree reach every drive.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("dirFolder"));
    m_folders->setModel(m_model);
    // Column 0 holds the name; the size, type and date columns are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column) {
        m_folders->hideColumn(column);
    }
    m_folders->setHeaderHidden(true);
    m_folders->setMinimumSize(320, 300);

    // The file list only shows what the folder holds.
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("filFiles"));
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->setFocusPolicy(Qt::NoFocus);
    m_files->setMinimumSize(180, 300);

    QPushButton* ok = MakeButton(this, "btnOK", QStringLiteral("&OK"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    ok->setDefault(true);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_drives);
    left->addWidget(m_folders, 1);
    lists->addLayout(left, 2);
    lists->addWidget(m_files, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_path);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(620, 440);

    // activated comes only from a choice by the user, so setFolder's own setCurrentIndex on the
    // box does not call back here.
    connect(m_drives, &QComboBox::activated, this, &ImportKelvo::onDriveChosen);
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // currentChanged also fires when setFolder moves the tree itself; the same-folder
                // check in setFolder ends that round trip.
                if (current.isValid()) {
                    setFolder(m_model->filePath(current));
                }
            });
    connect(ok, &QPushButton::clicked, this, &ImportKelvo::onOk);
    connect(cancel, &QPushButton::clicked, this, &ImportKelvo::reject);

    // The window opens on the home folder, which also fills the file list before the user picks
    // anything.
    setFolder(QDir::homePath());
    m_folders->setFocus();
}

void ImportKelvo::setFolder(const QString& path) {
    const QString folder = QDir(path).absolutePath();
    // Without this return, setCurrentIndex below would fire currentChanged, which calls setFolder
    // again with the same folder.
    if (folder == m_folder) {
        return;
    }
    m_folder = folder;
    m_path->setText(QDir::toNativeSeparators(folder));
    const QModelIndex index = m_model->index(folder);
    // The index is invalid when the model has not loaded the folder yet; the tree then keeps its
    // old selection while the label and file list still move.
    if (index.isValid() && m_folders->currentIndex() != index) {
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    // Selects the drive that holds the folder; a root not in the box, such as one mounted after
    // the window opened, leaves the box as it was.
    const int drive = m_drives->findData(QStorageInfo(folder).rootPath());
    if (drive >= 0) {
        m_drives->setCurrentIndex(drive);
    }
    m_files->clear();
    m_files->addItems(ListDbfFiles(folder));
}

void ImportKelvo::onDriveChosen(int index) {
    setFolder(m_drives->itemData(index).toString());
}

void ImportKelvo::onOk() {
    // The names are taken from the list as shown, so they belong to m_folder.
    QStringList files;
    for (int i = 0; i < m_files->count(); ++i) {
        files << m_files->item(i)->text();
    }
    if (files.isEmpty()) {
        prompter().info(this, NoDbfFilesText());
        return;
    }
    const LegacyFiles found = MatchLegacyFiles(m_folder, files);
    // Checked before the question, so a yard with owners or horses is turned away at once.
    // QDialog::reject is called directly, so the window closes without the quit question.
    if (!found.horses.isEmpty() && YardHoldsData(m_db)) {
        prompter().info(this, YardHoldsDataText(), QString::fromLatin1(kDefaultPromptTitle),
                        PromptIcon::Critical);
        QDialog::reject();
        return;
    }
    // Without the horse file, or on a no, nothing is imported and the window just closes through
    // accept.
    if (!found.horses.isEmpty() &&
        prompter().ask(this, ImportFilesQuestion(found.text),
                       QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                       PromptIcon::Information) == PromptAnswer::Yes) {
        QString message;
        PromptIcon icon = PromptIcon::Information;
        {
            BusyPointer busy;
            // The range 0 to 1 holds until the first progress call sets the real total. A null
            // cancel text shows no cancel button, so the import cannot be stopped part-way; the
            // window appears only if it runs past 500 ms.
            QProgressDialog progress(QStringLiteral("Importing the old Kelvo data..."), QString(),
                                     0, 1, this);
            progress.setObjectName(QStringLiteral("prgImport"));
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            try {
                LegacyImportOptions options;
                options.user = SystemUserName();
                const LegacyImportResult result = ImportLegacyData(
                    m_db, found,
                    [&progress](int done, int total) {
                        progress.setMaximum(total);
                        progress.setValue(done);
                    },
                    options);
                message = ImportSummaryText(result);
            } catch (const LegacyImportError& e) {
                message = ImportErrorText(e);
                icon = PromptIcon::Critical;
            }
        }
        // Shown after the block has closed, so the busy pointer and the progress window are gone
        // first.
        prompter().info(this, message, QString::fromLatin1(kDefaultPromptTitle), icon);
    }
    // accept closes without the quit question, after a summary and after an error alike.
    accept();
}

void ImportKelvo::reject() {
    if (prompter().ask(this, ImportQuitQuestion(), QString::fromLatin1(kDefaultPromptTitle),
                       PromptButtons::YesNo, PromptIcon::Information) == PromptAnswer::Yes) {
        QDialog::reject();
    }
}

}  // namespace kelvo
