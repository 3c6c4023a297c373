#pragma once
// The environment for a program a test starts (kelvo-cli).

#include <QProcessEnvironment>

namespace kelvo::test {

// This process's environment; on the server run it also names the test's
// yard database (KELVO_DATABASE), so the tool works on the yard the test made.
QProcessEnvironment ToolEnvironment();

}  // namespace kelvo::test
