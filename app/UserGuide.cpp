/*
 * Shows the user guide from the program's resources in a browser that follows its links, with a
 * search field above it. Find, or Enter in the field, runs findNext, which searches forward from
 * the browser's cursor and starts again at the top once when nothing more is found.
 */
#include "app/UserGuide.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelvo {

UserGuide::UserGuide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UserGuide"));
    setWindowTitle(QStringLiteral("Kelvo User Guide"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Search:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    label->setBuddy(m_search);
    auto* find = new QPushButton(QStringLiteral("&Find"), this);
    find->setObjectName(QStringLiteral("btnFind"));
    // Neither button is auto-default, so Enter in the search field runs only findNext through
    // returnPressed and never also presses Find or Close.
    find->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(m_search, 1);
    row->addWidget(find);
    layout->addLayout(row);
    m_found = new QLabel(this);
    m_found->setObjectName(QStringLiteral("lblFound"));
    layout->addWidget(m_found);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("txtGuide"));
    m_text->setOpenLinks(true);
    m_text->setSource(QUrl(QStringLiteral("qrc:/app/guide/UserGuide.html")));
    layout->addWidget(m_text, 1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(find, &QPushButton::clicked, this, &UserGuide::findNext);
    connect(m_search, &QLineEdit::returnPressed, this, &UserGuide::findNext);
    resize(720, 640);
    m_search->setFocus();
}

void UserGuide::findNext() {
    // Surrounding spaces are ignored; blank text clears any earlier message and searches nothing.
    const QString text = m_search->text().trimmed();
    if (text.isEmpty()) {
        m_found->clear();
        return;
    }
    // find searches forward from the current cursor and selects the hit. On a miss the cursor goes
    // to the start and one more try follows, so a second miss means the text is nowhere in the
    // guide.
    if (!m_text->find(text)) {
        // From the start again after the last place.
        QTextCursor start = m_text->textCursor();
        start.movePosition(QTextCursor::Start);
        m_text->setTextCursor(start);
        if (!m_text->find(text)) {
            m_found->setText(QStringLiteral("\"%1\" is not in the guide.").arg(text));
            return;
        }
    }
    // A hit clears any earlier "is not in the guide" message.
    m_found->clear();
}

}  // namespace kelvo
