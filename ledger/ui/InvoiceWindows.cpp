/*
 * Builds the owner and horse current-invoice windows on one base class. The base constructor lays
 * out the drop-down, the list and the total. The horse window inserts its own fields and then
 * calls finish, which appends the button row, fills the drop-down and lists the first choice.
 * readList is the single path that refills the list and the total and then calls the virtual
 * listed hook; adding, deleting and marking pro rata all end by calling it again. Rows keep their
 * key, a credit flag and, on the horse side, their listed amounts and stored pro-rata days in item
 * data roles, which later actions read back.
 */
#include "ledger/ui/InvoiceWindows.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "ledger/ChargeRules.h"
#include "ledger/Invoices.h"
#include "ledger/Ledger.h"
#include "ledger/ui/ChargeHorseSingle.h"
#include "ledger/ui/ChargeOwnerSingle.h"
#include "ledger/ui/CreditHorseSingle.h"
#include "ledger/ui/CreditOwnerSingle.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "reports/InvoiceStatements.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {
// Column 0 of each row holds true here when the row came from the credit table, because the row
// key alone does not say which table it belongs to.
constexpr int kCreditRole = Qt::UserRole + 1;
// A horse row's amount and original amount as listed (unrounded).
constexpr int kListedRole = Qt::UserRole + 3;

// Auto-default is off so that a button with focus does not become the window's default button.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Only changes the separator of a stored date for display, so a/b/c is listed as a-b-c.
QString listDate(const QString& stored) {
    QString d = stored;
    return d.replace(QLatin1Char('/'), QLatin1Char('-'));
}
}  // namespace

// ---- Both windows ----

CurrentInvoiceWindow::CurrentInvoiceWindow(Database& db, Side side, QWidget* parent)
    : QWidget(parent), m_db(db), m_side(side) {
    const bool owner = side == Side::Owner;
    setObjectName(owner ? QStringLiteral("InvoiceOwner") : QStringLiteral("InvoiceHorse"));
    setWindowTitle(owner ? tr("Owner Invoice") : tr("Horse Invoice"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_choice = new QComboBox(this);
    m_choice->setObjectName(owner ? QStringLiteral("cmbOwner") : QStringLiteral("cmbHorse"));
    m_choice->setMinimumWidth(260);
    top->addWidget(new QLabel(owner ? tr("Select Owner :-") : tr("Select Horse :-"), this));
    top->addWidget(m_choice, 1);
    layout->addLayout(top);
    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVInvoice"));
    // The owner list has three columns and the horse list has seven, so the amount sits in column
    // 2 or column 4 and readList aligns that column to match.
    if (owner) {
        m_list->setColumns({tr("Date"), tr("Invoice Description"), tr("Amount")});
        m_list->setColumnWidth(1, 320);
    } else {
        m_list->setColumns({tr("Date"), tr("Code"), tr("Horse Name"), tr("Invoice Description"),
                            tr("Amount"), tr("Pro Rata"), tr("Original Amt")});
        // One width for each of the seven horse columns, in the same order as the captions above.
        const int widths[] = {85, 55, 140, 220, 90, 65, 95};
        for (int i = 0; i < 7; ++i) {
            m_list->setColumnWidth(i, widths[i]);
        }
    }
    m_list->setMinimumSize(owner ? 560 : 790, 300);
    layout->addWidget(m_list, 1);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(new QLabel(tr("Total:"), this));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    m_total->setMinimumWidth(110);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setFrameShape(QFrame::StyledPanel);
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);
    // Each new choice in the drop-down rereads the list for that owner or horse.
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] {
        m_loaded = false;
        readList();
    });
}

// Called at the end of each subclass constructor. By then the object is already the subclass, so
// the call to listed from readList reaches the override. The buttons go at the bottom because
// finish appends them after any fields the subclass has added.
void CurrentInvoiceWindow::finish(const QList<QPushButton*>& extraButtons) {
    auto* row = new QHBoxLayout;
    auto* addCharge = button(this, tr("Add Charge"), "btnAddCharge");
    auto* addCredit = button(this, tr("Add Credit"), "btnAddCredit");
    auto* remove = button(this, tr("&Delete"), "btnDelete");
    auto* close = button(this, tr("&Close"), "btnClose");
    // The order is the add charge, add credit and delete buttons, then the extra buttons, then a
    // stretch, with close last at the right.
    for (QPushButton* b : QList<QPushButton*>{addCharge, addCredit, remove} + extraButtons) {
        row->addWidget(b);
    }
    row->addStretch(1);
    row->addWidget(close);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(addCharge, &QPushButton::clicked, this, [this] { addEntry(false); });
    connect(addCredit, &QPushButton::clicked, this, [this] { addEntry(true); });
    connect(remove, &QPushButton::clicked, this, &CurrentInvoiceWindow::deleteRow);
    connect(close, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
    InstallEnterToTab(this);
    try {
        // Filling with signals blocked stops currentIndexChanged from rereading the list once per
        // item; readList runs once afterwards instead.
        const QSignalBlocker blocker(m_choice);
        FillChoices(m_choice, m_side == Side::Owner ? OwnersBySurname(m_db) : HorsesByName(m_db));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    readList();
    m_choice->setFocus();
}

qint64 CurrentInvoiceWindow::chosenKey() const {
    return ChosenKey(m_choice);
}

QString CurrentInvoiceWindow::chosenName() const {
    return m_choice->currentText();
}

// Both pointers must be valid. They are written only when a row is current.
bool CurrentInvoiceWindow::selectedRow(qint64* key, bool* credit) const {
    const QTreeWidgetItem* row = m_list->currentItem();
    if (!row) {
        return false;
    }
    *key = SortableList::rowKey(row).toLongLong();
    *credit = row->data(0, kCreditRole).toBool();
    return true;
}

// Clears m_loaded first, so the flag is true only when this read has listed at least one row.
void CurrentInvoiceWindow::readList() {
    const bool owner = m_side == Side::Owner;
    m_list->clear();
    m_loaded = false;
    double total = 0;
    try {
        const qint64 key = chosenKey();
        // Charges and credits are joined into one result. Credits are negated, and Code is 0 for a
        // charge and 1 for a credit, so rows sort by date, then charges before credits, then by
        // key. Both placeholders bind the same key. The horse query also returns the original
        // amount (negated for credits) and the stored days and percentage.
        Query q(m_db,
                owner ? QStringLiteral(
                            "SELECT dteDate, strDescription, dblAmount, 0 AS Code, "
                            "GLOwnerChargeIR AS IR, 0, 0 FROM tGLOwnerCharge WHERE refOwnerID = ? "
                            "UNION ALL SELECT dteDate, strDescription, -dblAmount, 1 AS Code, "
                            "GLOwnerCreditIR AS IR, 0, 0 FROM tGLOwnerCredit WHERE refOwnerID = ? "
                            "ORDER BY 1, 4, 5")
                      : QStringLiteral(
                            "SELECT dteDate, strDescription, dblAmount, 0 AS Code, "
                            "GLHorseChargeIR AS IR, dblOriginalAmt, intDaysIn, intDaysAway, "
                            "dblperProRata FROM tGLHorseCharge WHERE refHorseID = ? "
                            "UNION ALL SELECT dteDate, strDescription, -dblAmount, 1 AS Code, "
                            "GLHorseCreditIR AS IR, -dblOriginalAmt, intDaysIn, intDaysAway, "
                            "dblperProRata FROM tGLHorseCredit WHERE refHorseID = ? "
                            "ORDER BY 1, 4, 5"),
                {key, key});
        q.exec();
        while (q.next()) {
            const double amount = q.dbl(2);
            // The total is the sum of signed amounts, so a charge of 100 and a credit of 30 list a
            // total of 70.
            total += amount;
            QStringList cells;
            if (owner) {
                cells << listDate(q.str(0)) << q.str(1) << FormatAmount(amount);
            } else {
                // A nonzero original amount marks the row as pro-rated: it shows "Yes" and the
                // original amount, otherwise "No" and a blank.
                const double original = q.dbl(5);
                cells << listDate(q.str(0)) << ZeroPad5(key) << chosenName() << q.str(1)
                      << FormatAmount(amount)
                      << (original != 0 ? QStringLiteral("Yes") : QStringLiteral("No"))
                      << (original != 0 ? FormatAmount(original) : QStringLiteral(" "));
            }
            // The row key is the record key taken from column 4 of the query.
            QTreeWidgetItem* row = m_list->addRow(cells, q.lng(4));
            row->setData(0, kCreditRole, q.lng(3) != 0);
            const int amountColumn = owner ? 2 : 4;
            row->setTextAlignment(amountColumn, Qt::AlignRight | Qt::AlignVCenter);
            if (!owner) {
                row->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
                // Keeps the unrounded signed amount and original amount so that markProRata can
                // pass them to ToggleProRata as they were listed.
                row->setData(0, kListedRole, QList<QVariant>{amount, q.dbl(5)});
                // Only pro-rated rows store days in, days away and the percentage, on column 1;
                // listed reads them back.
                if (q.dbl(5) != 0) {
                    row->setData(1, Qt::UserRole + 2,
                                 QList<QVariant>{q.lng(6), q.lng(7), q.lng(8)});
                }
            }
            m_loaded = true;
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // Set even after an error, so it covers the rows that were read before the failure.
    m_total->setText(FormatAmount(total));
    listed();
}

// Refused when the drop-down has no owners or horses at all.
void CurrentInvoiceWindow::addEntry(bool credit) {
    const bool owner = m_side == Side::Owner;
    if (m_choice->count() == 0) {
        prompter().info(this, owner ? tr("No owners found.") : tr("No horses found."));
        return;
    }
    readList();
    // The entry window opens with the chosen owner or horse already fixed; its class is chosen by
    // side and by charge or credit.
    const SingleEntryWindow::FixedSubject fixed{chosenKey(), chosenName()};
    std::unique_ptr<SingleEntryWindow> window;
    if (owner && !credit) {
        window = std::make_unique<ChargeOwnerSingle>(m_db, this, fixed);
    } else if (owner) {
        window = std::make_unique<CreditOwnerSingle>(m_db, this, fixed);
    } else if (!credit) {
        window = std::make_unique<ChargeHorseSingle>(m_db, this, fixed);
    } else {
        window = std::make_unique<CreditHorseSingle>(m_db, this, fixed);
    }
    // The window is modal and is destroyed when the pointer goes out of scope; the list is then
    // reread so the new entry shows.
    prompter().runModal(window.get());
    readList();
}

void CurrentInvoiceWindow::deleteRow() {
    const bool owner = m_side == Side::Owner;
    qint64 key = 0;
    bool credit = false;
    // Refused unless the list holds rows and one of them is selected.
    if (!m_loaded || !selectedRow(&key, &credit)) {
        prompter().info(this, owner ? tr("First select an owner and load details.")
                                    : tr("First select a horse and load details."));
        return;
    }
    const QString what = owner ? (credit ? tr("an Owner Credit") : tr("an Owner Charge"))
                               : (credit ? tr("a Horse Credit") : tr("a Horse Charge"));
    if (!prompter().yesNo(this, tr("Are you sure you want to delete %1?").arg(what))) {
        return;
    }
    try {
        // Reversed by the row's stored values, so nothing of it is left behind.
        if (owner) {
            // The delete function follows the side and the row's credit flag, because the key
            // alone does not name the table.
            credit ? DeleteOwnerCreditRow(m_db, key) : DeleteOwnerChargeRow(m_db, key);
        } else {
            credit ? DeleteHorseCreditRow(m_db, key) : DeleteHorseChargeRow(m_db, key);
        }
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    // The list is reread even when the delete failed.
    readList();
}

// ---- Owner ----

InvoiceOwner::InvoiceOwner(Database& db, QWidget* parent)
    : CurrentInvoiceWindow(db, Side::Owner, parent) {
    // The owner window has no buttons beyond the shared ones.
    finish({});
}

// ---- Horse ----

InvoiceHorse::InvoiceHorse(Database& db, QWidget* parent)
    : CurrentInvoiceWindow(db, Side::Horse, parent) {
    // The horse window adds a row of month, days in month, days away and pro-rata fields. It is
    // inserted at index 1, between the drop-down row and the list.
    auto* row = new QHBoxLayout;
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cmbMonth"));
    // Month names are always in English, whatever the system locale.
    const QLocale english(QLocale::English);
    for (int m = 1; m <= 12; ++m) {
        m_month->addItem(english.standaloneMonthName(m));
    }
    m_daysIn = new QLabel(this);
    m_daysIn->setObjectName(QStringLiteral("lblDaysInMonth"));
    m_daysIn->setMinimumWidth(30);
    m_daysIn->setFrameShape(QFrame::StyledPanel);
    m_daysAway = new QLineEdit(QStringLiteral("0"), this);
    m_daysAway->setObjectName(QStringLiteral("txtDaysAway"));
    m_daysAway->setMaximumWidth(60);
    m_proRata = new QLineEdit(this);
    m_proRata->setObjectName(QStringLiteral("txtProRata"));
    MakeReadOnlyBox(m_proRata);
    m_proRata->setMaximumWidth(80);
    row->addWidget(new QLabel(tr("Month"), this));
    row->addWidget(m_month);
    row->addWidget(new QLabel(tr("Days in month"), this));
    row->addWidget(m_daysIn);
    row->addWidget(new QLabel(tr("# Days Away"), this));
    row->addWidget(m_daysAway);
    row->addWidget(new QLabel(tr("Pro Rata %"), this));
    row->addWidget(m_proRata);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, row);
    connect(m_month, &QComboBox::currentIndexChanged, this, &InvoiceHorse::monthChosen);
    connect(m_daysAway, &QLineEdit::textChanged, this, &InvoiceHorse::recompute);
    {
        // The current month is set with signals blocked, and monthChosen is then called once
        // directly.
        const QSignalBlocker blocker(m_month);
        m_month->setCurrentIndex(Today().month() - 1);
    }
    monthChosen();
    // These buttons are passed to finish, which places them after the delete button.
    auto* mark = button(this, tr("Mark as Pro-Rata"), "btnProRata");
    auto* print = button(this, tr("&Print Horse Invoice"), "btnPrint");
    connect(mark, &QPushButton::clicked, this, &InvoiceHorse::markProRata);
    connect(print, &QPushButton::clicked, this, &InvoiceHorse::printInvoice);
    finish({mark, print});
}

void InvoiceHorse::monthChosen() {
    // The table has no leap years, so February always counts 28 days. Index 3 gives 30, and an
    // index outside 0 to 11 falls back to 30.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int m = m_month->currentIndex();
    m_daysIn->setText(QString::number(m >= 0 && m < 12 ? days[m] : 30));
    recompute();
}

// A blank days-away field counts as 0. Text that is not a number clears the shown percentage but
// leaves m_percent at its last value. A number above the days in the month is cut down to that
// number.
void InvoiceHorse::recompute() {
    int daysIn = m_daysIn->text().trimmed().toInt();
    if (daysIn <= 0) {
        daysIn = 30;
    }
    const QString away = m_daysAway->text().trimmed();
    bool ok = true;
    const int daysAway = away.isEmpty() ? 0 : away.toInt(&ok);
    if (!ok) {
        m_proRata->clear();
        return;
    }
    if (daysAway > daysIn) {
        // Setting the text fires textChanged, which calls recompute again with the clamped value.
        m_daysAway->setText(QString::number(daysIn));  // recomputes again
        return;
    }
    m_percent = ProRataPercent(daysIn, daysAway);
    m_proRata->setText(QString::number(m_percent) + QStringLiteral(" %"));
}

// When several rows are pro-rated, the last one in list order wins. Its days in month replace the
// month's days, while the month drop-down is left as it is.
void InvoiceHorse::listed() {
    // The last pro-rated row's days and percentage come back into the fields.
    QList<QVariant> stored;
    for (int i = 0; i < m_list->count(); ++i) {
        const QVariant v = m_list->row(i)->data(1, Qt::UserRole + 2);
        if (v.isValid()) {
            stored = v.toList();
        }
    }
    if (stored.size() == 3) {
        const qint64 daysIn = stored[0].toLongLong();
        m_daysIn->setText(QString::number(daysIn > 0 ? daysIn : 30));
        m_daysAway->setText(QString::number(stored[1].toLongLong()));
        recompute();
    }
}

// Needs a listed, selected row and a whole, non-negative number of days away. The row is marked
// with the current m_percent and the days shown.
void InvoiceHorse::markProRata() {
    qint64 key = 0;
    bool credit = false;
    if (!loaded() || !selectedRow(&key, &credit)) {
        prompter().info(this, tr("First select a horse and load details."));
        return;
    }
    const QString away = m_daysAway->text().trimmed();
    bool ok = true;
    const int daysAway = away.isEmpty() ? 0 : away.toInt(&ok);
    if (!ok || daysAway < 0) {
        prompter().info(this, tr("# Days Away must be a whole number of days."));
        m_daysAway->setFocus();
        return;
    }
    try {
        const HorseRowKind kind = credit ? HorseRowKind::Credit : HorseRowKind::Charge;
        const QList<QVariant> listed = m_list->currentItem()->data(0, kListedRole).toList();
        // When the row holds no listed amounts, an empty RecordStamp is passed instead of the
        // listed row.
        ToggleProRata(m_db, kind, key, m_percent, m_daysIn->text().toInt(), daysAway,
                      listed.size() == 2
                          ? ListedHorseRow(kind, key, listed[0].toDouble(), listed[1].toDouble())
                          : RecordStamp());
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // Rereads the list and then selects the same key again.
    readList();
    m_list->selectKey(key);
}

// Sets blnPrint to false, so the chosen horse's invoice statement is presented without going to
// the printer.
void InvoiceHorse::printInvoice() {
    try {
        zReport rpt(m_db, window());
        rpt.blnPrint = false;
        rpt.g_strSQL = HorseInvoiceStatement(chosenKey());
        rpt.LoadHorseInvoice();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

}  // namespace kelvo
