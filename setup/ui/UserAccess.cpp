/*
 * Lists every user with one Yes/No column per right, each row keyed by the user's id. fill
 * rebuilds the list from ListUsers and reselects the previous key, or else the first row. Each
 * action first takes the key through selectedUser, which itself tells the user when nothing is
 * selected. It then opens UserAccessDetails or PasswordNew modally, or deletes the user. Modify
 * and Set Password first confirm with StillStored that the listed record still exists, and refill
 * the list instead when it does not.
 */
#include "setup/ui/UserAccess.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/Lists.h"
#include "common/ui/Prompter.h"
#include "common/ui/FormHelpers.h"
#include "setup/Users.h"
#include "setup/ui/PasswordNew.h"
#include "setup/ui/UserAccessDetails.h"

namespace kelvo {

namespace {
QString yesNoText(bool b) {
    return b ? QStringLiteral("Yes") : QStringLiteral("No");
}
}  // namespace

UserAccess::UserAccess(Database& db, QWidget* parent) : QWidget(parent), m_db(db) {
    setObjectName(QStringLiteral("UserAccess"));
    setWindowTitle(QStringLiteral("Users and Access Rights"));

    m_list = new SortableList(this);
    m_list->setObjectName(QStringLiteral("LVUser"));
    m_list->setColumns({QStringLiteral("User Name"), QStringLiteral("Debtors"),
                        QStringLiteral("Month End"), QStringLiteral("Trainer"),
                        QStringLiteral("Breeder"), QStringLiteral("Current"),
                        QStringLiteral("History"), QStringLiteral("Setup")});
    m_list->setColumnWidth(0, 140);
    for (int c = 1; c < m_list->columnCount(); ++c) {
        m_list->setColumnWidth(c, 76);
    }
    m_list->setMinimumWidth(700);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* add = button("btnAdd", "&Add");
    QPushButton* modify = button("btnModify", "&Modify");
    QPushButton* remove = button("btnDelete", "&Delete");
    QPushButton* password = button("btnSetPassword", "Set &Password");
    QPushButton* close = button("btnClose", "&Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, modify, remove, password}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &UserAccess::onAdd);
    connect(modify, &QPushButton::clicked, this, &UserAccess::onModify);
    connect(m_list, &SortableList::rowActivated, this, &UserAccess::onModify);
    connect(remove, &QPushButton::clicked, this, &UserAccess::onDelete);
    connect(password, &QPushButton::clicked, this, &UserAccess::onSetPassword);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void UserAccess::fill() {
    // The key is read before clear(), because clearing drops the selection.
    const QVariant keep = m_list->selectedKey();
    m_list->clear();
    try {
        for (const UserRecord& u : ListUsers(m_db)) {
            const UserRights& r = u.rights;
            // Each row goes to SetListed with the user's loaded stamp; ListedCurrent(m_list) is
            // what StillStored and DeleteUser later receive.
            SetListed(
                m_list->addRow({u.userName, yesNoText(r.debtors), yesNoText(r.monthEnd),
                                yesNoText(r.trainer), yesNoText(r.breeder), yesNoText(r.current),
                                yesNoText(r.history), yesNoText(r.setup)},
                               u.id),
                u.loaded);
        }
    } catch (const std::exception& e) {
        // A failed read keeps any rows added before the error and still reselects below.
        ShowError(this, e);
    }
    // Falls back to the first row when nothing was selected before or the old user is no longer
    // listed, which is when selectKey returns false.
    if (m_list->count() > 0 && !(keep.isValid() && m_list->selectKey(keep))) {
        m_list->setCurrentItem(m_list->row(0));
    }
}

qint64 UserAccess::selectedUser() {
    // An empty list gives 0 without asking the list. The `<= 0` test also covers a selection whose
    // key does not convert, since toLongLong then gives 0.
    const qint64 key = m_list->count() > 0 ? m_list->selectedKey().toLongLong() : 0;
    if (key <= 0) {
        prompter().info(this, SelectUserFirstText());
    }
    return key;
}

void UserAccess::onAdd() {
    UserAccessDetails details(m_db, this);
    details.g_UserID = 0;
    details.InitForm();
    prompter().runModal(&details);
    fill();
    // UserAccessDetails sets g_UserID once it saves, so a positive id means a user was stored even
    // if the dialog then closed by Cancel; the new row is selected.
    if (details.g_UserID > 0) {
        m_list->selectKey(details.g_UserID);
    }
}

void UserAccess::onModify() {
    const qint64 key = selectedUser();
    if (key <= 0) {
        return;
    }
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return;
    }
    UserAccessDetails details(m_db, this);
    details.g_UserID = key;
    details.InitForm();
    prompter().runModal(&details);
    fill();
}

void UserAccess::onDelete() {
    const qint64 key = selectedUser();
    if (key <= 0) {
        return;
    }
    if (!prompter().yesNo(this, DeleteUserQuestion())) {
        return;
    }
    try {
        // DeleteUser receives the listed stamp. The list is refilled even after an error, so it
        // shows what is actually stored.
        DeleteUser(m_db, key, ListedCurrent(m_list));
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
    fill();
}

void UserAccess::onSetPassword() {
    const qint64 key = selectedUser();
    if (key <= 0) {
        return;
    }
    if (!StillStored(this, m_db, ListedCurrent(m_list))) {
        fill();
        return;
    }
    QTreeWidgetItem* row = m_list->currentItem();
    PasswordNew password(m_db, this);
    password.g_UserID = key;
    // The title uses the name in column 0; a missing current row gives an empty name.
    password.setWindowTitle(NewPasswordCaption(row ? row->text(0) : QString()));
    prompter().runModal(&password);
}

}  // namespace kelvo
