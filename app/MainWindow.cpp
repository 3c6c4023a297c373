/*
 * Runs the program's main MDI window. Every menu item, toolbar button and hidden shortcut leads to
 * trigger(). trigger() handles the window's own commands itself; for any other id it asks the
 * WindowRegistry for a child-window factory or a command handler, and it then refreshes the open
 * month in the status bar. Child windows open once per command id and are tracked through QPointer
 * containers, so destroyed ones drop out by themselves. Read-only mode disables writing actions
 * and filters application events to keep writing buttons disabled.
 */
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/About.h"
#include "app/UserGuide.h"
#include "app/MenuTree.h"
#include "common/ui/Mnemonics.h"
#include "common/SystemFunctions.h"
#include "common/ui/Logo.h"
#include "common/ui/Prompter.h"
#include "db/Database.h"
#include "db/Seed.h"
#include "ledger/OpenMonth.h"

namespace kelvo {

namespace {
// Commands that do nothing but change the data file.
const char* const kWritingCommands[] = {
    "mnuBackupDatabase",
    "mnuRestoreDatabase",
    "mnuCompactDatabase",
    "mnuChargeOwnerSingle",
    "mnuCreditOwnerSingle",
    "mnuReceiptsOwner",
    "mnuBankStatement",
    "mnuChargeHorseStakes",
    "mnuMedicalCharges",
    "mnuChargeHorseSingle",
    "mnuChargeHorseMany",
    "mnuHorseRecurring",
    "mnuCreditHorseSingle",
    "mnuProcessInterest",
    "mnuMonthEnd",
    "mnuHealthManyHorses",
    "mnuTrainingHorseActivitiesMany",
    "mnuTrainingHorseForecastMany",
    "mnuTrainingHorseLeavingsMany",
    "mnuCompanyDetails",
    "mnuSystemDetails",
    "mnuEmailSetup",
    "cmdImport",
    "cmdClear",
};

// These four Window-menu ids are handled inside trigger(), so buildMenus enables them without a
// registry entry.
bool isCommandFromWindowMenu(const QString& id) {
    return id == QLatin1String("mnuTileVertically") || id == QLatin1String("mnuTileHorizontally") ||
           id == QLatin1String("mnuCascade") || id == QLatin1String("mnuArrangeIcons");
}
}  // namespace

// The context starts with no MDI area and an empty open-child callback; both are filled in once
// m_mdi exists.
MainWindow::MainWindow(Database& db, std::unique_ptr<WindowRegistry> registry, QWidget* parent)
    : QMainWindow(parent),
      m_db(db),
      m_registry(std::move(registry)),
      m_context{db, this, nullptr, {}} {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Kelvo 2011 - Stable Management"));
    // A child window's Alt letters go to its controls, not to the main menu.
    InstallChildMnemonicsFirst(this);
    // The registry must be in place before buildMenus and buildToolbar, because each action's
    // enabled state is read from it.
    if (!m_registry) {
        m_registry = std::make_unique<WindowRegistry>();
        RegisterAllWindows(*m_registry);
    }
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Hidden until setReadOnly is given a non-empty text.
    m_readOnlyBanner = new QLabel(central);
    m_readOnlyBanner->setObjectName(QStringLiteral("lblReadOnly"));
    m_readOnlyBanner->setWordWrap(true);
    m_readOnlyBanner->setMargin(6);
    m_readOnlyBanner->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff3b0; color: #5a3d00; border-bottom: 1px solid #c9a100; "
        "font-weight: bold; }"));
    m_readOnlyBanner->hide();
    column->addWidget(m_readOnlyBanner);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    // Stretch 1 gives the MDI area all the height the banner does not use.
    column->addWidget(m_mdi, 1);
    setCentralWidget(central);
    // Viewport resizes reach eventFilter, which re-centres the logo.
    m_mdi->viewport()->installEventFilter(this);
    m_context.mdi = m_mdi;
    // Lets subsystems holding the context open sibling windows by command id through the same
    // single-instance logic.
    m_context.openChild = [this](const QString& id) { return openChild(id); };
    buildMenus();
    buildToolbar();
    m_openMonth = new QLabel(this);
    m_openMonth->setObjectName(QStringLiteral("lblOpenMonth"));
    statusBar()->addPermanentWidget(m_openMonth);
    refreshOpenMonth();
}

// The label is cleared, not left stale, when no database is open or reading the month throws
// DbError.
void MainWindow::refreshOpenMonth() {
    QString text;
    try {
        if (m_db.isOpen()) {
            text = QStringLiteral("Open month: %1").arg(OpenMonth(m_db).name());
        }
    } catch (const DbError&) {
        // Shown again after the next command.
    }
    m_openMonth->setText(text);
}

// The flag is a shared_ptr copied into each child's destroyed handler, so it outlives this window
// and can be read safely afterwards.
MainWindow::~MainWindow() {
    // The child windows go after this part of the window: they find it gone.
    *m_alive = false;
}

// Exact, case-sensitive match against kWritingCommands: "mnuMonthEnd" gives true, "mnuOwners"
// false.
bool IsWritingCommand(const QString& commandId) {
    for (const char* id : kWritingCommands) {
        if (commandId == QLatin1String(id)) {
            return true;
        }
    }
    return false;
}

// A name qualifies only with the "btn" prefix, and then only if the remainder starts with Accept,
// contains Add, Modify or Delete anywhere, or is exactly RunProcess or SetPassword. "btnAcceptAll"
// and "btnQuickDelete" give true; "btnCancel" and "btnRunProcessNow" give false.
bool IsWritingButton(const QString& objectName) {
    if (!objectName.startsWith(QLatin1String("btn"))) {
        return false;
    }
    const QString rest = objectName.mid(3);
    return rest.startsWith(QLatin1String("Accept")) || rest.contains(QLatin1String("Add")) ||
           rest.contains(QLatin1String("Modify")) || rest.contains(QLatin1String("Delete")) ||
           rest == QLatin1String("RunProcess") || rest == QLatin1String("SetPassword");
}

// An empty text leaves or returns the window to writable mode.
void MainWindow::setReadOnly(const QString& bannerText) {
    m_readOnly = !bannerText.isEmpty();
    m_readOnlyBanner->setText(bannerText);
    m_readOnlyBanner->setVisible(m_readOnly);
    // findChildren is recursive, so this reaches menu items, toolbar actions and the hidden
    // cmdImport and cmdClear alike. Leaving read-only re-enables a writing action only if the
    // registry has it, matching how buildMenus enabled it.
    for (QAction* a : findChildren<QAction*>()) {
        if (IsWritingCommand(a->objectName())) {
            a->setEnabled(!m_readOnly && m_registry->has(a->objectName()));
        }
    }
    // The windows' own writing buttons stay disabled whenever they are shown
    // or a window tries to enable them.
    if (m_readOnly) {
        // Filtering the whole application lets eventFilter see Show and EnabledChange events of
        // every button in every window.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

// Rows are read in table order and parents are looked up among menus already made, so a row's
// parent menu must come earlier in kMenuTree.
void MainWindow::buildMenus() {
    QHash<QString, QMenu*> menus;
    for (const MenuEntry& e : kMenuTree) {
        const QString name = QString::fromLatin1(e.objectName);
        const QString parentName = QString::fromLatin1(e.parent);
        // An empty parent puts a menu on the menu bar.
        QMenu* parentMenu = parentName.isEmpty() ? nullptr : menus.value(parentName);
        switch (e.kind) {
            case MenuKind::Menu: {
                QMenu* menu = parentMenu ? parentMenu->addMenu(QString::fromUtf8(e.caption))
                                         : menuBar()->addMenu(QString::fromUtf8(e.caption));
                menu->setObjectName(name);
                // The menu's own action gets a distinct name, e.g. "mnuFileAction".
                menu->menuAction()->setObjectName(name + QStringLiteral("Action"));
                menus.insert(name, menu);
                break;
            }
            case MenuKind::Separator: {
                QAction* sep = parentMenu->addSeparator();
                sep->setObjectName(name);
                break;
            }
            case MenuKind::Item: {
                QAction* a = parentMenu->addAction(QString::fromUtf8(e.caption));
                a->setObjectName(name);
                connect(a, &QAction::triggered, this, [this, name] { trigger(name); });
                // Built-in ids are served by trigger() itself; any other item is enabled only when
                // the registry has a child window or command for it.
                const bool builtIn = name == QLatin1String("mnuExit") ||
                                     isCommandFromWindowMenu(name) ||
                                     name == QLatin1String("mnuRacingHistory") ||
                                     name == QLatin1String("mnuAboutKelvo") ||
                                     name == QLatin1String("mnuUserGuide");
                // The platform's help-contents key opens the guide, and the application-wide
                // context makes it work while a child window has focus.
                if (name == QLatin1String("mnuUserGuide")) {
                    a->setShortcut(QKeySequence(QKeySequence::HelpContents));
                    a->setShortcutContext(Qt::ApplicationShortcut);
                }
                a->setEnabled(builtIn || m_registry->has(name));
                break;
            }
        }
    }
    // The numbered list of open windows is rebuilt each time the Window menu is about to show.
    m_windowMenu = menus.value(QStringLiteral("mnuWindow"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::refreshWindowMenu);
}

// The three buttons carry their own "tb" names but trigger the Edit menu's command ids, and are
// enabled on the same registry test.
void MainWindow::buildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char* name;
        const char* text;
        const char* command;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"tbOwners", "Owners", "mnuOwners", QStyle::SP_DirHomeIcon},
        {"tbHorses", "Horses", "mnuHorses", QStyle::SP_FileDialogDetailedView},
        {"tbGeneralLedger", "General Ledger", "mnuGeneralLedger", QStyle::SP_FileDialogListView},
    };
    for (const Button& b : buttons) {
        const QString command = QString::fromLatin1(b.command);
        QAction* a = bar->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setEnabled(m_registry->has(command));
        connect(a, &QAction::triggered, this, [this, command] { trigger(command); });
    }

    // Maintenance commands: never shown, reached by their shortcuts.
    auto* import = new QAction(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("cmdImport"));
    import->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+I")));
    import->setShortcutContext(Qt::ApplicationShortcut);
    connect(import, &QAction::triggered, this, [this] { trigger(QStringLiteral("cmdImport")); });
    // Added to the main window so the shortcuts are live even though the action sits in no menu or
    // toolbar.
    addAction(import);
    auto* clear = new QAction(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("cmdClear"));
    clear->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+C")));
    clear->setShortcutContext(Qt::ApplicationShortcut);
    connect(clear, &QAction::triggered, this, [this] { trigger(QStringLiteral("cmdClear")); });
    addAction(clear);
}

// Searches recursively by objectName and returns the first match; a menu's own action is found
// under its "Action" suffix.
QAction* MainWindow::command(const QString& id) const {
    return findChild<QAction*>(id);
}

// Order: the read-only guard, then the built-ins, then a child factory, then a command handler; an
// unknown id does nothing. A DbError from any branch is shown as a message. The open month is
// refreshed on every path except the early returns: read-only refusal, a declined clear, or an
// unregistered import.
void MainWindow::trigger(const QString& id) {
    if (m_readOnly && IsWritingCommand(id)) {
        return;
    }
    try {
        if (id == QLatin1String("mnuExit")) {
            close();
        } else if (id == QLatin1String("mnuTileVertically") ||
                   id == QLatin1String("mnuTileHorizontally")) {
            // "Vertically": bands one above another; "Horizontally": side by side.
            const bool bands = id == QLatin1String("mnuTileVertically");
            QList<QMdiSubWindow*> windows;
            for (QMdiSubWindow* w : m_mdi->subWindowList()) {
                // The logo and hidden or minimized windows are left where they are.
                if (w != m_logo && w->isVisible() && !w->isMinimized()) {
                    windows << w;
                }
            }
            const QSize area = m_mdi->viewport()->size();
            // With no windows the loop does not run, so there is no division by zero.
            const int n = int(windows.size());
            for (int i = 0; i < n; ++i) {
                QMdiSubWindow* w = windows[i];
                w->showNormal();
                if (bands) {
                    // For example, a 1000-pixel-high viewport and 3 windows gives h = 333 and tops
                    // at 0, 333 and 666; the one leftover pixel stays empty.
                    const int h = area.height() / n;
                    w->setGeometry(0, i * h, area.width(), h);
                } else {
                    const int wd = area.width() / n;
                    w->setGeometry(i * wd, 0, wd, area.height());
                }
            }
        } else if (id == QLatin1String("mnuCascade")) {
            // The cascade also moves the logo window, so it is lowered back behind the working
            // windows.
            m_mdi->cascadeSubWindows();
            if (m_logo) {
                m_logo->lower();
            }
        } else if (id == QLatin1String("mnuArrangeIcons")) {
            // Minimized windows are laid in one row along the bottom edge, left to right in
            // subWindowList order, each starting where the previous one ended.
            int x = 0;
            const int bottom = m_mdi->viewport()->height();
            for (QMdiSubWindow* w : m_mdi->subWindowList()) {
                if (w->isMinimized()) {
                    const QSize s = w->size();
                    w->move(x, bottom - s.height());
                    x += s.width();
                }
            }
        } else if (id == QLatin1String("mnuRacingHistory")) {
            prompter().info(this, QString::fromUtf8(kRacingHistoryMessage));
        } else if (id == QLatin1String("mnuAboutKelvo")) {
            // The dialog gets the database so it can show the data folder or server and the schema
            // version.
            About about(this, &m_db);
            prompter().runModal(&about);
        } else if (id == QLatin1String("mnuUserGuide")) {
            // One guide, left open beside the work.
            if (!m_userGuide) {
                // With delete-on-close, closing the guide destroys it and nulls m_userGuide, so
                // the next request builds a new one.
                m_userGuide = new UserGuide(this);
                m_userGuide->setAttribute(Qt::WA_DeleteOnClose);
            }
            m_userGuide->show();
            m_userGuide->raise();
            m_userGuide->activateWindow();
        } else if (id == QLatin1String("cmdClear")) {
            // Nothing is cleared unless the answer is explicitly Yes.
            if (prompter().ask(this, ClearAllDataQuestion(),
                               QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                               PromptIcon::Question) != PromptAnswer::Yes) {
                return;
            }
            ClearAllData(m_db);
            prompter().info(this, ClearAllDataDone());
        } else if (id == QLatin1String("cmdImport")) {
            // The hidden shortcut exists even when no import is registered; then it does nothing.
            if (!m_registry->has(QStringLiteral("cmdImport"))) {
                return;
            }
            if (prompter().ask(this, QString::fromUtf8(kImportQuestion),
                               QString::fromLatin1(kDefaultPromptTitle), PromptButtons::YesNo,
                               PromptIcon::Question) == PromptAnswer::Yes) {
                (*m_registry->command(QStringLiteral("cmdImport")))(m_context);
            }
        } else if (m_registry->child(id)) {
            // An id registered both as a child window and as a command opens the window.
            openChild(id);
        } else if (const CommandHandler* handler = m_registry->command(id)) {
            (*handler)(m_context);
        }
    } catch (const DbError& e) {
        // Shown as "Error: <native code> - <description>".
        prompter().info(this,
                        QStringLiteral("Error: %1 - %2").arg(e.nativeCode(), e.description()));
    }
    // A command (a run, a restore, a month end) may have moved the open month.
    refreshOpenMonth();
}

// Returns the existing visible child for the id, brought to the front, or a newly built one; it
// returns nullptr when the id has no factory or the factory returns null.
QWidget* MainWindow::openChild(const QString& id) {
    QWidget* open = m_children.value(id);
    QMdiSubWindow* openSub = open ? subWindowFor(open) : nullptr;
    // A closed window lingers until its deferred deletion: it no longer counts.
    if (open && (openSub ? openSub->isHidden() : open->isHidden())) {
        open = nullptr;
    }
    if (open) {
        if (QMdiSubWindow* sub = openSub) {
            if (sub->isMinimized()) {
                sub->showNormal();
            }
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
        }
        return open;
    }
    const ChildFactory* factory = m_registry->child(id);
    if (!factory) {
        return nullptr;
    }
    QWidget* w = (*factory)(m_context);
    if (!w) {
        return nullptr;
    }
    // Both the child and its frame delete themselves on close. Destroying the child also closes
    // the frame, so a child that deletes itself takes its frame with it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
    // A child window that closes (the month end's, after its run) may have
    // moved the open month.
    connect(w, &QObject::destroyed, this, [this, alive = m_alive] {
        if (*alive) {
            refreshOpenMonth();
        }
    });
    const QSize area = m_mdi->viewport()->size();
    // Each dimension is the larger of the preferred and minimum sizes.
    const QSize size = sub->sizeHint().expandedTo(sub->minimumSizeHint());
    sub->resize(size);
    // qMax keeps a window larger than the viewport at the top-left edge instead of at a negative
    // position.
    sub->move(qMax(0, CentreLeft(area.width(), size.width())),
              qMax(0, CentreTop(area.height(), size.height())));
    // Inserting replaces any stale entry for the id. m_openOrder may keep null entries;
    // openChildren skips them and closeAllChildren removes them.
    m_children.insert(id, w);
    m_openOrder << w;
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return w;
}

// Skips destroyed windows (null QPointer) and closed windows still waiting for deferred deletion
// (hidden).
QList<QWidget*> MainWindow::openChildren() const {
    QList<QWidget*> out;
    for (const auto& p : m_openOrder) {
        QMdiSubWindow* sub = p ? subWindowFor(p) : nullptr;
        if (p && !(sub ? sub->isHidden() : p->isHidden())) {
            out << p.data();
        }
    }
    return out;
}

// Returns the widget itself or its nearest QMdiSubWindow ancestor, or nullptr for a widget outside
// the MDI area.
QMdiSubWindow* MainWindow::subWindowFor(QWidget* w) const {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            return sub;
        }
    }
    return nullptr;
}

void MainWindow::refreshWindowMenu() {
    // Only the actions added by the last rebuild are removed; the four fixed Window items stay.
    for (QAction* a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QWidget*> open = openChildren();
    if (open.isEmpty()) {
        return;
    }
    // The separator is tracked with the list so the next rebuild removes it too; with no open
    // windows none is added.
    m_windowListActions << m_windowMenu->addSeparator();
    int n = 1;
    for (QWidget* w : open) {
        QAction* a =
            m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        QMdiSubWindow* sub = subWindowFor(w);
        a->setChecked(sub && sub == m_mdi->activeSubWindow());
        // Through a QPointer, a window closed after the menu was built makes its entry do nothing.
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized()) {
                    target->showNormal();
                }
                m_mdi->setActiveSubWindow(target);
            }
        });
        m_windowListActions << a;
    }
}

// Only one logo exists; repeated calls do nothing while it is alive.
void MainWindow::showLogo() {
    if (m_logo) {
        return;
    }
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("MainLogoStd"));
    label->setPixmap(KelvoLogo());
    label->setAttribute(Qt::WA_TranslucentBackground);
    m_logo = m_mdi->addSubWindow(label, Qt::FramelessWindowHint);
    m_logo->setObjectName(QStringLiteral("MainLogoStdWindow"));
    // The logo takes no input and stays behind the working windows (a disabled
    // widget would draw the picture greyed, so it ignores the mouse instead).
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_logo->setFocusPolicy(Qt::NoFocus);
    m_logo->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_logo->adjustSize();
    placeLogo();
    m_logo->show();
    // Lowered after showing so it starts behind any windows already open.
    m_logo->lower();
}

void MainWindow::placeLogo() {
    if (!m_logo) {
        return;
    }
    // Centred across, one third down.
    const QSize area = m_mdi->viewport()->size();
    const QSize s = m_logo->size();
    // For example, a 1000×600 viewport and a 300×170 logo give x = 350 and y = 143. A viewport
    // smaller than the logo clamps to 0.
    m_logo->move(qMax(0, (area.width() - s.width()) / 2),
                 qMax(0, (area.height() - s.height()) / 3));
}

// Never consumes an event: it always falls through to the base filter.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        placeLogo();
    }
    // Re-checked on Show and EnabledChange, so a window that enables a writing button while
    // read-only has it disabled again. That disabling sends another EnabledChange, but the button
    // is then disabled and is left alone.
    if (m_readOnly && (event->type() == QEvent::Show || event->type() == QEvent::EnabledChange)) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->isEnabled() && IsWritingButton(button->objectName())) {
            button->setEnabled(false);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeAllChildren() {
    // Walking backwards closes the last opened window first and keeps removeAt from shifting
    // entries not yet visited. A null entry counts as closed and is dropped, while a window that
    // refuses to close stays listed.
    for (int i = int(m_openOrder.size()) - 1; i >= 0; --i) {
        QWidget* w = m_openOrder[i];
        bool closed = true;
        if (w) {
            QMdiSubWindow* sub = subWindowFor(w);
            closed = sub ? sub->close() : w->close();
        }
        if (closed) {
            m_openOrder.removeAt(i);
        }
    }
}

// The main window closes only if every child agreed to close; the logo is closed only once closing
// goes ahead.
void MainWindow::closeEvent(QCloseEvent* event) {
    closeAllChildren();
    if (!openChildren().isEmpty()) {
        event->ignore();  // a window refused to close
        return;
    }
    if (m_logo) {
        m_logo->close();
    }
    event->accept();
}

}  // namespace kelvo
