/*
 * Shows or edits one horse across five tab pages: passport, owners, the two pictures and other
 * details. The plain text fields are made through one helper that records each in m_texts under
 * its column name. InitForm and onAccept walk that map to move values between the fields and the
 * record's texts. InitForm loads the record named by g_HorseIR and switches between view and
 * modify according to g_DetailView. onAccept runs the field rules again, checks the record with
 * CheckHorse and saves it with the stamp read at load time. The owners page changes only through
 * the partnership dialog.
 */
#include "masterdata/ui/HorseDetails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/PictureBox.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "masterdata/RecordRoutines.h"
#include "masterdata/FieldRules.h"
#include "masterdata/Horses.h"
#include "masterdata/LookUps.h"
#include "masterdata/Partnerships.h"
#include "common/ui/FormHelpers.h"
#include "masterdata/ui/HorseOwners.h"
#include "masterdata/ui/LookUpDetails.h"

namespace kelvo {

namespace {

// Turns a look-up list into the key and description pairs that FillKeyedCombo takes, in the order
// ListLookUps returns them.
std::vector<std::pair<qint64, QString>> Entries(Database& db, LookUpList list) {
    std::vector<std::pair<qint64, QString>> out;
    for (const LookUpEntry& e : ListLookUps(db, list)) {
        out.emplace_back(e.key, e.description);
    }
    return out;
}

}  // namespace

HorseDetails::HorseDetails(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HorseDetails"));
    setWindowTitle(QStringLiteral("Horse Details"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabHorse"));
    // Each field made here is named "txt" plus its column, so "strName" gives txtstrName. It is
    // stored in m_texts under the column, and that column is the key used to read it from and
    // write it into the record.
    auto addText = [this](QFormLayout* form, const QString& label, const QString& column,
                          int length) {
        QLineEdit* e = MakeLineEdit(this, QStringLiteral("txt") + column, length);
        m_texts.insert(column, e);
        form->addRow(label, e);
        return e;
    };

    // Passport
    auto* passport = new QWidget;
    passport->setObjectName(QStringLiteral("pagePassport"));
    auto* f1 = new QFormLayout(passport);
    // The key is only displayed, zero padded, and stays blank for a horse that was not loaded.
    m_code = MakeLineEdit(this, QStringLiteral("txtHorseIR"));
    ShowReadOnly(m_code);
    f1->addRow(QStringLiteral("Horse Code"), m_code);
    addText(f1, QStringLiteral("Passport No."), QStringLiteral("strPassportNumber"), 25);
    addText(f1, QStringLiteral("Barcode No."), QStringLiteral("strBarcodeNumber"), 25);
    QLineEdit* name = addText(f1, QStringLiteral("Name of Horse"), QStringLiteral("strName"), 26);
    m_dob = new DateField(this);
    m_dob->setObjectName(QStringLiteral("txtdteDOB"));
    f1->addRow(QStringLiteral("Date Foaled"), m_dob);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("cmbColour"));
    QPushButton* colourAdd = MakeButton(this, "btnColourAdd", QStringLiteral("Add"));
    QPushButton* colourModify = MakeButton(this, "btnColourModify", QStringLiteral("Modify"));
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour, 1);
    colourRow->addWidget(colourAdd);
    colourRow->addWidget(colourModify);
    f1->addRow(QStringLiteral("Colour"), colourRow);
    m_gender = new QComboBox(this);
    m_gender->setObjectName(QStringLiteral("cmbGender"));
    QPushButton* genderAdd = MakeButton(this, "btnGenderAdd", QStringLiteral("Add"));
    QPushButton* genderModify = MakeButton(this, "btnGenderModify", QStringLiteral("Modify"));
    // The gender list is the one the data file holds.
    genderAdd->setVisible(false);
    genderModify->setVisible(false);
    auto* genderRow = new QHBoxLayout;
    genderRow->addWidget(m_gender, 1);
    genderRow->addWidget(genderAdd);
    genderRow->addWidget(genderModify);
    f1->addRow(QStringLiteral("Gender"), genderRow);
    addText(f1, QStringLiteral("Sire"), QStringLiteral("strSire"), 26);
    addText(f1, QStringLiteral("Dam"), QStringLiteral("strDam"), 26);
    addText(f1, QStringLiteral("Sire of Dam"), QStringLiteral("strDamSire"), 26);
    addText(f1, QStringLiteral("Stud Book Ref"), QStringLiteral("strStudBookRef"), 25);
    addText(f1, QStringLiteral("District of Foaling"), QStringLiteral("strDistrictFoaling"), 25);
    addText(f1, QStringLiteral("Breeder"), QStringLiteral("strBreeder"), 25);
    m_tabs->addTab(passport, QStringLiteral("Passport"));

    // Owners
    auto* owners = new QWidget;
    owners->setObjectName(QStringLiteral("pageOwners"));
    auto* ownersLayout = new QVBoxLayout(owners);
    // The rows are keyed by the horse-owner link key, not by the owner code shown in the first
    // column.
    m_owners = new SortableList(this);
    m_owners->setObjectName(QStringLiteral("LVOwners"));
    m_owners->setColumns({QStringLiteral("Code"), QStringLiteral("Surname"),
                          QStringLiteral("First Name"), QStringLiteral("Percentage"),
                          QStringLiteral("Charge ?")});
    m_owners->setColumnWidth(0, 70);
    m_owners->setColumnWidth(1, 150);
    QPushButton* partnership =
        MakeButton(this, "btnModifyPartnership", QStringLiteral("&Modify Partnership"));
    ownersLayout->addWidget(m_owners, 1);
    ownersLayout->addWidget(partnership, 0, Qt::AlignRight);
    m_tabs->addTab(owners, QStringLiteral("Owners"));

    // Horse ID and Picture
    const QString start = db.dataDir();
    m_horseId = new PictureBox(this);
    m_horseId->setObjectNames(QStringLiteral("txtstrHorseIDPath"),
                              QStringLiteral("btnHorseIDBrowse"),
                              QStringLiteral("chkHorseIDStretch"), QStringLiteral("imgHorseID"));
    m_horseId->setStartFolder(start);
    m_picture = new PictureBox(this);
    m_picture->setObjectNames(QStringLiteral("txtstrPicturePath"),
                              QStringLiteral("btnPictureBrowse"),
                              QStringLiteral("chkPictureStretch"), QStringLiteral("imgPicture"));
    m_picture->setStartFolder(start);
    m_horseId->pathField()->setMaxLength(150);
    m_picture->pathField()->setMaxLength(150);
    m_horseId->setCaption(QStringLiteral("Picture of Horse ID"));
    m_picture->setCaption(QStringLiteral("Picture of Horse"));
    // Builds one tab page per picture box, using the object name and caption from each tuple.
    for (auto [box, page, caption] : {std::tuple{m_horseId, "pageHorseID", "Horse ID"},
                                      std::tuple{m_picture, "pagePicture", "Picture"}}) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(page));
        auto* l = new QVBoxLayout(w);
        l->addWidget(box);
        m_tabs->addTab(w, QString::fromLatin1(caption));
    }

    // Other Details
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("pageOtherDetails"));
    auto* f5 = new QFormLayout(other);
    addText(f5, QStringLiteral("Location"), QStringLiteral("strLocation"), 20);
    m_racesWon = MakeLineEdit(this, QStringLiteral("txtlngRacesWon"), 2);
    f5->addRow(QStringLiteral("Races Won"), m_racesWon);
    m_meritRating = MakeLineEdit(this, QStringLiteral("txtlngMeritRating"), 3);
    f5->addRow(QStringLiteral("Merit Rating"), m_meritRating);
    addText(f5, QStringLiteral("Purchase Price"), QStringLiteral("strPurchasePrice"), 15);
    addText(f5, QStringLiteral("Selling Price"), QStringLiteral("strSellingPrice"), 15);
    addText(f5, QStringLiteral("Insured Price"), QStringLiteral("strInsuredPrice"), 15);
    m_active = new QCheckBox(QStringLiteral("Active ?"), this);
    m_active->setObjectName(QStringLiteral("chkbStatus"));
    f5->addRow(m_active);
    m_daysActive = MakeLineEdit(this, QStringLiteral("txtDaysActive"));
    ShowReadOnly(m_daysActive);
    f5->addRow(QStringLiteral("Days Active this Month"), m_daysActive);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtmemNotes"));
    // Tab moves focus instead of typing a tab character, in line with the Enter-to-Tab navigation.
    m_notes->setTabChangesFocus(true);
    f5->addRow(QStringLiteral("Notes"), m_notes);
    m_tabs->addTab(other, QStringLiteral("Other Details"));

    m_accept = MakeButton(this, "btnAccept", QStringLiteral("&Accept"));
    QPushButton* cancel = MakeButton(this, "btnCancel", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // The name and number rules run when the user leaves a field. onAccept runs them once more.
    connect(name, &QLineEdit::editingFinished, this, &HorseDetails::nameLeft);
    connect(m_racesWon, &QLineEdit::editingFinished, this, &HorseDetails::numbersLeft);
    connect(m_meritRating, &QLineEdit::editingFinished, this, &HorseDetails::numbersLeft);
    connect(colourAdd, &QPushButton::clicked, this, [this] { onColour(true); });
    connect(colourModify, &QPushButton::clicked, this, [this] { onColour(false); });
    connect(genderAdd, &QPushButton::clicked, this, [this] { onGender(true); });
    connect(genderModify, &QPushButton::clicked, this, [this] { onGender(false); });
    connect(partnership, &QPushButton::clicked, this, &HorseDetails::onModifyPartnership);
    connect(m_accept, &QPushButton::clicked, this, &HorseDetails::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterToTab(this);
}

// Every field is first reset to add defaults: today's foaling date, zero races and rating, active,
// and zero days.
void HorseDetails::InitForm() {
    for (QLineEdit* e : m_texts) {
        e->clear();
    }
    m_code->clear();
    m_notes->clear();
    m_dob->setDate(Today());
    m_racesWon->setText(QStringLiteral("0"));
    m_meritRating->setText(QStringLiteral("0"));
    m_active->setChecked(true);
    m_daysActive->setText(QStringLiteral("0"));
    qint64 colour = 0;
    qint64 gender = 0;
    QString idPath;
    QString picturePath;
    m_loaded = {};
    try {
        // A positive g_HorseIR whose record loads overwrites those defaults. A missing record or a
        // load error keeps them, with an empty code and an empty stamp.
        if (g_HorseIR > 0) {
            if (const std::optional<HorseRecord> h = LoadHorse(m_db, g_HorseIR)) {
                m_loaded = h->loaded;
                m_code->setText(ZeroPad5(h->horseIR));
                for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
                    it.value()->setText(h->text(it.key()));
                }
                m_notes->setPlainText(h->text(QStringLiteral("memNotes")));
                // A foaling date that parses is shown in the program's date format. One that does
                // not parse is shown as stored.
                const std::optional<QDate> dob = ParseDateText(h->dateFoaled);
                m_dob->setText(dob ? DateText(*dob) : h->dateFoaled);
                colour = h->colourIR;
                gender = h->genderIR;
                m_racesWon->setText(QString::number(h->racesWon));
                m_meritRating->setText(QString::number(h->meritRating));
                m_active->setChecked(h->active);
                idPath = h->text(QStringLiteral("strHorseIDPath"));
                picturePath = h->text(QStringLiteral("strPicturePath"));
                // The active days are computed with today as the reference date, so the figure
                // changes from day to day.
                m_daysActive->setText(
                    QString::number(DaysActiveThisMonth(m_db, g_HorseIR, Today())));
            }
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }

    // View mode disables every tab page, including the partnership and picture buttons, and hides
    // Accept. Only Cancel then closes the dialog.
    const bool view = g_DetailView == kView;
    m_accept->setVisible(!view);
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->widget(i)->setEnabled(!view);
    }
    // These run after the try block, so the drop-downs, owners and pictures are filled even when
    // the load failed. In that case the combo keys are 0 and the picture paths are empty.
    fillColours(colour);
    fillGenders(gender);
    fillOwners();
    loadPicture(m_horseId, idPath);
    loadPicture(m_picture, picturePath);
    // The dialog always reopens on the Passport page.
    m_tabs->setCurrentIndex(0);
}

void HorseDetails::fillColours(qint64 selectKey) {
    try {
        FillKeyedCombo(m_colour, Entries(m_db, LookUpList::Colour), selectKey);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void HorseDetails::fillGenders(qint64 selectKey) {
    try {
        FillKeyedCombo(m_gender, Entries(m_db, LookUpList::Gender), selectKey);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void HorseDetails::fillOwners() {
    m_owners->clear();
    try {
        for (const ShareRow& s : ListShares(m_db, g_HorseIR)) {
            m_owners->addRow({ZeroPad5(s.ownerIR), s.surname, s.firstName, NumberText(s.percentage),
                              YesNoText(s.charge)},
                             s.horseOwnerIR);
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    // Column widths are fitted after all rows are added.
    m_owners->fitColumnsToContents();
}

void HorseDetails::loadPicture(PictureBox* box, const QString& path) {
    // A blank path or a file that is gone leaves the picture empty, quietly.
    if (box->setPath(path) == PictureBox::LoadResult::NotAPicture) {
        prompter().info(this, QStringLiteral("Error: 481 (Invalid picture)"));
    }
}

// Names are kept in capitals, so "red rum" becomes "RED RUM".
void HorseDetails::nameLeft() {
    QLineEdit* name = text(QStringLiteral("strName"));
    name->setText(name->text().toUpper());
}

// Both fields are rewritten together, whichever one was left. Each then holds a plain whole number
// that toLongLong in onAccept can read.
void HorseDetails::numbersLeft() {
    m_racesWon->setText(QString::number(LeadingWholeNumber(m_racesWon->text())));
    m_meritRating->setText(QString::number(LeadingWholeNumber(m_meritRating->text())));
}

// Follows the same pattern as the account names: the shown key is remembered, and modify opens
// only when an entry is shown. After the dialog the list is refilled, selecting the saved key when
// accepted and the previous one otherwise.
void HorseDetails::onColour(bool add) {
    ColourDetails details(m_db, this);
    const qint64 shown = ComboKey(m_colour);
    if (!add) {
        if (shown <= 0) {
            return;
        }
        details.g_ColourIR = shown;
        details.setDescription(m_colour->currentText());
    }
    const int result = prompter().runModal(&details);
    fillColours(result == QDialog::Accepted && details.g_ColourIR > 0 ? details.g_ColourIR : shown);
}

void HorseDetails::onGender(bool add) {
    GenderDetails details(m_db, this);
    const qint64 shown = ComboKey(m_gender);
    if (!add) {
        if (shown <= 0) {
            return;
        }
        details.g_GenderIR = shown;
        details.setDescription(m_gender->currentText());
    }
    const int result = prompter().runModal(&details);
    fillGenders(result == QDialog::Accepted && details.g_GenderIR > 0 ? details.g_GenderIR : shown);
}

// The partnership dialog gets the name as currently typed, which may not be saved yet. The owners
// page is reloaded afterwards.
void HorseDetails::onModifyPartnership() {
    HorseOwners partnership(m_db, this);
    partnership.g_HorseIR = g_HorseIR;
    partnership.g_HorseName = text(QStringLiteral("strName"))->text();
    partnership.InitForm();
    prompter().runModal(&partnership);
    fillOwners();
}

void HorseDetails::onAccept() {
    // Fields left by a shortcut key have not had their rules run yet.
    nameLeft();
    numbersLeft();
    // An invalid foaling date stops the save before the record is built.
    if (!m_dob->validate()) {
        return;
    }
    HorseRecord h;
    h.horseIR = g_HorseIR;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        h.texts.insert(it.key(), it.value()->text());
    }
    // The two picture paths and the notes join the texts map under the same keys that InitForm
    // reads with text().
    h.texts.insert(QStringLiteral("strHorseIDPath"), m_horseId->path());
    h.texts.insert(QStringLiteral("strPicturePath"), m_picture->path());
    h.texts.insert(QStringLiteral("memNotes"), m_notes->toPlainText());
    h.dateFoaled = m_dob->text();
    // The entry a drop-down shows counts as chosen.
    h.colourIR = ComboKey(m_colour);
    h.genderIR = ComboKey(m_gender);
    // The number fields were normalised just above, so these conversions read whole numbers.
    h.racesWon = m_racesWon->text().toLongLong();
    h.meritRating = m_meritRating->text().toLongLong();
    h.active = m_active->isChecked();
    // The stamp read by InitForm goes with the record to CheckHorse and SaveHorse.
    h.loaded = m_loaded;
    try {
        // CheckHorse is given the database as well as the record. A refusal or an error keeps the
        // dialog open with nothing saved.
        const QString refusal = CheckHorse(m_db, h);
        if (!refusal.isEmpty()) {
            prompter().info(this, refusal);
            return;
        }
        SaveHorse(m_db, h);
    } catch (const std::exception& e) {
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
