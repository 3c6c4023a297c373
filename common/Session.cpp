#include "common/Session.h"

#include <QSysInfo>
#include <QtGlobal>

namespace kelvo {

namespace {
QString& loggedIn() {
    static QString name;
    return name;
}
}  // namespace

QString SessionUser() {
    if (!loggedIn().isEmpty()) {
        return loggedIn();
    }
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        name = qEnvironmentVariable("USERNAME");
    }
    return name.left(15);
}

void SetSessionUser(const QString& name) {
    loggedIn() = name.left(15);
}

QString SessionComputer() {
    return QSysInfo::machineHostName().left(64);
}

}  // namespace kelvo
