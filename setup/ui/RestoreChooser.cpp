/*
 * Lists the given backups one row per backup, with each row carrying its file path in column 0's
 * user data, and records the user's choice before accepting. Restore, or activating a row, takes
 * the current row's path. "Other File..." accepts with an empty choice, so after Accepted the
 * caller tells the two apart through chosenPath(). Cancel rejects. The first row starts selected,
 * so Restore works without a click.
 */
#include "setup/ui/RestoreChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvo {

RestoreChooser::RestoreChooser(const std::vector<BackupListing>& backups, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("RestoreChooser"));
    setWindowTitle(QStringLiteral("Restore Database"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the backup you would like to restore:"),
                                 this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LVBackups"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Backup"), QStringLiteral("Month"),
                             QStringLiteral("Date"), QStringLiteral("Size"),
                             QStringLiteral("Made")});
    for (const BackupListing& b : backups) {
        auto* item = new QTreeWidgetItem(
            m_list, {b.folder, b.monthText(), b.dateText(), DataSizeText(b.size), b.madeText()});
        // The path travels with the row rather than being rebuilt from the shown folder text;
        // choose() reads it back from UserRole.
        item->setData(0, Qt::UserRole, b.path);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    // With no backups there is no current row, so Restore does nothing and leaves the dialog open.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    for (int column = 0; column < m_list->columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    auto* restore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    restore->setObjectName(QStringLiteral("btnRestore"));
    auto* other = buttons->addButton(QStringLiteral("&Other File..."), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("btnOtherFile"));
    auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(restore, &QPushButton::clicked, this, &RestoreChooser::choose);
    connect(m_list, &QTreeWidget::itemActivated, this, &RestoreChooser::choose);
    // Clearing m_chosen makes an empty chosenPath() mean "another file", even if a path had been
    // set before.
    connect(other, &QPushButton::clicked, this, [this] {
        m_chosen.clear();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width follows the columns' total width plus a margin, kept between 520 and 1000; for
    // example, a header length of 700 gives 740.
    resize(qBound(520, m_list->header()->length() + 40, 1000), 320);
    restore->setDefault(true);
    m_list->setFocus();
}

// Called both by Restore and by activating a row; without a current row nothing is chosen and the
// dialog stays open.
void RestoreChooser::choose() {
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item) {
        return;
    }
    m_chosen = item->data(0, Qt::UserRole).toString();
    accept();
}

}  // namespace kelvo
