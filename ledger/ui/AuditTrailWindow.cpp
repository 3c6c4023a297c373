/*
 * Builds the audit trail dialog: date fields, user, owner, horse and kind filters, a read-only
 * table of matching audit rows and a count under it. The constructor fills each combo from the
 * database with an "(all)" entry first, preselects any owner or horse the caller passes, and fills
 * the table at once. showRows turns the fields into an AuditFilter through filter(), reads the
 * matching rows into m_rows with ReadAudit and redraws the table from AuditCells. exportCsv calls
 * showRows first, so the CSV file holds exactly the rows the current fields select.
 */
#include "ledger/ui/AuditTrailWindow.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "reports/AuditTrail.h"

namespace kelvo {

namespace {
// A combo whose entries narrow as any part of a name is typed.
QComboBox* searchableCombo(const QString& name, QWidget* parent) {
    // NoInsert keeps typed text from becoming a new entry, so a choice is always one of the loaded
    // rows with its key.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return combo;
}

// Entry 0 is always "(all)" with key 0; filter() relies on index 0 meaning no restriction. Each
// query row gives its column 0 as the key and its trimmed column 1 as the text.
void fill(QComboBox* combo, Database& db, const QString& sql) {
    combo->addItem(QStringLiteral("(all)"), 0);
    Query q(db, sql);
    q.exec();
    while (q.next()) {
        combo->addItem(q.str(1).trimmed(), q.value(0));
    }
}

// A key of 0 means the caller gave no record, and a key missing from the list (findData returns
// -1) also leaves "(all)" chosen rather than clearing the combo.
void choose(QComboBox* combo, qint64 key) {
    const int i = combo->findData(key);
    if (key != 0 && i >= 0) {
        combo->setCurrentIndex(i);
    }
}
}  // namespace

AuditTrailWindow::AuditTrailWindow(Database& db, QWidget* parent, qint64 ownerId, qint64 horseId)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("frmAuditTrail"));
    setWindowTitle(QStringLiteral("Audit Trail"));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("txtFrom"));
    m_from->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("txtTo"));
    m_to->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    m_user = searchableCombo(QStringLiteral("cboUser"), this);
    // The user combo stores the name itself as its data; "(all)" carries an empty string.
    m_user->addItem(QStringLiteral("(all)"), QString());
    {
        // Only users who already have log entries are offered, each once.
        Query q(db, QStringLiteral("SELECT DISTINCT strUser FROM tAuditLog ORDER BY strUser"));
        q.exec();
        while (q.next()) {
            m_user->addItem(q.str(0), q.str(0));
        }
    }
    m_owner = searchableCombo(QStringLiteral("cboOwner"), this);
    fill(m_owner, db,
         QStringLiteral("SELECT OwnerIR, strSurname || CASE WHEN coalesce(strFName, '') = '' "
                        "THEN '' ELSE ', ' || strFName END FROM tOwner ORDER BY strSurname, "
                        "strFName"));
    m_horse = searchableCombo(QStringLiteral("cboHorse"), this);
    fill(m_horse, db, QStringLiteral("SELECT HorseIR, strName FROM tHorse ORDER BY strName"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cboKind"));
    m_kind->addItem(QStringLiteral("(all)"), QString());
    // The kind combo is not editable, so its data can be read directly: "(all)" yields an empty
    // string, which filter() passes on as no restriction.
    for (const QString& kind : AuditKinds()) {
        m_kind->addItem(kind, kind);
    }
    choose(m_owner, ownerId);
    choose(m_horse, horseId);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&From:"), m_from);
    form->addRow(QStringLiteral("&To:"), m_to);
    form->addRow(QStringLiteral("&User:"), m_user);
    form->addRow(QStringLiteral("&Owner:"), m_owner);
    form->addRow(QStringLiteral("&Horse:"), m_horse);
    form->addRow(QStringLiteral("&Kind:"), m_kind);

    auto* showButton = new QPushButton(QStringLiteral("&Show"), this);
    showButton->setObjectName(QStringLiteral("btnShow"));
    showButton->setDefault(true);
    auto* exportButton = new QPushButton(QStringLiteral("&Export to CSV"), this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(showButton, &QPushButton::clicked, this, [this] { showRows(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tblAudit"));
    m_table->setColumnCount(int(AuditColumnCaptions().size()));
    m_table->setHorizontalHeaderLabels(AuditColumnCaptions());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showButton);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    resize(1000, 600);

    SetFocusOrder({m_from, m_to, m_user, m_owner, m_horse, m_kind, showButton, exportButton,
                   closeButton});
    InstallEnterToTab(this);
    m_from->setFocus();
    // Fills the table as soon as the window opens, limited to the preselected owner or horse when
    // one was given.
    showRows();
}

// Index 0 of user, owner and horse is "(all)", so those fields become an empty name or key 0. A
// message beginning "From" moves focus to the From field; any other message moves it to To.
std::optional<AuditFilter> AuditTrailWindow::filter() {
    AuditFilter f;
    f.from = m_from->text().trimmed();
    f.to = m_to->text().trimmed();
    f.user = m_user->currentIndex() > 0 ? m_user->currentData().toString() : QString();
    f.ownerId = m_owner->currentIndex() > 0 ? m_owner->currentData().toLongLong() : 0;
    f.horseId = m_horse->currentIndex() > 0 ? m_horse->currentData().toLongLong() : 0;
    f.kind = m_kind->currentData().toString();
    const QString problem = AuditFilterProblem(f);
    if (!problem.isEmpty()) {
        prompter().info(this, problem);
        (problem.startsWith(QLatin1String("From")) ? m_from : m_to)->setFocus();
        return std::nullopt;
    }
    return f;
}

bool AuditTrailWindow::showRows() {
    const std::optional<AuditFilter> f = filter();
    if (!f) {
        return false;
    }
    try {
        // On a DbError the assignment never happens, so m_rows and the table keep the previous
        // result.
        m_rows = ReadAudit(m_db, *f);
    } catch (const DbError& e) {
        prompter().info(this, QStringLiteral("The audit trail could not be read: %1")
                                  .arg(e.description()));
        return false;
    }
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QStringList cells = AuditCells(m_rows[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Column 6 is the only one right-aligned.
            if (c == 6) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // One row reads "1 entry"; every other count, zero included, reads "N entries".
    m_status->setText(m_rows.size() == 1 ? QStringLiteral("1 entry")
                                         : QStringLiteral("%1 entries").arg(m_rows.size()));
    return true;
}

void AuditTrailWindow::exportCsv() {
    // Refreshing first means an invalid filter or a failed read stops the export before a file is
    // chosen, and the CSV never holds stale rows.
    if (!showRows()) {
        return;
    }
    const std::optional<QString> path =
        prompter().chooseFile(this, QStringLiteral("Export to CSV"), QDir::homePath(),
                              QStringLiteral("CSV files (*.csv)"), true);
    if (!path) {
        return;
    }
    // Paths inside the database's data folder are refused before anything is written.
    if (IsInDataFolder(*path, m_db.dataDir())) {
        prompter().info(this, QStringLiteral("%1 is in the data folder. Choose a folder outside it.")
                                  .arg(QDir::toNativeSeparators(*path)));
        return;
    }
    QString error;
    // An existing file at the path is replaced; on failure the message written into error is shown
    // and nothing more is reported.
    if (!WriteOwnerOnlyFile(*path, AuditCsv(m_rows), ExistingFile::Replace, &error)) {
        prompter().info(this, error);
        return;
    }
    // The count is the number of audit rows in m_rows, for example 12 rows gives "(12 lines)".
    prompter().info(this, QStringLiteral("Wrote %1 (%2) to %3.")
                              .arg(QStringLiteral("the audit trail"),
                                   m_rows.size() == 1 ? QStringLiteral("1 line")
                                                      : QStringLiteral("%1 lines").arg(m_rows.size()),
                                   QDir::toNativeSeparators(QFileInfo(*path).absoluteFilePath())));
}

}  // namespace kelvo
