/*
 * Registers the Users window as a child window that is filled before it is returned, and hands the
 * registry the login routine and the default user's stored password.
 */
#include "common/ui/WindowRegistry.h"
#include "setup/Users.h"
#include "setup/ui/Login.h"
#include "setup/ui/UserAccess.h"

namespace kelvo {

void RegisterUserWindows(WindowRegistry& registry) {
    registry.registerChild(QStringLiteral("mnuUsers"), [](AppContext& ctx) -> QWidget* {
        auto* users = new UserAccess(ctx.db);
        users->fill();
        return users;
    });
    registry.login = [](AppContext& ctx) { return RunLogin(ctx); };
    registry.defaultUserPassword = [] { return DefaultUserStoredPassword(); };
}

}  // namespace kelvo
