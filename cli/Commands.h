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

}  // namespace kelvo::cli
