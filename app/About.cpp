#include "app/About.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/Logo.h"

namespace kelvo {

About::About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Kelvo 2011"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(KelvoLogo(QSize(300, 170)));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    for (const char* line : {"Kelvo 2011  ver 1.601", "Complete Stable Management Application",
                             "for Windows 32 bit platforms"}) {
        auto* l = new QLabel(QString::fromLatin1(line));
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    auto* ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kelvo
