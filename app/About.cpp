/*
 * Builds a fixed-size About dialog as one vertical column: the logo, three centred text lines, a
 * selectable details label and an Ok button that accepts the dialog. The details always give the
 * licence, and add where the data lives and the schema version only when an open database is
 * passed in.
 */
#include "app/About.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/Logo.h"
#include "db/Database.h"

namespace kelvo {

About::About(QWidget* parent, Database* db) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Kelvo 2011"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(KelvoLogo(QSize(300, 170)));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    // KELVO_VERSION and KELVO_LICENSE are build-time macros that must expand to string literals,
    // since QStringLiteral wraps them.
    const QStringList lines = {QStringLiteral("Kelvo 2011  ver %1").arg(QStringLiteral(KELVO_VERSION)),
                               QStringLiteral("Complete Stable Management Application"),
                               QStringLiteral("for Windows 32 bit platforms")};
    for (const QString& line : lines) {
        auto* l = new QLabel(line);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    // What this program is and which yard it has open.
    QStringList facts = {QStringLiteral("Licence: %1").arg(QStringLiteral(KELVO_LICENSE))};
    // With a null or closed database only the licence line is shown.
    if (db && db->isOpen()) {
        // A PostgreSQL backend shows its server address; any other backend shows the folder
        // holding the data file, made absolute and written with the platform's separators.
        facts << (db->backend() == Backend::PostgreSQL
                      ? QStringLiteral("Server: %1").arg(db->serverAddress())
                      : QStringLiteral("Data folder: %1")
                            .arg(QDir::toNativeSeparators(
                                QFileInfo(db->filePath()).absolutePath())));
        facts << QStringLiteral("Database version: %1").arg(Database::schemaVersion());
    }
    auto* details = new QLabel(facts.join(QLatin1Char('\n')));
    details->setObjectName(QStringLiteral("lblDetails"));
    details->setAlignment(Qt::AlignCenter);
    // The text can be selected and copied with the mouse but not edited.
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(details);
    auto* ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kelvo
