/*
 * Lists a horse's irregular vet visits by date, diagnosis and vet, and edits one visit in a
 * two-tab dialog holding its details and a picture. showHorse stores the horse, sets the title and
 * refills the list; openDetails sets the dialog's public fields, calls InitForm and runs the
 * dialog modally. InitForm resets every field and then loads the visit when a key is given.
 * onAccept lets CheckIrregularVisit judge the whole visit before SaveIrregularVisit stores it with
 * the stamp read at load.
 */
#include "health/ui/HealthHorseIrregular.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/FieldMessages.h"
#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/PictureBox.h"
#include "common/ui/Prompter.h"
#include "health/Health.h"
#include "common/ui/FormHelpers.h"

namespace kelvo {

HealthHorseIrregular::HealthHorseIrregular(Database& db, QWidget* parent)
    : HealthListWindow(db, QStringLiteral("HealthHorseIrregular"), QStringLiteral("LVIrregular"),
                       QStringLiteral("First select a Medical Visit!"), parent) {
    list()->setColumns(
        {QStringLiteral("Date"), QStringLiteral("Diagnosis"), QStringLiteral("Vet / Doctor")});
    // Only the date and diagnosis columns get fixed widths.
    list()->setColumnWidth(0, 100);
    list()->setColumnWidth(1, 200);
}

void HealthHorseIrregular::showHorse(qint64 horseIR, const QString& horseName) {
    // fillRows reads the horse key, so it is stored before fill is called.
    g_HorseIR = horseIR;
    g_HorseName = horseName;
    setWindowTitle(horseName + QStringLiteral(" : Irregular Medical Visit History"));
    fill();
}

void HealthHorseIrregular::fillRows() {
    for (const IrregularListRow& r : ListIrregularVisits(m_db, g_HorseIR)) {
        // The visit id becomes the row key, and SetListed attaches the stamp the visit carried
        // when it was listed.
        SetListed(list()->addRow({r.date, r.diagnosis, r.vet}, r.id), r.listed);
    }
}

void HealthHorseIrregular::openDetails(int mode, qint64 key) {
    // The dialog lives for one modal run, and its public fields must be set before InitForm reads
    // them.
    HealthHorseIrregularDetails details(m_db, this);
    details.g_DetailView = mode;
    details.g_IR = key;
    details.g_HorseIR = g_HorseIR;
    details.g_HorseName = g_HorseName;
    details.InitForm();
    prompter().runModal(&details);
}

void HealthHorseIrregular::addRecord() {
    openDetails(HealthHorseIrregularDetails::kAdd, 0);
}

void HealthHorseIrregular::viewRecord(qint64 key) {
    openDetails(HealthHorseIrregularDetails::kView, key);
}

void HealthHorseIrregular::modifyRecord(qint64 key) {
    openDetails(HealthHorseIrregularDetails::kModify, key);
}

void HealthHorseIrregular::deleteRecord(qint64 key) {
    // The question quotes the current row's date and diagnosis columns; with no current row, both
    // parts are empty.
    const QTreeWidgetItem* row = list()->currentItem();
    const QString question =
        QStringLiteral("Are you sure you want to delete %1's visit of %2 (%3)?")
            .arg(g_HorseName, row ? row->text(0) : QString(), row ? row->text(1) : QString());
    if (prompter().yesNo(this, question)) {
        DeleteIrregularVisit(m_db, key, listed());
    }
}

HealthHorseIrregularDetails::HealthHorseIrregularDetails(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("HealthHorseIrregularDetails"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabHealth"));

    // The page has no parent until addTab reparents it into the tab widget.
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("pageDetails"));
    auto* form = new QFormLayout(details);
    m_horseCode = MakeLineEdit(details, QStringLiteral("txtHorseCode"));
    m_horseName = MakeLineEdit(details, QStringLiteral("txtHorseName"));
    LockField(m_horseCode);
    LockField(m_horseName);
    m_vet = MakeLineEdit(details, QStringLiteral("txtstrVet"), 50);
    m_vet->setMinimumWidth(260);
    m_date = new DateField(details);
    m_date->setObjectName(QStringLiteral("txtdteDate"));
    m_date->setAllowEmpty(false);
    m_diagnosis = MakeLineEdit(details, QStringLiteral("txtstrDiagnosis"), 50);
    m_notes = MakeNotesField(details);
    form->addRow(tr("Horse Code"), m_horseCode);
    form->addRow(tr("Name of Horse"), m_horseName);
    form->addRow(tr("Vet / Doctor"), m_vet);
    form->addRow(tr("Date"), m_date);
    form->addRow(tr("Diagnosis"), m_diagnosis);
    form->addRow(tr("Notes"), m_notes);
    m_tabs->addTab(details, tr("Details"));

    m_picture = new PictureBox;
    m_picture->setObjectName(QStringLiteral("pagePicture"));
    m_picture->setObjectNames(QStringLiteral("txtstrPicturePath"), QStringLiteral("btnBrowse"),
                              QStringLiteral("chkStretch"), QStringLiteral("imgPicture"));
    // The picture path takes at most 150 characters, and browsing starts in the application's
    // folder.
    m_picture->pathField()->setMaxLength(150);
    m_picture->setStartFolder(QCoreApplication::applicationDirPath());
    m_tabs->addTab(m_picture, tr("Picture"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = AddAcceptCancel(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(m_accept, &QPushButton::clicked, this, &HealthHorseIrregularDetails::onAccept);
    InstallEnterToTab(this);
}

void HealthHorseIrregularDetails::InitForm() {
    setWindowTitle(g_HorseName + QStringLiteral(" : Horse Health Details"));
    m_horseCode->setText(ZeroPad5(g_HorseIR));
    m_horseName->setText(g_HorseName);
    // Every field is reset first, so a missing or failed load leaves an empty visit dated today.
    m_vet->clear();
    m_diagnosis->clear();
    m_notes->clear();
    m_date->setDate(Today());
    m_picture->setPath(QString());
    m_loaded = {};
    // Only a view or modify with a positive key loads the stored visit.
    if (g_DetailView != kAdd && g_IR > 0) {
        try {
            if (const std::optional<IrregularVisit> v = LoadIrregularVisit(m_db, g_IR)) {
                m_vet->setText(v->vet);
                m_diagnosis->setText(v->diagnosis);
                m_notes->setPlainText(v->notes);
                if (const std::optional<QDate> d = ParseDateText(v->date)) {
                    m_date->setDate(*d);
                }
                // A picture that has gone keeps its path and shows nothing.
                m_picture->setPath(v->picturePath);
                m_loaded = v->loaded;
            }
        } catch (const std::exception& e) {
            // A failed load is reported, and the form stays at the reset values.
            ShowError(this, e);
        }
    } else {
        // In add mode, or without a key, the key is set to 0, so the save receives id 0.
        g_IR = 0;
    }
    const bool view = g_DetailView == kView;
    // In view mode Accept is hidden and the editable fields are disabled; the horse code and name
    // stay locked either way, and the picture is made read-only rather than disabled.
    m_accept->setVisible(!view);
    for (QWidget* w : std::initializer_list<QWidget*>{m_vet, m_date, m_diagnosis, m_notes}) {
        w->setEnabled(!view);
    }
    m_picture->setReadOnly(view);
    m_tabs->setCurrentIndex(0);
    m_vet->setFocus();
}

void HealthHorseIrregularDetails::onAccept() {
    if (g_DetailView == kView) {
        return;
    }
    IrregularVisit v;
    v.id = g_IR;
    v.horseId = g_HorseIR;
    v.vet = m_vet->text();
    v.diagnosis = m_diagnosis->text();
    v.notes = m_notes->toPlainText();
    v.picturePath = m_picture->path();
    v.date = m_date->text();
    v.loaded = m_loaded;
    // CheckIrregularVisit judges the whole visit, date included, and returns an empty message when
    // it passes.
    const QString refusal = CheckIrregularVisit(v);
    if (!refusal.isEmpty()) {
        // The fields it judges are on the Details tab, so that tab is shown first.
        m_tabs->setCurrentIndex(0);
        // When the refusal is exactly the date message for this text, the date field reports it
        // itself instead of a plain message box.
        if (refusal == NotADateMessage(QStringLiteral("Date"), v.date)) {
            m_date->validate();  // tells and keeps the focus there
        } else {
            prompter().info(this, refusal);
        }
        return;
    }
    try {
        // The returned key replaces g_IR, so an added visit now carries its stored id.
        g_IR = SaveIrregularVisit(m_db, v);
    } catch (const std::exception& e) {
        // On failure the error is shown and the dialog stays open with what the user typed.
        ShowError(this, e);
        return;
    }
    accept();
}

}  // namespace kelvo
