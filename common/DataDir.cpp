#include "common/DataDir.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace kelvo {

QString ResolveDataDir(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size()) {
            return QDir(arguments[i + 1]).absolutePath();
        }
        if (a.startsWith(QLatin1String("--data-dir="))) {
            return QDir(a.mid(int(qstrlen("--data-dir=")))).absolutePath();
        }
    }
    const QString env =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELVO_DATA_DIR"));
    if (!env.isEmpty()) {
        return QDir(env).absolutePath();
    }
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) {
        dir = QDir::home().absoluteFilePath(QStringLiteral(".kelvo"));
    }
    return dir;
}

}  // namespace kelvo
