/*
 * Lists a horse's blood tests, one row per test with its code, date, vet and a column per blood
 * field, and edits one test in a three-page dialog. The list window sets the dialog's public
 * fields, calls InitForm and runs the dialog modally. InitForm loads the stored test; onAccept
 * checks the typed values and then the date before SaveBloodTest stores them with the stamp read
 * at load. BloodFields drives both the list headings and the dialog fields, so its order must
 * match the order of each test's values.
 */
#include "health/ui/HealthHorseBloodRecords.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "ledger/ui/DebtorsWidgets.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

namespace {
// Each BloodField's page number must lie between 1 and this count, since the constructor indexes
// the pages with page - 1.
constexpr int kPages = 3;

// A measured value as the list and the fields show it.
QString ValueText(double value) {
    return PlainNumber(value);
}
}  // namespace

HealthHorseBloodRecords::HealthHorseBloodRecords(Database& db, QWidget* parent)
    : HealthListWindow(db, QStringLiteral("HealthHorseBloodRecords"), QStringLiteral("LVBlood"),
                       QStringLiteral("First select a Blood Record!"), parent) {
    setWindowTitle(QStringLiteral("Blood Records"));
    // Three fixed columns come first, then one per BloodField in its order; fillRows appends each
    // test's values in that same order, so the cells fall under the right headings.
    QStringList headings = {QStringLiteral("Code"), QStringLiteral("Date"), QStringLiteral("Vet")};
    for (const BloodField& f : BloodFields()) {
        headings << QString::fromLatin1(f.caption);
    }
    list()->setColumns(headings);
    list()->setMinimumSize(640, 240);
}

void HealthHorseBloodRecords::showHorse(qint64 horseIR, const QString& horseName) {
    // fillRows reads the horse key, so it is stored before fill is called.
    g_HorseIR = horseIR;
    g_HorseName = horseName;
    fill();
}

void HealthHorseBloodRecords::fillRows() {
    for (const BloodTest& t : ListBloodTests(m_db, g_HorseIR)) {
        // The test id is also stored as the row's key, and the code column shows it through
        // ZeroPad5.
        QStringList cells = {ZeroPad5(t.id), t.date, t.vet};
        for (double v : t.values) {
            cells << ValueText(v);
        }
        // SetListed attaches the stamp the test carried when it was listed to its row.
        SetListed(list()->addRow(cells, t.id), t.loaded);
    }
}

void HealthHorseBloodRecords::openDetails(int mode, qint64 key) {
    // The dialog lives on the stack for one modal run, and its public fields must all be set
    // before InitForm, which reads them.
    HealthHorseBloodRecordsDetails details(m_db, this);
    details.g_DetailView = mode;
    details.g_BloodIR = key;
    details.g_HorseIR = g_HorseIR;
    details.g_HorseName = g_HorseName;
    details.InitForm();
    prompter().runModal(&details);
}

void HealthHorseBloodRecords::addRecord() {
    openDetails(HealthHorseBloodRecordsDetails::kAdd, 0);
}

void HealthHorseBloodRecords::viewRecord(qint64 key) {
    openDetails(HealthHorseBloodRecordsDetails::kView, key);
}

void HealthHorseBloodRecords::modifyRecord(qint64 key) {
    openDetails(HealthHorseBloodRecordsDetails::kModify, key);
}

void HealthHorseBloodRecords::deleteRecord(qint64 key) {
    // Nothing is deleted unless the user answers yes; the key goes to DeleteBloodTest together
    // with listed().
    if (prompter().yesNo(
            this, QStringLiteral("Are you sure you want to delete this Blood Record Entry ?"))) {
        DeleteBloodTest(m_db, key, listed());
    }
}

HealthHorseBloodRecordsDetails::HealthHorseBloodRecordsDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HealthHorseBloodRecordsDetails"));
    setWindowTitle(tr("Blood Record Details"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stkPages"));
    // There is one form layout per page, indexed 0 to kPages - 1, and the value loop below fills
    // forms[f.page - 1].
    QFormLayout* forms[kPages] = {};
    for (int i = 0; i < kPages; ++i) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("page%1").arg(i + 1));
        forms[i] = new QFormLayout(page);
        m_pages->addWidget(page);
    }
    QWidget* first = m_pages->widget(0);
    m_horseCode = MakeLineEdit(first, QStringLiteral("txtHorseCode"));
    m_horseName = MakeLineEdit(first, QStringLiteral("txtHorseName"));
    // The horse code and name are locked because InitForm fills them from the horse the list
    // window passed in.
    LockField(m_horseCode);
    LockField(m_horseName);
    m_date = new DateField(first);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_vet = MakeLineEdit(first, QStringLiteral("txtstrVet"), 50);
    m_vet->setMinimumWidth(240);
    forms[0]->addRow(tr("Horse Code"), m_horseCode);
    forms[0]->addRow(tr("Name of Horse"), m_horseName);
    forms[0]->addRow(tr("Date"), m_date);
    forms[0]->addRow(tr("Vet / Doctor"), m_vet);
    // Each value field goes onto the page its BloodField names, takes at most 15 characters, and
    // sits in m_values at the same index as in BloodFields, so InitForm and onAccept can walk both
    // together.
    for (int i = 0; i < kBloodValueCount; ++i) {
        const BloodField& f = BloodFields()[size_t(i)];
        QLineEdit* e = MakeLineEdit(m_pages->widget(f.page - 1),
                                    QStringLiteral("txt") + QString::fromLatin1(f.column), 15);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        forms[f.page - 1]->addRow(QString::fromLatin1(f.caption), e);
        m_values[size_t(i)] = e;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = MakeButton(this, "btnBack", tr("&Back"));
    m_next = MakeButton(this, "btnNext", tr("&Next"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    m_accept = AddAcceptCancel(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Back and Next each move one page, and showPage clamps the result, so Back on page 0 stays on
    // page 0.
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(page() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(page() + 1); });
    connect(m_accept, &QPushButton::clicked, this, &HealthHorseBloodRecordsDetails::onAccept);
    InstallEnterToTab(this);
}

int HealthHorseBloodRecordsDetails::page() const {
    return m_pages->currentIndex();
}

void HealthHorseBloodRecordsDetails::showPage(int page) {
    // Out-of-range pages are clamped; for example, 3 becomes 2 and -1 becomes 0.
    page = qBound(0, page, kPages - 1);
    m_pages->setCurrentIndex(page);
    m_back->setVisible(page > 0);
    m_next->setVisible(page < kPages - 1);
    // Accept is shown only on the last page, and never in view mode.
    m_accept->setVisible(page == kPages - 1 && g_DetailView != kView);
    // The first field of the page a user fills.
    if (page == 0) {
        m_date->setFocus();
    } else {
        // BloodField pages are 1-based, so page index 1 looks for the first field whose page is 2,
        // and the loop stops at that first match.
        for (int i = 0; i < kBloodValueCount; ++i) {
            if (BloodFields()[size_t(i)].page == page + 1) {
                m_values[size_t(i)]->setFocus();
                break;
            }
        }
    }
}

void HealthHorseBloodRecordsDetails::InitForm() {
    // A horse key of 0 or below leaves the code empty.
    m_horseCode->setText(g_HorseIR > 0 ? ZeroPad5(g_HorseIR) : QString());
    m_horseName->setText(g_HorseName);
    // These defaults, today's date on a default-constructed test, are used for a new test and are
    // kept when the load finds nothing or throws.
    BloodTest test;
    test.date = DateText(Today());
    if (g_DetailView != kAdd && g_BloodIR > 0) {
        try {
            if (const std::optional<BloodTest> stored = LoadBloodTest(m_db, g_BloodIR)) {
                test = *stored;
            }
        } catch (const std::exception& e) {
            ShowError(this, e);
        }
    } else {
        // In add mode, or without a key, the key is reset to 0, so the save receives id 0.
        g_BloodIR = 0;
    }
    // A stored date that does not parse leaves the field at the date it already held.
    if (const std::optional<QDate> d = ParseDateText(test.date)) {
        m_date->setDate(*d);
    }
    // For a new test this is the default stamp; onAccept hands it unchanged to the save.
    m_loaded = test.loaded;
    m_vet->setText(test.vet);
    for (int i = 0; i < kBloodValueCount; ++i) {
        m_values[size_t(i)]->setText(ValueText(test.values[size_t(i)]));
    }
    const bool view = g_DetailView == kView;
    // View mode disables whole pages, while Back and Next, which lie outside the pages, stay
    // usable.
    for (int i = 0; i < kPages; ++i) {
        m_pages->widget(i)->setEnabled(!view);
    }
    showPage(0);
}

void HealthHorseBloodRecordsDetails::onAccept() {
    if (g_DetailView == kView) {
        return;
    }
    std::array<QString, kBloodValueCount> typed;
    for (int i = 0; i < kBloodValueCount; ++i) {
        typed[size_t(i)] = m_values[size_t(i)]->text();
    }
    BloodTest test;
    test.id = g_BloodIR;
    test.horseId = g_HorseIR;
    test.vet = m_vet->text();
    // CheckBloodValues parses the typed texts into test.values and returns a message when it
    // refuses them; an empty message means they passed. The values are checked before the date.
    const QString refusal = CheckBloodValues(g_HorseIR, typed, &test.values);
    if (!refusal.isEmpty()) {
        prompter().info(this, refusal);
        return;
    }
    // An invalid date sends the user back to page 0, where the date field is.
    if (!m_date->validate()) {
        showPage(0);
        return;
    }
    test.date = m_date->text();
    test.loaded = m_loaded;
    try {
        BusyPointer busy;
        // The returned key replaces g_BloodIR, so an added test now carries its stored id.
        g_BloodIR = SaveBloodTest(m_db, test);
    } catch (const std::exception& e) {
        // On failure the error is shown and the dialog stays open with what the user typed.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
