#pragma once
// The main window: menu tree, toolbar, Window menu, logo window and the
// single-instance child windows of every subsystem.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "common/ui/WindowRegistry.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kelvo {

class Database;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // The registry is filled by RegisterAllWindows unless the caller gives one.
    explicit MainWindow(Database& db, std::unique_ptr<WindowRegistry> registry = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& context() { return m_context; }
    const WindowRegistry& registry() const { return *m_registry; }
    QMdiArea* mdiArea() const { return m_mdi; }
    // The action for a command id (objectName), nullptr if there is none.
    QAction* command(const QString& id) const;
    // Runs a command as its menu item does.
    void trigger(const QString& id);
    // Opens (or brings to the front) the child window for a command id.
    QWidget* openChild(const QString& id);
    // Child windows open now, in the order they were opened.
    QList<QWidget*> openChildren() const;

    void showLogo();

    // Read-only mode for a data file this program may not change: a banner
    // across the top says why (the text), and every command and button that
    // would write is disabled. An empty text leaves the window writable.
    void setReadOnly(const QString& bannerText);
    bool isReadOnly() const { return m_readOnly; }
    // Closes every child window, last opened first.
    void closeAllChildren();
    // Shows the open month in the status bar ("Open month: May 2011").
    void refreshOpenMonth();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void refreshWindowMenu();
    void placeLogo();
    QMdiSubWindow* subWindowFor(QWidget* w) const;

    Database& m_db;
    std::unique_ptr<WindowRegistry> m_registry;
    AppContext m_context;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QHash<QString, QPointer<QWidget>> m_children;  // command id -> open child
    QList<QPointer<QWidget>> m_openOrder;
    QPointer<QMdiSubWindow> m_logo;
    QPointer<QWidget> m_userGuide;
    QLabel* m_readOnlyBanner = nullptr;
    QLabel* m_openMonth = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_readOnly = false;
};

// The main window's commands that change the data file (disabled read-only).
bool IsWritingCommand(const QString& commandId);
// Buttons of the program's windows that change the data file, by object name.
bool IsWritingButton(const QString& objectName);

}  // namespace kelvo
