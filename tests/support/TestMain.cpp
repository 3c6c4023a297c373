// GoogleTest main for every test program: a headless QApplication and a fixed
// locale, so amounts and dates read the same on every machine. The sanitizer
// settings live here too, so a test started by hand runs as under CTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "ledger/Ledger.h"

// Read by the sanitizer runtimes of the test build (ignored otherwise).
extern "C" const char* __lsan_default_suppressions() {
    // Leaks inside the platform's own start-up (fontconfig's caches).
    return "leak:libfontconfig\n";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KelvoTest"));
    QApplication::setApplicationName(QStringLiteral("KelvoTest"));
    kelvo::RegisterLedgerUpgrades();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
