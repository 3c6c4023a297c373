/*
 * Keeps the name of the logged-in user in a mutex-guarded global and falls back to the
 * environment's login name. The Session functions cut these names to the lengths the run log
 * stores.
 */
#include "common/Session.h"

#include <QMutex>
#include <QSysInfo>

namespace kelvo {

namespace {
QMutex g_mutex;
QString g_user;
}  // namespace

QString CurrentUserName() {
    {
        // The lock covers only the read of the stored name; the environment is read after the lock
        // is released.
        const QMutexLocker lock(&g_mutex);
        if (!g_user.isEmpty()) {
            return g_user;
        }
    }
    // The first non-empty trimmed value wins; it is not stored, so a later login still takes
    // precedence.
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return {};
}

void SetCurrentUserName(const QString& name) {
    const QMutexLocker lock(&g_mutex);
    g_user = name.trimmed();
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

QString SessionUser() {
    return CurrentUserName().left(15);
}

void SetSessionUser(const QString& name) {
    SetCurrentUserName(name);
}

QString SessionComputer() {
    return ComputerName().left(64);
}

}  // namespace kelvo
