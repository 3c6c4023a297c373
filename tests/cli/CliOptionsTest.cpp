// Every kelvo-cli command refuses an unknown option, a stray argument, an
// option given twice, an option without its value and a flag given a value,
// naming it, before it does anything.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace kelvo::test {
namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// This runs kelvo-cli once with the given runtime folder. KELVO_DATABASE is removed, so a value
// set in the test's environment does not reach the tool. It returns code -1 and empty output when
// the tool is missing or times out.
ToolRun runTool(const QStringList& args, const QString& runtime) {
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../kelvo-cli");
    ToolRun r;
    if (!QFileInfo::exists(tool)) {
        ADD_FAILURE() << "kelvo-cli is not built at " << tool.toStdString();
        return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.remove("KELVO_DATABASE");
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "kelvo-cli did not finish";
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(CliOptions, EveryCommandRefusesWhatItDoesNotTake) {
    QTemporaryDir runtime;
    QTemporaryDir work;
    // This folder is never made. A command that got past its options would fail on it or create
    // it, which the checks after the loop catch.
    const QString data = work.filePath("yard");  // never made: nothing runs
    struct Case {
        const char* command;
        QStringList args;
        const char* problem;
    };
    // The cases cover an unknown option, the same option twice (the "=" form counts too), a value
    // missing at the end, a flag given "=yes", and a stray word. "--report --out" shows that an
    // option cannot serve as the value of the one before it.
    const Case cases[] = {
        {"generate-yard", {"--data-dir", data, "--size", "small", "--sise", "large"},
         "unknown option --sise"},
        {"generate-yard", {"--data-dir", data, "--size", "small", "--size", "large"},
         "--size is given more than once"},
        {"generate-yard", {"--data-dir", data, "--size=small", "--seed"},
         "--seed needs a value (--seed VALUE)"},
        {"report", {"--data-dir", data, "--report", "crOwnerList", "--out", "a.pdf", "--out=b.pdf"},
         "--out is given more than once"},
        {"report", {"--data-dir", data, "--report", "crOwnerList", "--history", "--history"},
         "--history is given more than once"},
        {"report", {"--data-dir", data, "--report", "crOwnerList", "--history=yes"},
         "--history takes no value"},
        {"report", {"--data-dir", data, "--report", "crOwnerList", "--out", "a.pdf", "extra"},
         "unexpected argument extra"},
        {"report", {"--data-dir", data, "--report", "--out", "a.pdf"},
         "--report needs a value (--report VALUE)"},
        {"import-legacy", {"--data-dir", data, "--from", work.path(), "--force"},
         "unknown option --force"},
        {"import-legacy", {"--data-dir", data, "--from", work.path(), "--from", data},
         "--from is given more than once"},
        {"import-legacy", {"--data-dir", data, "-f", work.path()}, "unknown option -f"},
        {"invoices", {"--data-dir", data, "--date", "2011/05/31", "--out", "x", "--owner", "1"},
         "unknown option --owner"},
        {"invoices", {"--data-dir", data, "--date", "2011/05/31", "--date", "2011/06/30"},
         "--date is given more than once"},
        {"invoices", {"--data-dir=" + data, "--data-dir=" + work.path()},
         "--data-dir is given more than once"},
        {"month-end", {"--data-dir", data, "--date", "2011/05/31", "--yes", "--yes"},
         "--yes is given more than once"},
        {"month-end", {"--data-dir", data, "--date", "2011/05/31", "--force"},
         "unknown option --force"},
        {"migrate", {"--from", data, "--to", work.path(), "--to", data},
         "--to is given more than once"},
        {"migrate", {"--from", data, "--into", work.path()}, "unknown option --into"},
    };
    // Every case must end with code 2 and only this line on standard error. For example: "report:
    // --out is given more than once (see kelvo-cli report --help)".
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.command, c.args.join(' ')).toStdString());
        const ToolRun r = runTool(QStringList{c.command} + c.args, runtime.path());
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, QString("%1: %2 (see kelvo-cli %1 --help)\n").arg(c.command, c.problem));
        EXPECT_EQ(r.out, QString());
    }
    // Nothing ran: no data folder was made, no file written.
    EXPECT_FALSE(QFileInfo::exists(data));
    // a.pdf is a relative path, so this checks the test's current folder, where the report would
    // have written it.
    EXPECT_FALSE(QFileInfo::exists("a.pdf"));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("x")));

    // The global --database is given once before the command and once in "=" form after it. This
    // is refused before --help is acted on, and since it is global the message has no command
    // prefix.
    const ToolRun twice = runTool({"--database", "postgresql://a@h/x", "report",
                                   "--database=postgresql://b@h/y", "--help"},
                                  runtime.path());
    EXPECT_EQ(twice.code, 2);
    EXPECT_EQ(twice.err, QString("--database is given more than once\n"));

    // Help is always given, and a command's right options still run it.
    const ToolRun help = runTool({"invoices", "--help"}, runtime.path());
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: kelvo-cli invoices")) << help.out.toStdString();
    // With the right options, report gets past its options and stops at the missing data file,
    // giving code 1 instead of the usage code 2.
    const ToolRun missing =
        runTool({"report", "--data-dir", data, "--report", "crOwnerList", "--format=csv", "--out",
                 work.filePath("owners.csv")},
                runtime.path());
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, QString("report: there is no data file %1/KelvoData.mdb\n").arg(data));
}

}  // namespace
}  // namespace kelvo::test
