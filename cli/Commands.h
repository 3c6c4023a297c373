#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace kelvo {
class Database;
}

namespace kelvo::cli {

// Opens the yard of the data folder (or the server's) for writing; empty on
// success, else the reason ("there is no data file ...", "cannot open the
// data file in DIR: ..."). A command never makes a new, empty yard.
QString OpenYard(Database& db, const QString& dataDir);
// The same for a command that only reads: read-only unless readOnly is
// false or the file must be upgraded first (which needs the folder).
QString OpenYardToRead(Database& db, const QString& dataDir, bool readOnly = true);

// The options a command takes. Value options are given as "--name VALUE" or
// "--name=VALUE", flags as "--name"; names here are without the dashes.
// Before a command runs, its arguments are checked against these: an unknown
// option or stray argument, an option given twice, a value option without its
// value or a flag given a value is refused with a message naming it, and the
// command does not run. --help and -h are always taken (and skip the check).
struct CommandOptions {
    QStringList values;
    QStringList flags;
};

// A subcommand: its name, a one-line summary, the function that runs it with
// the arguments after its name, and the options it takes. A command that
// lists no options is only checked for options given twice.
struct Command {
    const char* name;
    const char* summary;
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> run;
    CommandOptions options = {};
};

// Every subcommand of the tool (see Commands.cpp).
const std::vector<Command>& AllCommands();

int Run(const QStringList& args, QTextStream& out, QTextStream& err);

// The first fault of the arguments against the options ("unknown option
// --ouput", "--out is given more than once", ...); empty when there is none.
QString OptionProblem(const QStringList& args, const CommandOptions& options);

// The first option given more than once ("--out is given more than once");
// empty when there is none.
QString RepeatedOption(const QStringList& args);

// Reads "--name VALUE" or "--name=VALUE"; empty when absent.
QString Option(const QStringList& args, const QString& name);

// Whether the flag "--name" is given.
bool Flag(const QStringList& args, const QString& name);

// Whether --help or -h is given.
bool WantsHelp(const QStringList& args);

// The first argument that is none of the given options ("--name VALUE",
// "--name=VALUE") or flags ("--help"); empty when every argument is known.
// (Commands list their options in AllCommands() instead.)
QString UnknownArgument(const QStringList& args, const QStringList& valueOptions,
                        const QStringList& flags = {QStringLiteral("--help"),
                                                    QStringLiteral("-h")});

}  // namespace kelvo::cli
