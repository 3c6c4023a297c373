/*
 * Copies this process's environment and adds KELVO_DATABASE only when the current database setting
 * is a server address; otherwise the copy is unchanged.
 */
#include "support/ToolEnvironment.h"

#include "db/ServerAddress.h"

namespace kelvo::test {

QProcessEnvironment ToolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString address = DatabaseSetting();
    if (IsServerAddress(address)) {
        env.insert(QStringLiteral("KELVO_DATABASE"), address);
    }
    return env;
}

}  // namespace kelvo::test
