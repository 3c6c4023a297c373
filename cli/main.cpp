// kelvo-cli: the program's command-line tool for maintenance and automation.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "cli/Commands.h"
#include "ledger/Ledger.h"

int main(int argc, char* argv[]) {
    // Reports render fonts, so the tool runs a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    kelvo::RegisterLedgerUpgrades();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kelvo::cli::Run(QCoreApplication::arguments().mid(1), out, err);
}
