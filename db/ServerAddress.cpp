/*
 * Reads, checks and writes back PostgreSQL server addresses, and chooses which database address
 * the process uses. ParseServerAddress turns address text into a ServerAddress, and text() writes
 * one back without a password. ResolveDatabaseSetting looks at the command line, then the
 * environment, then the saved QSettings value. SetDatabaseSetting stores a process-wide address
 * that DatabaseSetting then returns in place of the environment value.
 */
#include "db/ServerAddress.h"

#include <QProcessEnvironment>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace kelvo {

namespace {
QString g_setting;
// This flag separates an address that was set to empty, meaning the data file, from one that was
// never set.
bool g_settingSet = false;

const char* const kSettingKey = "database/address";
}  // namespace

QString ServerAddress::text() const {
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty()) {
        s += user + '@';
    }
    if (!host.startsWith('/')) {
        s += host;
    }
    if (port != 0) {
        s += ':' + QString::number(port);
    }
    s += '/' + database;
    if (host.startsWith('/')) {
        s += QStringLiteral("?host=") + host;
    }
    return s;
}

bool IsServerAddress(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Query items override the parts read from the authority and path, and a later item overrides an
// earlier one. A password in either place is refused, and so is any unknown query name.
std::optional<ServerAddress> ParseServerAddress(const QString& text, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<ServerAddress> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (!IsServerAddress(text)) {
        return fail(
            QStringLiteral("The database address must start with postgresql:// (for example "
                           "postgresql://office@yardserver:5432/kelvo)."));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return fail(QStringLiteral("The database address is not valid: %1").arg(url.errorString()));
    }
    if (!url.password().isEmpty()) {
        return fail(QStringLiteral(
            "The database address must not hold the password. Keep the password in the "
            "PostgreSQL password file (~/.pgpass), or leave it out and Kelvo will ask for it."));
    }
    ServerAddress a;
    a.user = url.userName();
    a.host = url.host();
    // With no port in the authority, this gives 0, which means the default port.
    a.port = url.port(0);
    a.database = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("host")) {
            a.host = value;
        } else if (name == QLatin1String("port")) {
            // A port value that is not a number gives 0 here, which means the default port, not an
            // error.
            a.port = value.toInt();
        } else if (name == QLatin1String("user")) {
            a.user = value;
        } else if (name == QLatin1String("dbname")) {
            a.database = value;
        } else if (name == QLatin1String("password")) {
            return fail(QStringLiteral(
                "The database address must not hold the password. Keep the password in the "
                "PostgreSQL password file (~/.pgpass), or leave it out and Kelvo will ask "
                "for it."));
        } else {
            return fail(
                QStringLiteral("The database address has the unknown setting \"%1\".").arg(name));
        }
    }
    // The database comes from the path after its leading slash, so /a/b is refused and an empty
    // path is refused too.
    if (a.database.isEmpty() || a.database.contains('/')) {
        return fail(QStringLiteral(
            "The database address must name the database after the server, for example "
            "postgresql://office@yardserver/kelvo."));
    }
    if (a.port < 0 || a.port > 65535) {
        return fail(QStringLiteral("The database address has an invalid port."));
    }
    return a;
}

// The first --database found wins. A trailing --database with no value is skipped and the search
// goes on. --database= with nothing after it returns empty, which means the file, and the
// environment is then never read.
QString ResolveDatabaseSetting(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--database") && i + 1 < arguments.size()) {
            return arguments[i + 1];
        }
        if (a.startsWith(QLatin1String("--database="))) {
            return a.mid(int(qstrlen("--database=")));
        }
    }
    const QString env =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELVO_DATABASE"));
    if (!env.isEmpty()) {
        return env;
    }
    return SavedDatabaseSetting();
}

void SetDatabaseSetting(const QString& address) {
    g_setting = address;
    g_settingSet = true;
}

// Until SetDatabaseSetting is called, only KELVO_DATABASE is consulted here, not the arguments or
// the saved setting.
QString DatabaseSetting() {
    if (!g_settingSet) {
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("KELVO_DATABASE"));
    }
    return g_setting;
}

QString SavedDatabaseSetting() {
    return QSettings().value(QLatin1String(kSettingKey)).toString();
}

void SaveDatabaseSetting(const QString& address) {
    QSettings settings;
    // The address is saved trimmed. A blank address removes the key, so SavedDatabaseSetting
    // returns empty, which means the file.
    if (address.trimmed().isEmpty()) {
        settings.remove(QLatin1String(kSettingKey));
    } else {
        settings.setValue(QLatin1String(kSettingKey), address.trimmed());
    }
}

}  // namespace kelvo
