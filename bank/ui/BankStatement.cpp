/*
 * A dialog that lists the bank lines still open in the database, lets the user pick an owner for
 * each line, mark it accepted or ignored, and post them all in one step; it also imports statement
 * files. m_rows holds one Row per grid row at the same index, with the line, the chosen owner and
 * the mark, and every change goes through fillRow and updateTotals so the grid and the totals
 * follow m_rows. Importing and posting both end in reload, which reads the open lines again and
 * drops any marks not posted. Keys on the grid and on the owner box are handled by eventFilter.
 */
#include "bank/ui/BankStatement.h"

#include <QCompleter>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

namespace {
// The order must match the header labels given to the grid; ColCount is the number of columns.
enum Column { ColDate, ColPayer, ColReference, ColAmount, ColOwner, ColReason, ColState, ColCount };
const QString kTitle = QStringLiteral("Bank Statement");
}  // namespace

// Builds the layout, fills both combo boxes from the database once, then loads the open lines.
BankStatement::BankStatement(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("BankStatement"));
    setWindowTitle(kTitle);
    resize(1000, 560);
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Bank account (CSV mapping):"), this));
    m_bankAccount = new QComboBox(this);
    m_bankAccount->setObjectName(QStringLiteral("cboBankAccount"));
    // Editable, so a mapping name can be typed as well as chosen from those in tBankCsvMapping.
    m_bankAccount->setEditable(true);
    {
        Query q(m_db, QStringLiteral("SELECT strName FROM tBankCsvMapping ORDER BY strName"));
        q.exec();
        while (q.next()) {
            m_bankAccount->addItem(q.str(0));
        }
    }
    top->addWidget(m_bankAccount, 1);
    auto* import = new QPushButton(QStringLiteral("&Import Statement..."), this);
    import->setObjectName(QStringLiteral("cmdImport"));
    import->setAutoDefault(false);
    connect(import, &QPushButton::clicked, this, &BankStatement::chooseAndImport);
    top->addWidget(import);
    column->addLayout(top);

    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName(QStringLiteral("grdLines"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Payer"),
                                       QStringLiteral("Reference"), QStringLiteral("Amount"),
                                       QStringLiteral("Owner"), QStringLiteral("Reason"),
                                       QStringLiteral("Accepted")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(ColReason, QHeaderView::Stretch);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this] { currentRowChanged(); });
    column->addWidget(m_grid, 1);

    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("&Owner:"), this));
    m_owner = new QComboBox(this);
    m_owner->setObjectName(QStringLiteral("cboOwner"));
    m_owner->setEditable(true);
    m_owner->setInsertPolicy(QComboBox::NoInsert);
    {
        Query q(m_db, QStringLiteral("SELECT OwnerIR, strSurname, strFName FROM tOwner "
                                     "ORDER BY strSurname, strFName, OwnerIR"));
        q.exec();
        // Item 0 is blank with data 0, meaning no owner; lookups that miss fall back to it.
        m_owner->addItem(QString(), qint64(0));
        while (q.next()) {
            const QString name =
                q.str(2).trimmed().isEmpty()
                    ? q.str(1).trimmed()
                    : QStringLiteral("%1, %2").arg(q.str(1).trimmed(), q.str(2).trimmed());
            // The display text is the owner id padded to five digits, two spaces, then surname and
            // first name, as "00042  Surname, First"; with no first name only the surname follows.
            const QString text =
                QStringLiteral("%1  %2").arg(q.lng(0), 5, 10, QLatin1Char('0')).arg(name);
            // m_owners keeps the same texts, so fillRow can show an owner without searching the
            // combo box.
            m_owners.emplace_back(q.lng(0), text);
            m_owner->addItem(text, q.lng(0));
        }
    }
    // Matching anywhere in the text, ignoring case, lets part of a name or of the padded number
    // find the owner.
    m_owner->completer()->setFilterMode(Qt::MatchContains);
    m_owner->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_owner->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(m_owner, &QComboBox::activated, this, [this] { ownerPicked(); });
    // Both the combo box and its line edit are filtered, so Enter is caught whichever of them has
    // the key.
    m_owner->installEventFilter(this);
    m_owner->lineEdit()->installEventFilter(this);
    // The first item of pick is the label added above, so its &O shortcut moves the focus to the
    // owner box.
    static_cast<QLabel*>(pick->itemAt(0)->widget())->setBuddy(m_owner);
    pick->addWidget(m_owner, 1);
    column->addLayout(pick);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lblTotals"));
    column->addWidget(m_totals);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_post = new QPushButton(QStringLiteral("&Post Receipts"), this);
    m_post->setObjectName(QStringLiteral("cmdPost"));
    m_post->setAutoDefault(false);
    connect(m_post, &QPushButton::clicked, this, &BankStatement::postReceipts);
    buttons->addWidget(m_post);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);

    reload();
    m_grid->setFocus();
}

// Every row starts with the owner the stored proposal suggests and no mark.
void BankStatement::reload() {
    m_rows.clear();
    for (const BankLine& b : OpenBankLines(m_db)) {
        m_rows.push_back({b, b.proposal.ownerId, Mark::None});
    }
    // m_filling stops the current-cell signal from syncing the owner box while rows are rebuilt;
    // the sync runs once at the end.
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        fillRow(r);
    }
    m_filling = false;
    if (!m_rows.empty()) {
        m_grid->setCurrentCell(0, ColDate);
    }
    currentRowChanged();
    updateTotals();
}

// Rewrites every cell of row r from m_rows; called after each change to that row.
void BankStatement::fillRow(int r) {
    const Row& row = m_rows[size_t(r)];
    auto set = [&](int c, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(int(align | Qt::AlignVCenter));
        m_grid->setItem(r, c, item);
    };
    QString owner;
    // An id of 0, or one not in m_owners, leaves the Owner cell empty.
    for (const auto& [id, text] : m_owners) {
        if (id == row.ownerId) {
            owner = text;
        }
    }
    // The reason shows the proposal's reason and confidence while the chosen owner is the proposed
    // one, "Chosen" for any other owner, and the bare proposal reason when no owner is set.
    const bool proposed = row.ownerId != 0 && row.ownerId == row.line.proposal.ownerId;
    set(ColDate, row.line.line.date);
    set(ColPayer, row.line.line.payer);
    set(ColReference, row.line.line.reference);
    set(ColAmount, CentsText(row.line.line.amountCents), Qt::AlignRight);
    set(ColOwner, owner);
    set(ColReason, proposed ? QStringLiteral("%1 (%2)").arg(
                                  row.line.proposal.reason,
                                  ConfidenceText(row.line.proposal.confidence))
                            : (row.ownerId ? QStringLiteral("Chosen") : row.line.proposal.reason));
    set(ColState, row.mark == Mark::Accepted  ? QStringLiteral("Yes")
                  : row.mark == Mark::Ignored ? QStringLiteral("Ignored")
                                              : QStringLiteral("No"));
}

// Each row counts in at most one group: accepted, ignored, or unmatched when it has neither a mark
// nor an owner; a row with an owner but no mark counts in none.
void BankStatement::updateTotals() {
    int accepted = 0, unmatched = 0, ignored = 0;
    qint64 acceptedCents = 0, unmatchedCents = 0, ignoredCents = 0;
    for (const Row& row : m_rows) {
        if (row.mark == Mark::Accepted) {
            ++accepted;
            acceptedCents += row.line.line.amountCents;
        } else if (row.mark == Mark::Ignored) {
            ++ignored;
            ignoredCents += row.line.line.amountCents;
        } else if (row.ownerId == 0) {
            ++unmatched;
            unmatchedCents += row.line.line.amountCents;
        }
    }
    m_totals->setText(QStringLiteral("Accepted: %1 (%2)    Unmatched: %3 (%4)    Ignored: %5 (%6)")
                          .arg(accepted)
                          .arg(CentsText(acceptedCents))
                          .arg(unmatched)
                          .arg(CentsText(unmatchedCents))
                          .arg(ignored)
                          .arg(CentsText(ignoredCents)));
    // Posting is possible once at least one line is accepted or ignored.
    m_post->setEnabled(accepted > 0 || ignored > 0);
}

// Shows the current row's owner in the owner box; no current row, or an owner not in the list,
// shows the blank item.
void BankStatement::currentRowChanged() {
    if (m_filling) {
        return;
    }
    const int r = m_grid->currentRow();
    const qint64 owner = r >= 0 && r < int(m_rows.size()) ? m_rows[size_t(r)].ownerId : 0;
    m_owner->setCurrentIndex(std::max(0, m_owner->findData(owner)));
}

// Applies the owner box's text to the current row.
void BankStatement::ownerPicked() {
    const int r = m_grid->currentRow();
    if (r < 0 || r >= int(m_rows.size())) {
        return;
    }
    // The typed text: the owner it names, else the first whose account
    // number and name hold it.
    const QString typed = m_owner->currentText().trimmed();
    int index = m_owner->findText(typed);
    if (index < 0 && !typed.isEmpty()) {
        index = m_owner->findText(typed, Qt::MatchContains);
    }
    // When nothing matches, empty text clears the owner and any other text keeps the item already
    // selected.
    if (index < 0) {
        index = typed.isEmpty() ? 0 : m_owner->currentIndex();
    }
    m_owner->setCurrentIndex(index);
    Row& row = m_rows[size_t(r)];
    row.ownerId = index >= 0 ? m_owner->itemData(index).toLongLong() : 0;
    // A line without an owner cannot stay accepted, so clearing the owner also removes that mark.
    if (row.ownerId == 0 && row.mark == Mark::Accepted) {
        row.mark = Mark::None;
    }
    fillRow(r);
    updateTotals();
}

// Setting the mark a row already has clears it, and another mark replaces it. Accepting needs an
// owner, so an ownerless row gets a message and the focus moves to the owner box instead.
void BankStatement::toggle(int r, Mark mark) {
    if (r < 0 || r >= int(m_rows.size())) {
        return;
    }
    Row& row = m_rows[size_t(r)];
    if (mark == Mark::Accepted && row.ownerId == 0) {
        prompter().info(this,
                        QStringLiteral("Choose the owner of this payment before accepting it."),
                        kTitle);
        m_owner->setFocus();
        return;
    }
    row.mark = row.mark == mark ? Mark::None : mark;
    fillRow(r);
    updateTotals();
}

bool BankStatement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_grid) {
        const int r = m_grid->currentRow();
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter always accepts, never clears, and moves to the next row, so proposals can
                // be accepted one after another. An ownerless row goes through toggle only for its
                // message.
                if (r >= 0 && r < int(m_rows.size())) {
                    if (m_rows[size_t(r)].ownerId == 0) {
                        toggle(r, Mark::Accepted);  // says why not
                        return true;
                    }
                    m_rows[size_t(r)].mark = Mark::Accepted;
                    fillRow(r);
                    updateTotals();
                    if (r + 1 < int(m_rows.size())) {
                        m_grid->setCurrentCell(r + 1, ColDate);
                    }
                }
                // Returning true consumes the key even when there is no current row.
                return true;
            // Space toggles acceptance, and Delete toggles ignoring.
            case Qt::Key_Space:
                toggle(r, Mark::Accepted);
                return true;
            case Qt::Key_Delete:
                toggle(r, Mark::Ignored);
                return true;
            default:
                break;
        }
    } else if ((watched == m_owner || watched == m_owner->lineEdit()) &&
               (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // The owner typed or picked: set it and go back to the list.
        ownerPicked();
        m_grid->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Collects the accepted lines with their owners and the ids of the ignored lines from the marks,
// stores the ignores first, then posts the accepted lines with a work date taken from the open
// month.
void BankStatement::postReceipts() {
    std::vector<PostLine> accept;
    std::vector<qint64> ignore;
    for (const Row& row : m_rows) {
        if (row.mark == Mark::Accepted) {
            accept.push_back({row.line.id, row.ownerId});
        } else if (row.mark == Mark::Ignored) {
            ignore.push_back(row.line.id);
        }
    }
    try {
        if (!ignore.empty()) {
            SetBankLinesIgnored(m_db, ignore, true);
        }
        const BankPostResult result =
            PostBankLines(m_db, accept, DefaultWorkDate(OpenMonth(m_db)));
        QString message = result.message;
        if (!ignore.empty()) {
            message += QStringLiteral(" %1 %2 set aside as ignored.")
                           .arg(ignore.size())
                           .arg(ignore.size() == 1 ? QStringLiteral("line was")
                                                   : QStringLiteral("lines were"));
        }
        prompter().info(this, message, kTitle);
    } catch (const DbError& e) {
        prompter().info(this,
                        QStringLiteral("Nothing was posted: %1").arg(e.description()), kTitle,
                        PromptIcon::Critical);
    }
    // The list is read again whether posting succeeded or failed, so marks that were not stored
    // are dropped.
    reload();
}

// Returns true only when the statement was read and stored; a StatementError or DbError is shown
// and the list is not reloaded.
bool BankStatement::importFile(const QString& path) {
    try {
        QFile head(path);
        StatementFormat format = StatementFormat::Auto;
        // The format is detected here to learn whether a mapping is needed; if the file cannot be
        // opened it stays Auto and ReadStatementFile reports the problem.
        if (head.open(QIODevice::ReadOnly)) {
            format = DetectStatementFormat(head.read(4096));
            head.close();
        }
        std::optional<CsvMapping> mapping;
        // A CSV file is read through the mapping named in the bank account box; a blank or unknown
        // name stops the import with a message.
        if (format == StatementFormat::Csv) {
            const QString name = m_bankAccount->currentText().trimmed();
            mapping = name.isEmpty() ? std::nullopt : LoadCsvMapping(m_db, name);
            if (!mapping) {
                prompter().info(this,
                                QStringLiteral("A CSV statement is read through the column "
                                               "mapping of its bank account; there is none "
                                               "named \"%1\".")
                                    .arg(name),
                                kTitle);
                return false;
            }
        }
        Statement statement = ReadStatementFile(path, format, mapping ? &*mapping : nullptr);
        // The CSV reader never fills bankAccount, so the mapping name stands for the account.
        if (statement.bankAccount.isEmpty() && mapping) {
            statement.bankAccount = mapping->name;
        }
        const ImportResult result =
            ImportStatement(m_db, statement, QFileInfo(path).fileName());
        prompter().info(this, result.message, kTitle);
    } catch (const StatementError& e) {
        prompter().info(this, e.message() + QStringLiteral(". Nothing was stored."), kTitle,
                        PromptIcon::Critical);
        return false;
    } catch (const DbError& e) {
        prompter().info(this, QStringLiteral("Nothing was stored: %1").arg(e.description()),
                        kTitle, PromptIcon::Critical);
        return false;
    }
    // Reloads only after success, to show the newly imported lines.
    reload();
    return true;
}

// Imports only when a path comes back from the file chooser.
void BankStatement::chooseAndImport() {
    const std::optional<QString> path = prompter().chooseFile(
        this, QStringLiteral("Import Statement"), QString(),
        QStringLiteral("Bank statements (*.xml *.ofx *.qfx *.csv *.txt);;All files (*)"));
    if (path) {
        importFile(*path);
    }
}

// Registers the menu command that opens the dialog modally on the context's database, parented to
// the main window.
void RegisterBankWindows(WindowRegistry& registry) {
    registry.registerCommand(QStringLiteral("mnuBankStatement"), [](AppContext& ctx) {
        BankStatement dialog(ctx.db, ctx.mainWindow);
        prompter().runModal(&dialog);
    });
}

}  // namespace kelvo
