#pragma once
// How the main window finds the windows of each subsystem. Each subsystem's
// Register*Windows function (called once by the main window) tells which menu
// commands it serves. A command without a handler stays visible and disabled.

#include <QHash>
#include <QString>
#include <functional>

class QWidget;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace kelvo {

class Database;

// What a window needs from the running program.
struct AppContext {
    Database& db;
    QMainWindow* mainWindow = nullptr;  // parent of modal dialogs
    QMdiArea* mdi = nullptr;            // nullptr in tests that open windows alone
    // Opens (or brings to the front) a child window by command id; returns it.
    std::function<QWidget*(const QString& commandId)> openChild;
};

// Closes a child window: inside the main window its frame, else the window
// itself (never the main window around it).
void CloseChildWindow(QWidget* window);

// A child window: created once, shown inside the main window.
using ChildFactory = std::function<QWidget*(AppContext&)>;
// Anything else: a modal dialog or an action.
using CommandHandler = std::function<void(AppContext&)>;

class WindowRegistry {
  public:
    void registerChild(const QString& commandId, ChildFactory factory) {
        m_children[commandId] = std::move(factory);
    }
    void registerCommand(const QString& commandId, CommandHandler handler) {
        m_commands[commandId] = std::move(handler);
    }

    bool has(const QString& commandId) const {
        return m_children.contains(commandId) || m_commands.contains(commandId);
    }
    const ChildFactory* child(const QString& commandId) const {
        auto it = m_children.find(commandId);
        return it == m_children.end() ? nullptr : &it.value();
    }
    const CommandHandler* command(const QString& commandId) const {
        auto it = m_commands.find(commandId);
        return it == m_commands.end() ? nullptr : &it.value();
    }

    // Start-up seams, filled by the subsystems that own them.
    // The login dialog: true when a user logged in (may hide menus of the main window).
    std::function<bool(AppContext&)> login;
    // The value stored as the default user's password when the user is seeded.
    std::function<QString()> defaultUserPassword;
    // Tidies negligible owner balances after login.
    std::function<void(Database&)> tidyBalances;

  private:
    QHash<QString, ChildFactory> m_children;
    QHash<QString, CommandHandler> m_commands;
};

// Each subsystem fills in its own (see <subsystem>/ui/Register.cpp).
void RegisterSetupWindows(WindowRegistry& registry);
void RegisterMasterdataWindows(WindowRegistry& registry);
void RegisterLedgerWindows(WindowRegistry& registry);
void RegisterReportWindows(WindowRegistry& registry);
void RegisterTrainingWindows(WindowRegistry& registry);
void RegisterHealthWindows(WindowRegistry& registry);
void RegisterBreedingWindows(WindowRegistry& registry);
void RegisterLegacyImportWindows(WindowRegistry& registry);
void RegisterBankWindows(WindowRegistry& registry);
void RegisterMailWindows(WindowRegistry& registry);

inline void RegisterAllWindows(WindowRegistry& registry) {
    RegisterSetupWindows(registry);
    RegisterMasterdataWindows(registry);
    RegisterLedgerWindows(registry);
    RegisterReportWindows(registry);
    RegisterTrainingWindows(registry);
    RegisterHealthWindows(registry);
    RegisterBreedingWindows(registry);
    RegisterLegacyImportWindows(registry);
    RegisterBankWindows(registry);
    RegisterMailWindows(registry);
}

}  // namespace kelvo
