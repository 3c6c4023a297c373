#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace kelvo::cli {

// A subcommand: its name, a one-line summary and the function that runs it
// with the arguments after its name.
struct Command {
    const char* name;
    const char* summary;
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> run;
};

// Every subcommand of the tool (see Commands.cpp).
const std::vector<Command>& AllCommands();

int Run(const QStringList& args, QTextStream& out, QTextStream& err);

// Reads "--name VALUE" or "--name=VALUE"; empty when absent.
QString Option(const QStringList& args, const QString& name);

// The first argument that is none of the given options ("--name VALUE",
// "--name=VALUE") or flags ("--help"); empty when every argument is known.
QString UnknownArgument(const QStringList& args, const QStringList& valueOptions,
                        const QStringList& flags = {QStringLiteral("--help"),
                                                    QStringLiteral("-h")});

}  // namespace kelvo::cli
