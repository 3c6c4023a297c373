/*
 * Builds the two-page horse selection window on a QStackedWidget: page 0 collects the criteria,
 * and page 1 takes a placement for each of the ten fields and a heading. Next and Back switch
 * pages through showPage, which also shows only that page's buttons and moves the focus. Preview
 * and Print call RunReport, which turns the placements into columns, stores their headings and
 * checks the criteria. It then runs a zReport on the statement built from the criteria and the
 * columns.
 */
#include "reports/ui/ReportConsoleHorseSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Prompter.h"
#include "common/ui/WindowRegistry.h"
#include "db/Database.h"
#include "reports/HorseSelection.h"
#include "reports/ui/ReportOptionConsole.h"
#include "reports/ui/zReport.h"

namespace kelvo {

namespace {

// Page two shows the placement boxes in this order (indices into
// HorseSelectionFields()).
constexpr int kShownOrder[kHorseSelectionFieldCount] = {0, 1, 2, 8, 9, 7, 5, 4, 3, 6};

// Puts "Not specified" with data 0 first, then each table row ordered by description and key,
// showing the description and keeping the key as data; criteria() passes that data on, so the
// first item gives 0.
void fillList(Database& db, QComboBox* list, const QString& table, const QString& key) {
    list->addItem(QStringLiteral("Not specified"), qint64(0));
    Query q(db, QStringLiteral("SELECT %1, strDescription FROM %2 ORDER BY strDescription, %1")
                    .arg(key, table));
    q.exec();
    while (q.next()) {
        list->addItem(q.str(1), q.lng(0));
    }
}

}  // namespace

ReportConsoleHorseSelection::ReportConsoleHorseSelection(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("ReportConsoleHorseSelection"));
    setWindowTitle(QStringLiteral("Horses"));

    // Page one: the criteria.
    auto* criteriaPage = new QWidget(m_pages);
    auto* criteriaLayout = new QVBoxLayout(criteriaPage);
    auto* criteriaTitle =
        new QLabel(QStringLiteral("Select Criteria for the Horse Selection Report:"), criteriaPage);
    criteriaTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    criteriaLayout->addWidget(criteriaTitle);
    auto* grid = new QGridLayout;
    int row = 0;
    // row++ gives each text field its own grid row in call order; the date row and the lists take
    // the rows after them.
    m_name = addText(grid, row++, "Name of Horse", "txtstrName", 26);
    m_sire = addText(grid, row++, "Sire", "txtstrSire", 26);
    m_dam = addText(grid, row++, "Dam", "txtstrDam", 26);
    m_damSire = addText(grid, row++, "Sire of Dam", "txtstrDamSire", 26);
    m_year = addText(grid, row++, "Year of Birth (eg. 2000)", "txtYearOfBirth", 4);
    m_dobRange = new QCheckBox(QStringLiteral("OR "), criteriaPage);
    m_dobRange->setObjectName(QStringLiteral("chkDateOfBirth"));
    m_dobFrom = new DateField(criteriaPage);
    m_dobTo = new DateField(criteriaPage);
    auto* dobRow = new QHBoxLayout;
    dobRow->addWidget(m_dobRange);
    // Both dates start at today and are disabled, pickers included, until the OR box is ticked.
    for (auto [field, caption, name] : {std::tuple{m_dobFrom, "Date Of Birth - From", "txtDOBFrom"},
                                        std::tuple{m_dobTo, "Date Of Birth - To", "txtDOBTo"}}) {
        SetUpConsoleDate(field, name, Today());
        field->setEnabled(false);
        field->pickerButton()->setEnabled(false);
        auto* label = new QLabel(QString::fromUtf8(caption), criteriaPage);
        label->setBuddy(field);
        dobRow->addWidget(label);
        dobRow->addWidget(field);
        dobRow->addWidget(field->pickerButton());
    }
    dobRow->addStretch();
    grid->addLayout(dobRow, row++, 0, 1, 3);
    // The box enables or disables both fields and both pickers together.
    connect(m_dobRange, &QCheckBox::toggled, this, [this](bool on) {
        for (DateField* f : {m_dobFrom, m_dobTo}) {
            f->setEnabled(on);
            f->pickerButton()->setEnabled(on);
        }
    });
    m_district = addText(grid, row++, "District of Foaling", "txtstrDistrictFoaling", 25);
    m_breeder = addText(grid, row++, "Breeder", "txtstrBreeder", 25);
    m_location = addText(grid, row++, "Location", "txtstrLocation", 26);
    auto addList = [&](const char* caption, const char* name) {
        auto* list = new QComboBox(criteriaPage);
        list->setObjectName(QLatin1String(name));
        auto* label = new QLabel(QString::fromUtf8(caption), criteriaPage);
        label->setBuddy(list);
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row++, 1, Qt::AlignLeft);
        return list;
    };
    m_colour = addList("Colour", "cmbColour");
    m_gender = addList("Gender", "cmbGender");
    m_status = addList("Status", "cmbStatus");
    // criteria() casts the current index straight to HorseStatusFilter, so these three items must
    // stay in that enum's order.
    m_status->addItems({QStringLiteral("All horses"), QStringLiteral("Active horses"),
                        QStringLiteral("Inactive horses")});
    grid->setColumnStretch(2, 1);
    criteriaLayout->addLayout(grid);
    criteriaLayout->addStretch();
    // If filling fails, the error is shown and the window is still built with whatever items were
    // added; a colour failure leaves gender unfilled.
    try {
        fillList(db, m_colour, QStringLiteral("tColour"), QStringLiteral("ColourIR"));
        fillList(db, m_gender, QStringLiteral("tGender"), QStringLiteral("GenderIR"));
    } catch (const DbError& e) {
        ShowError(this, e);
    }
    m_pages->addWidget(criteriaPage);

    // Page two: the columns and the heading.
    auto* columnsPage = new QWidget(m_pages);
    auto* columnsLayout = new QVBoxLayout(columnsPage);
    auto* columnsTitle =
        new QLabel(QStringLiteral("Select The Fields to be displayed:"), columnsPage);
    columnsTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    columnsLayout->addWidget(columnsTitle);
    columnsLayout->addWidget(new QLabel(
        QStringLiteral("Place up to 4 fields in the order you wish them to appear in on the "
                       "report:"),
        columnsPage));
    auto* places = new QGridLayout;
    // Boxes are laid out in kShownOrder, five rows in two column pairs; for example, shown index 7
    // goes to row 2, grid column 2, with its label in column 3. m_positions is indexed by field,
    // not by shown place.
    for (int shown = 0; shown < kHorseSelectionFieldCount; ++shown) {
        const int f = kShownOrder[shown];
        const HorseSelectionField& field = HorseSelectionFields()[size_t(f)];
        auto* box = new QLineEdit(columnsPage);
        box->setObjectName(QStringLiteral("txtPlace") + QLatin1String(field.name));
        // Each box takes a single character as its place.
        box->setMaxLength(1);
        SizeForCharacters(box, 3);
        box->setMaximumWidth(box->minimumWidth());
        box->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(QString::fromUtf8(field.box), columnsPage);
        label->setBuddy(box);
        places->addWidget(box, shown % 5, (shown / 5) * 2, Qt::AlignLeft);
        places->addWidget(label, shown % 5, (shown / 5) * 2 + 1);
        m_positions[size_t(f)] = box;
    }
    places->setColumnStretch(1, 1);
    places->setColumnStretch(3, 2);
    columnsLayout->addLayout(places);
    columnsLayout->addWidget(
        new QLabel(QStringLiteral("Enter a heading for the report:"), columnsPage));
    m_heading = new QLineEdit(columnsPage);
    m_heading->setObjectName(QStringLiteral("txtReportHeading"));
    columnsLayout->addWidget(m_heading);
    columnsLayout->addStretch();
    m_pages->addWidget(columnsPage);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption) {
        return AddConsoleButton(this, buttons, name, caption);
    };
    m_back = addButton("btnBack", "&Back");
    buttons->addStretch();
    m_next = addButton("btnNext", "&Next");
    m_preview = addButton("btnPreview", "&Preview");
    m_print = addButton("btnPrint", "P&rint");
    auto* close = addButton("btnClose", "&Close");
    // Next and Back only switch pages; nothing is checked on the way.
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_preview, &QPushButton::clicked, this, [this] { RunReport(false); });
    connect(m_print, &QPushButton::clicked, this, [this] { RunReport(true); });
    connect(close, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // Focus runs through page 0 to Next, then the placement boxes in shown order, the heading and
    // page 1's buttons.
    QList<QWidget*> order{m_name,     m_sire,    m_dam,    m_damSire,  m_year,
                          m_dobRange, m_dobFrom, m_dobTo,  m_district, m_breeder,
                          m_location, m_colour,  m_gender, m_status,   m_next};
    for (const int f : kShownOrder) {
        order << m_positions[size_t(f)];
    }
    order << m_heading << m_preview << m_print << m_back << close;
    SetFocusOrder(order);
    InstallEnterToTab(this);
    // showPage needs the buttons to exist because it sets their visibility.
    showPage(0);
    resize(sizeHint().expandedTo(QSize(520, 0)));
}

// Caps the text at length characters and fixes the width at the minimum SizeForCharacters sets for
// length + 1; for example, the year's 4 gives a five-character box. Label and field fill columns 0
// and 1 of the given row.
QLineEdit* ReportConsoleHorseSelection::addText(QGridLayout* grid, int row, const char* caption,
                                                const char* name, int length) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setMaxLength(length);
    SizeForCharacters(field, length + 1);
    field->setMaximumWidth(field->minimumWidth());
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, Qt::AlignLeft);
    return field;
}

// Page 0 shows Next; page 1 shows Back, Preview and Print, and Close stays throughout.
void ReportConsoleHorseSelection::showPage(int page) {
    m_pages->setCurrentIndex(page);
    m_next->setVisible(page == 0);
    m_back->setVisible(page == 1);
    m_preview->setVisible(page == 1);
    m_print->setVisible(page == 1);
    (page == 0 ? m_name : m_positions[0])->setFocus();
}

int ReportConsoleHorseSelection::currentPage() const {
    return m_pages->currentIndex();
}

// Reads every widget as it stands, ranged dates included even when the box is unticked; colour and
// gender come from the combos' key data.
HorseSelectionCriteria ReportConsoleHorseSelection::criteria() const {
    HorseSelectionCriteria c;
    c.name = m_name->text();
    c.sire = m_sire->text();
    c.dam = m_dam->text();
    c.damSire = m_damSire->text();
    c.yearOfBirth = m_year->text();
    c.districtFoaling = m_district->text();
    c.breeder = m_breeder->text();
    c.location = m_location->text();
    c.dobRange = m_dobRange->isChecked();
    c.dobFrom = m_dobFrom->text();
    c.dobTo = m_dobTo->text();
    c.status = static_cast<HorseStatusFilter>(m_status->currentIndex());
    c.colourId = m_colour->currentData().toLongLong();
    c.genderId = m_gender->currentData().toLongLong();
    return c;
}

void ReportConsoleHorseSelection::RunReport(bool print) {
    QStringList positions;
    // positions comes out in field order, as m_positions is.
    for (QLineEdit* box : m_positions) {
        positions << box->text();
    }
    QString message;
    const auto columns = PlaceHorseSelectionFields(positions, &message);
    // A failed placement shows its message and stops before any heading changes.
    if (!columns) {
        prompter().info(this, message);
        return;
    }
    const QStringList headings = columns->headings();
    // The headings are stored before the criteria check, so they change even when the run stops on
    // bad criteria.
    Column1Heading = headings[0];
    Column2Heading = headings[1];
    Column3Heading = headings[2];
    Column4Heading = headings[3];
    const HorseSelectionCriteria c = criteria();
    message = CheckHorseSelectionCriteria(c);
    // A criteria message sends the user back to page 0 with focus on the year field.
    if (!message.isEmpty()) {
        prompter().info(this, message);
        showPage(0);
        m_year->setFocus();
        return;
    }
    // The dates are validated only when the range is ticked and the year is blank, so a filled
    // year skips date validation.
    if (c.dobRange && c.yearOfBirth.trimmed().isEmpty() &&
        (!m_dobFrom->validate() || !m_dobTo->validate())) {
        return;
    }
    try {
        zReport rpt(m_db, window());
        rpt.blnPrint = print;
        rpt.g_strSQL = HorseSelectionStatement(criteria(), *columns);
        // The formulas are the report heading first, then every column heading in order.
        rpt.g_strFormulas = QStringList{m_heading->text()} + headings;
        rpt.LoadHorseSelection();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void ReportConsoleHorseSelection::keyPressEvent(QKeyEvent* event) {
    // When CloseConsoleOnEscape does not take the key, QWidget handles it.
    if (!CloseConsoleOnEscape(this, event)) {
        QWidget::keyPressEvent(event);
    }
}

}  // namespace kelvo
